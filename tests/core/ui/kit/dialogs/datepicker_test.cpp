#include "core/ui/kit/dialogs/datepicker.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"

#include "uitest.h"

#include <QCalendarWidget>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

class PickDate : public UiTest
{
protected:
    // The outer optional tells whether the dialog has ended, the inner one whether a date was
    // chosen. A dismissal is therefore a filled result that holds nullopt.
    std::optional<std::optional<QDate>> result;

    // Clears the result first: otherwise the wait in a test that opens a second dialog would pass
    // at once on the outcome of the first.
    void pick(QDate first, QDate initial, QDate last, QString help = {})
    {
        result.reset();
        auto task = Core::Ui::pickDate(frame.get(), first, initial, last, std::move(help));
        QCoro::connect(std::move(task), frame.get(),
                       [this](std::optional<QDate> date) { result = date; });
        ASSERT_TRUE(driver->isShown(u"datePickerDialog"_s));
    }
    QCalendarWidget *calendar() const
    {
        return driver->find<QCalendarWidget>(u"datePickerCalendar"_s);
    }
};

} // namespace

TEST_F(PickDate, OpensAtTheInitialDateWithinTheRangeAndYieldsTheChoice)
{
    struct Case
    {
        const char *name;
        QDate initial;
        QDate shown;
    };
    const QDate first(2020, 1, 1), last(2100, 1, 1);
    for (const Case &c : {Case{"inside", QDate(2025, 6, 1), QDate(2025, 6, 1)},
                          Case{"before the first", QDate(2019, 5, 5), first},
                          Case{"after the last", QDate(2101, 1, 1), last}}) {
        SCOPED_TRACE(c.name);
        pick(first, c.initial, last, u"Fecha de inicio"_s);
        EXPECT_EQ(calendar()->selectedDate(), c.shown);
        EXPECT_EQ(calendar()->minimumDate(), first);
        EXPECT_EQ(calendar()->maximumDate(), last);
        ASSERT_TRUE(driver->click(u"datePickerAccept"_s));
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.shown);
        settle();
    }
}

TEST_F(PickDate, DismissingYieldsNothing)
{
    pick(QDate(2020, 1, 1), QDate(2025, 6, 1), QDate(2100, 1, 1));
    // Moves the selection first, so that a cancel that wrongly yielded the selected date would be
    // noticed.
    calendar()->setSelectedDate(QDate(2025, 7, 4));
    ASSERT_TRUE(driver->click(u"datePickerCancel"_s));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);

    pick(QDate(2020, 1, 1), QDate(2025, 6, 1), QDate(2100, 1, 1));
    frame->dialogs()->closeTop(std::nullopt); // Escape or a tap outside
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
}
