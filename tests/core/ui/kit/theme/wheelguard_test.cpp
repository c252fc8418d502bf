#include "uitest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// A form taller than its window, with a drop-down and a number box half-way down.
class ScrollingForm : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addSpacing(300);
        combo = new QComboBox(body);
        combo->addItems({u"Todo"_s, u"Productos elegidos"_s, u"Servicios elegidos"_s});
        column->addWidget(combo);
        spin = new QSpinBox(body);
        spin->setRange(0, 100);
        spin->setValue(50);
        column->addWidget(spin);
        other = new QLineEdit(body);
        column->addWidget(other);
        column->addSpacing(1200);
        area->setWidget(body);
        pushed.emplace(navigator()->push(area));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return area->isVisible(); }));
        area->verticalScrollBar()->setValue(100);
    }

    void TearDown() override
    {
        navigator()->popToFirst();
        TestSupport::runTask(std::move(*pushed));
        UiTest::TearDown();
    }

    // The wheel as the window system delivers it: the widget below the pointer first, then its
    // parents while nobody takes it.
    void wheelOver(QWidget *target)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel);
    }

    std::optional<QCoro::Task<std::optional<QVariant>>> pushed;
    QScrollArea *area = nullptr;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *other = nullptr;
};

// Scrolling the form over its controls scrolls the form and changes no value; a control the user
// picked takes the wheel.
TEST_F(ScrollingForm, TheWheelChangesOnlyTheControlThatHasTheFocus)
{
    other->setFocus();
    struct Case
    {
        const char *name;
        QWidget *over;
    };
    const Case cases[] = {
        {"drop-down", combo}, {"number box", spin}, {"number box's text", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *target = c.over ? c.over : static_cast<QWidget *>(spin->findChild<QLineEdit *>());
        ASSERT_NE(target, nullptr);
        const int scrolled = area->verticalScrollBar()->value();
        wheelOver(target);
        EXPECT_GT(area->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(spin->value(), 50);
        EXPECT_TRUE(other->hasFocus());
    }

    combo->setFocus();
    wheelOver(combo);
    EXPECT_EQ(combo->currentIndex(), 1);
    spin->setFocus();
    wheelOver(spin);
    EXPECT_EQ(spin->value(), 49);
}

} // namespace
