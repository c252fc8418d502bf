#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace TestSupport {

// Screenshot programs (`./dev shots`) write their pictures into VENDALIA_SHOTS_DIR; without it they
// skip. A picture is for people to look at, never compared by a test.
// The folder, made when it does not exist yet ("" when VENDALIA_SHOTS_DIR is not set).
inline QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    }
    return folder;
}

inline void saveShot(QWidget &widget, const QString &name)
{
    EXPECT_TRUE(widget.grab().save(shotsFolder() + u'/' + name + QStringLiteral(".png")));
}

} // namespace TestSupport
