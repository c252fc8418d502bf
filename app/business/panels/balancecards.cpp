/*
 * Turns balance rows into the figures of three donut cards. The constructor splits the rows into
 * parallel lists of names, incomes and expenses, and cards() adds them up and pairs each business
 * with a colour by its position.
 */
#include "business/panels/balancecards.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Business::Panels {

BalanceCards::BalanceCards(const Core::Json &rows)
{
    if (!rows.is_array())
        return;
    for (const Core::Json &row : rows) {
        // Skipped before anything is appended, so the three lists stay equally long and one index
        // means one business.
        if (!row.is_object())
            continue;
        m_names.append(Core::text(row, "nombre"));
        m_incomes.push_back(Core::number(row, "ingresos"));
        m_expenses.push_back(Core::number(row, "egresos"));
    }
}

unsigned BalanceCards::businessColour(int index)
{
    static constexpr std::array<unsigned, 8> palette = {0x1E88E5, 0x3CB371, 0xFB8C00, 0xEF5350,
                                                        0xAB47BC, 0xA1887F, 0xEC407A, 0x26C6DA};
    // Colours repeat after eight businesses: index 8 gives 8 % 8 = 0, the first colour again.
    return palette[size_t(index) % palette.size()];
}

std::vector<DonutCardFigures> BalanceCards::cards() const
{
    std::vector<unsigned> colours;
    double income = 0;
    double expense = 0;
    for (int i = 0; i < m_names.size(); ++i) {
        colours.push_back(businessColour(i));
        income += m_incomes[size_t(i)];
        expense += m_expenses[size_t(i)];
    }
    // The first two cards share names and colours, so a business looks the same in both. The third
    // carries the net, which can be negative: 500 in and 700 out give -200.
    return {
        {u"Ingresos brutos"_s, m_names, m_incomes, colours, std::nullopt, {}},
        {u"Egresos brutos"_s, m_names, m_expenses, colours, std::nullopt, {}},
        {u"Dinero en general"_s,
         {u"Ingresos"_s, u"Egresos"_s},
         {income, expense},
         {incomeColour, expenseColour},
         income - expense,
         u"neto"_s},
    };
}

} // namespace Business::Panels
