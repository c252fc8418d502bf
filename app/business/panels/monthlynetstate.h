#pragma once

#include "core/json/row.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Business::Panels {

// What the monthly net panel shows: the year and the business chosen (none for all), the rows of
// the last answer for that choice, or the failure of its first read. An answer for a year or a
// business the user has already left is dropped.
class MonthlyNetState
{
public:
    // A month as its tile draws it.
    struct Month
    {
        Core::Json row; // null while loading; an empty object when the answer has none
        bool loading = false;
        bool future = false; // after the current month
        bool current = false;
    };

    explicit MonthlyNetState(int year) : m_year(year) {}

    int year() const { return m_year; }
    const std::optional<QString> &selected() const { return m_selected; }
    const std::optional<Core::Json> &rows() const { return m_rows; }
    const std::optional<QString> &error() const { return m_error; }

    // A new choice: the year when given, the business when given (nothing = all when `all`); the
    // months load again.
    void choose(std::optional<int> year, std::optional<QString> business, bool all = false);
    // The answer of a read made for (year, business); false when the choice has changed since.
    bool accept(int year, const std::optional<QString> &business, Core::Json rows);
    // A failed read for (year, business): shown only while the choice has no rows yet.
    bool fail(int year, const std::optional<QString> &business, QString message);

    // Month 1 … 12 as seen on `today`.
    Month month(int month, const QDate &today) const;
    // The sum of the net of every row.
    double yearTotal() const;
    // The following year may be chosen only while the shown one is before `today`'s.
    bool canStepForward(const QDate &today) const { return m_year < today.year(); }

private:
    bool isChoice(int year, const std::optional<QString> &business) const
    {
        return year == m_year && business == m_selected;
    }

    int m_year;
    std::optional<QString> m_selected;
    std::optional<Core::Json> m_rows;
    std::optional<QString> m_error;
};

} // namespace Business::Panels
