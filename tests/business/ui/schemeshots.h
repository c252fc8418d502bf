#pragma once

// Screenshot programs of the business module over the stand-in, run once in the light scheme and
// once in the dark one (the test's parameter); they skip without VENDALIA_SHOTS_DIR.

#include "core/ui/kit/theme/theme.h"

#include "standinuitest.h"

#include <QDir>

namespace BusinessShotsSupport {

class SchemeShots : public TestSupport::StandInUiTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        Core::Ui::setColorSchemeOverride(GetParam());
        StandInUiTest::SetUp();
    }
    void TearDown() override
    {
        StandInUiTest::TearDown();
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }

    // The frame as it is now, as "<name>-<width>-light.png" (or "-dark.png") in the folder.
    void saveFrame(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        QDir().mkpath(dir);
        EXPECT_TRUE(frame->grab().save(
            dir + u'/' + name + u'-' + QString::number(frame->width()) +
            (GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }
};

} // namespace BusinessShotsSupport
