// A dialog's scrolling middle is as tall as what it holds until the cap, and scrolls past it.
#include "core/ui/kit/dialogs/scrollingdialogbody.h"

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

} // namespace
