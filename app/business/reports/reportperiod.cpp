/*
 * Builds the date ranges of reports and answers questions about them. Both ends belong to a range,
 * and days(), previous() and label() rest on that. Of the ranges made here, only those of
 * forPreset() fill `preset`.
 */
#include "business/reports/reportperiod.h"

#include "core/format/dates.h"

using namespace Qt::StringLiterals;

namespace Business::Reports {

ReportPeriod ReportPeriod::forPreset(const QDate &today, int daysBack)
{
    // daysBack 0 is today alone; 6 gives seven days.
    return {today.addDays(-daysBack), today, daysBack};
}

ReportPeriod ReportPeriod::forMonth(const QDate &firstDay, const QDate &today)
{
    // Stepping back from the next month's first day finds the last day whatever the month's
    // length.
    QDate end = firstDay.addMonths(1).addDays(-1);
    if (end > today)
        end = today;
    return {firstDay, end, std::nullopt};
}

std::optional<ReportPeriod> ReportPeriod::forRange(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 366)
        return std::nullopt;
    return ReportPeriod{from, to, std::nullopt};
}

int ReportPeriod::days() const
{
    return int(from.daysTo(to)) + 1;
}

ReportPeriod ReportPeriod::previous() const
{
    const QDate end = from.addDays(-1);
    // 10 to 16 March is seven days, so this gives 3 to 9 March.
    return {end.addDays(-(days() - 1)), end, std::nullopt};
}

QString ReportPeriod::label() const
{
    const QString start = Core::formatDate(from, u"d MMM y");
    return from == to ? start : start + u" – "_s + Core::formatDate(to, u"d MMM y");
}

bool ReportPeriod::isWholeMonth(const QDate &firstDay) const
{
    // A month that forMonth() cut off at today is not whole yet.
    return !preset && from == firstDay && to == firstDay.addMonths(1).addDays(-1);
}

bool reportMonthSelectable(int year, int month, const QDate &today)
{
    return QDate(year, month, 1) <= today;
}

bool reportYearCanAdvance(int shownYear, const QDate &today)
{
    return shownYear < today.year();
}

QDate reportRangeFirstDate()
{
    return QDate(2024, 1, 1);
}

QString reportRangeTooLongText()
{
    return u"Un reporte puede abarcar hasta 12 meses. Elige un periodo más corto."_s;
}

} // namespace Business::Reports
