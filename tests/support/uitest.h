#pragma once

#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"
#include "support.h"
#include "widgetdriver.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {
// What the widget itself paints (its text, its icon), without any background behind it: for
// comparing what a part shows under the light and the dark scheme.
inline QImage ink(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace TestSupport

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
        TestSupport::settle(); // queued resumes and deferred deletes run
    }

    Core::Ui::Navigator *navigator() const { return frame->navigator(); }

    std::unique_ptr<Core::Ui::MainFrame> frame;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
};
