#pragma once

#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"
#include "support.h"
#include "widgetdriver.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A shown main frame, as the program's window holds it, with a driver over it.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::Ui::installTheme();
        frame = std::make_unique<Core::Ui::MainFrame>();
        frame->resize(900, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        driver = std::make_unique<TestSupport::WidgetDriver>(frame.get());
    }

    void TearDown() override
    {
        driver.reset();
        frame.reset();
        TestSupport::spin(std::chrono::milliseconds(20)); // queued resumes and deferred deletes run
    }

    Core::Ui::Navigator *navigator() const { return frame->navigator(); }

    std::unique_ptr<Core::Ui::MainFrame> frame;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
};
