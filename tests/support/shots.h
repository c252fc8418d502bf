#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace TestSupport {

// Screenshot programs (`./dev shots`) write their pictures into VENDALIA_SHOTS_DIR; without it they
// skip. A picture is for people to look at, never compared by a test.
inline QString shotsFolder()
{
    return qEnvironmentVariable("VENDALIA_SHOTS_DIR");
}

inline void saveShot(QWidget &widget, const QString &name)
{
    const QString folder = shotsFolder();
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace TestSupport
