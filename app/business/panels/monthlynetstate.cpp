/*
 * Holds one choice of year and business together with the outcome of its read. choose() clears the
 * previous outcome, then accept() or fail() fills it in, provided the choice they are called with
 * still stands.
 */
#include "business/panels/monthlynetstate.h"

namespace Business::Panels {

void MonthlyNetState::choose(std::optional<int> year, std::optional<QString> business, bool all)
{
    if (year)
        m_year = *year;
    // A given business wins over `all`; with neither, the old selection stays.
    if (business)
        m_selected = std::move(business);
    else if (all)
        m_selected.reset();
    m_rows.reset();
    m_error.reset();
}

bool MonthlyNetState::accept(int year, const std::optional<QString> &business, Core::Json rows)
{
    if (!isChoice(year, business))
        return false;
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    m_error.reset();
    return true;
}

bool MonthlyNetState::fail(int year, const std::optional<QString> &business, QString message)
{
    // A failed refresh leaves the rows already held in place.
    if (!isChoice(year, business) || m_rows)
        return false;
    m_error = std::move(message);
    return true;
}

MonthlyNetState::Month MonthlyNetState::month(int month, const QDate &today) const
{
    Month m;
    m.loading = !m_rows;
    if (m_rows) {
        m.row = Core::Json::object();
        for (const Core::Json &row : *m_rows)
            if (row.is_object() && Core::number(row, "mes") == month) {
                m.row = row;
                break;
            }
    }
    // On 15 May 2024, June 2024 and every month of 2025 are future, and May 2024 is current.
    m.future = today.year() < m_year || (m_year == today.year() && today.month() < month);
    m.current = m_year == today.year() && month == today.month();
    return m;
}

double MonthlyNetState::yearTotal() const
{
    double total = 0;
    if (m_rows)
        for (const Core::Json &row : *m_rows)
            total += Core::number(row, "neto");
    return total;
}

} // namespace Business::Panels
