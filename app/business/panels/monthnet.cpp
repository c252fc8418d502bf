/*
 * Reads one month's amounts from a row and words them for its tile. The net is taken from the row
 * as given, not worked out from income and expenses.
 */
#include "business/panels/monthnet.h"

#include "core/format/dates.h"
#include "core/format/money.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Business::Panels {

MonthNet::MonthNet(const Core::Json &row)
    : m_income(Core::number(row, "ingresos")), m_expenses(Core::number(row, "egresos")),
      m_net(Core::number(row, "neto"))
{
}

int MonthNet::margin() const
{
    if (m_income == 0)
        return 0;
    // Income 200 and net -50 give -25.
    const double margin = std::round(100 * m_net / m_income);
    return std::isfinite(margin) ? int(margin) : 0;
}

QString MonthNet::tooltip() const
{
    return u"Entró "_s + Core::formatMoney(m_income) + u" · Salió "_s +
           Core::formatMoney(m_expenses);
}

QString MonthNet::signedMoney(double amount)
{
    // The sign is added here so that it stands before the whole formatted amount.
    return amount < 0 ? u"-"_s + Core::formatMoney(-amount) : Core::formatMoney(amount);
}

QString MonthNet::monthName(int month)
{
    QString name = Core::monthName(month);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace Business::Panels
