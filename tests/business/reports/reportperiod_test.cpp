#include "business/reports/reportperiod.h"

#include "core/format/dates.h"

#include <gtest/gtest.h>

using namespace Business::Reports;
using namespace Qt::StringLiterals;

namespace {

QString span(const ReportPeriod &p)
{
    return Core::calendarDate(p.from) + u".."_s + Core::calendarDate(p.to);
}

TEST(ReportPeriod, PresetsAndTheirPreviousPeriods)
{
    struct Case
    {
        QDate today;
        int preset;
        const char *period, *previous;
        int days;
    };
    const Case cases[] = {
        {QDate(2025, 3, 30), 0, "2025-03-30..2025-03-30", "2025-03-29..2025-03-29", 1},
        {QDate(2025, 3, 30), 6, "2025-03-24..2025-03-30", "2025-03-17..2025-03-23", 7},
        // a year that is not a leap year: 30 days back reaches 1 March, before it 30 Jan – 28 Feb
        {QDate(2025, 3, 30), 29, "2025-03-01..2025-03-30", "2025-01-30..2025-02-28", 30},
        {QDate(2024, 3, 30), 29, "2024-03-01..2024-03-30", "2024-01-31..2024-02-29", 30},
        {QDate(2025, 1, 1), 0, "2025-01-01..2025-01-01", "2024-12-31..2024-12-31", 1},
    };
    for (const Case &c : cases) {
        const ReportPeriod p = ReportPeriod::forPreset(c.today, c.preset);
        SCOPED_TRACE(c.period);
        EXPECT_EQ(span(p), QLatin1String(c.period));
        EXPECT_EQ(p.preset, c.preset);
        EXPECT_EQ(p.days(), c.days);
        EXPECT_EQ(span(p.previous()), QLatin1String(c.previous));
        EXPECT_EQ(p.previous().days(), c.days);
    }
}

TEST(ReportPeriod, MonthsEndOnTheirLastDayOrTodayAndOnlyPastMonthsArePicked)
{
    const QDate today(2025, 3, 19);
    struct Case
    {
        QDate first;
        const char *period, *previous;
    };
    const Case cases[] = {
        {QDate(2025, 3, 1), "2025-03-01..2025-03-19", "2025-02-10..2025-02-28"},
        {QDate(2025, 2, 1), "2025-02-01..2025-02-28", "2025-01-04..2025-01-31"},
        {QDate(2024, 2, 1), "2024-02-01..2024-02-29", "2024-01-03..2024-01-31"},
        {QDate(2024, 4, 1), "2024-04-01..2024-04-30", "2024-03-02..2024-03-31"},
        {QDate(2024, 12, 1), "2024-12-01..2024-12-31", "2024-10-31..2024-11-30"},
    };
    for (const Case &c : cases) {
        const ReportPeriod p = ReportPeriod::forMonth(c.first, today);
        EXPECT_EQ(span(p), QLatin1String(c.period));
        EXPECT_FALSE(p.preset);
        EXPECT_EQ(span(p.previous()), QLatin1String(c.previous));
    }
    // The current month capped at today is not its whole month; a past month picked is.
    EXPECT_FALSE(ReportPeriod::forMonth(QDate(2025, 3, 1), today).isWholeMonth(QDate(2025, 3, 1)));
    EXPECT_TRUE(ReportPeriod::forMonth(QDate(2025, 2, 1), today).isWholeMonth(QDate(2025, 2, 1)));
    EXPECT_FALSE(ReportPeriod::forMonth(QDate(2025, 2, 1), today).isWholeMonth(QDate(2025, 1, 1)));
    // The same days chosen by a preset are not a picked month.
    EXPECT_FALSE(
        (ReportPeriod{QDate(2025, 2, 1), QDate(2025, 2, 28), 27}).isWholeMonth(QDate(2025, 2, 1)));

    EXPECT_TRUE(reportMonthSelectable(2025, 3, today));
    EXPECT_FALSE(reportMonthSelectable(2025, 4, today));
    EXPECT_TRUE(reportMonthSelectable(2024, 12, today));
    EXPECT_FALSE(reportYearCanAdvance(2025, today));
    EXPECT_TRUE(reportYearCanAdvance(2024, today));
}

TEST(ReportPeriod, ARangeMaySpanUpTo366DaysFromStartToEnd)
{
    const auto range = [](QDate a, QDate b) { return ReportPeriod::forRange(a, b); };
    ASSERT_TRUE(range(QDate(2024, 1, 1), QDate(2025, 1, 1)));
    EXPECT_EQ(range(QDate(2024, 1, 1), QDate(2025, 1, 1))->days(), 367);
    EXPECT_FALSE(range(QDate(2024, 1, 1), QDate(2025, 1, 2)));
    EXPECT_TRUE(range(QDate(2025, 3, 3), QDate(2025, 3, 3)));
    EXPECT_FALSE(range(QDate(2025, 3, 3), QDate(2025, 3, 2)));
    EXPECT_FALSE(range(QDate(), QDate(2025, 3, 4)));
    EXPECT_EQ(reportRangeTooLongText(),
              u"Un reporte puede abarcar hasta 12 meses. Elige un periodo más corto."_s);
    EXPECT_EQ(reportRangeFirstDate(), QDate(2024, 1, 1));
}

TEST(ReportPeriod, TheLabelIsOneDateForOneDayAndTwoJoinedByAnEnDash)
{
    EXPECT_EQ((ReportPeriod{QDate(2025, 3, 5), QDate(2025, 3, 5), 0}).label(), u"5 mar 2025"_s);
    EXPECT_EQ((ReportPeriod{QDate(2024, 12, 1), QDate(2025, 1, 31), {}}).label(),
              u"1 dic 2024 – 31 ene 2025"_s);
}

} // namespace
