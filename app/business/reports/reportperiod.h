#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace Business::Reports {

// The whole days a report covers, both ends included, and the preset that chose them (0 "Hoy",
// 6 "7 días", 29 "30 días"; none after a month or a range was picked).
struct ReportPeriod
{
    QDate from;
    QDate to;
    std::optional<int> preset;

    bool operator==(const ReportPeriod &) const = default;

    // today − n days to today, preset n.
    static ReportPeriod forPreset(const QDate &today, int daysBack);
    // The month that starts on `firstDay`, ending today when the month is the current one.
    static ReportPeriod forMonth(const QDate &firstDay, const QDate &today);
    // A picked range, or nothing when it spans more than 366 days from start to end.
    static std::optional<ReportPeriod> forRange(const QDate &from, const QDate &to);

    int days() const;
    // The period of equal length that ends the day before this one starts.
    ReportPeriod previous() const;
    // "5 mar 2025", or "1 mar 2025 – 30 mar 2025".
    QString label() const;
    // True when this is exactly the month that starts on `firstDay` (a picked whole month).
    bool isWholeMonth(const QDate &firstDay) const;
};

// Month picker: a month is offered when its first day is not after today; the year can go forward
// while it is before today's year.
bool reportMonthSelectable(int year, int month, const QDate &today);
bool reportYearCanAdvance(int shownYear, const QDate &today);

// The picker's first selectable date and the refusal of a range that is too long.
QDate reportRangeFirstDate();
QString reportRangeTooLongText();

} // namespace Business::Reports
