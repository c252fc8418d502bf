// A dialog's scrolling middle is as tall as what it holds until the cap, and scrolls past it.
#include "core/ui/kit/dialogs/scrollingdialogbody.h"

#include "core/ui/kit/frame/dialoglayer.h"
#include "uitest.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class ScrollingDialogBodyTest : public UiTest
{
};

TEST_F(ScrollingDialogBodyTest, FitsItsContentUpToTheCapAndScrollsPastIt)
{
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    auto *body = new Core::Ui::ScrollingDialogBody(300, host);
    column->addWidget(body);
    column->addStretch(1);
    auto *line = new QLabel(u"Efectivo"_s, body->column());
    body->rows()->addWidget(line);
    body->fitHeight(200);
    navigator()->setHome(host);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return line->isVisible(); }));

    const int shortHeight = body->height();
    EXPECT_LT(shortHeight, 200);
    EXPECT_EQ(body->column()->width(), 300);
    EXPECT_FALSE(body->verticalScrollBar()->isVisible());

    QLabel *last = nullptr;
    for (int i = 0; i < 30; ++i)
        body->rows()->addWidget(last = new QLabel(u"Renglón %1"_s.arg(i), body->column()));
    // Lines added to a shown column show on the next turn of the event loop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return last->isVisible(); }));
    body->fitHeight(200);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return body->height() == 200; }));
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
}

// In a window narrower than the column (a 480-pixel window, a column of 520) the dialog's middle
// takes the width the dialog has and its lines wrap: nothing sticks out past its side, where no
// sideways scrolling would show it.
TEST_F(ScrollingDialogBodyTest, NarrowsWithTheWindowAndWrapsItsLines)
{
    frame->resize(480, 600);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *body = new Core::Ui::ScrollingDialogBody(520, content);
    column->addWidget(body);
    auto *line = new QLabel(u"No permitir cobrar si el efectivo recibido es menor que el total de "
                            u"la venta"_s,
                            body->column());
    line->setWordWrap(true);
    body->rows()->addWidget(line);
    body->fitHeight(300);
    auto shown = Core::Ui::showDialog(navigator(), content, {.dismissible = true});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return line->isVisible(); }));

    const QRect inWindow(body->mapTo(frame.get(), QPoint(0, 0)), body->size());
    EXPECT_LE(inWindow.right(), frame->width() - 24);
    EXPECT_LE(body->column()->width(), body->viewport()->width());
    EXPECT_LE(line->geometry().right(), body->column()->width());
    Core::Ui::closeDialog(content);
    EXPECT_FALSE(TestSupport::runTask(std::move(shown)).has_value());
}

} // namespace
