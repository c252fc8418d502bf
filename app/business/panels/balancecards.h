#pragma once

#include "core/json/row.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Business::Panels {

// What one donut card of the balance panel is made of.
struct DonutCardFigures
{
    QString title;
    QStringList labels;
    std::vector<double> values;
    std::vector<unsigned> colours; // 0xRRGGBB, one per share
    std::optional<double> headline;
    QString headlineWord;
};

// The three cards of the balance panel from the rows of `balance_negocios`, in their order:
// income by business, expenses by business, and income against expenses with the net as headline.
// A business keeps its colour in both of its cards.
class BalanceCards
{
public:
    explicit BalanceCards(const Core::Json &rows);

    bool isEmpty() const { return m_names.isEmpty(); }
    std::vector<DonutCardFigures> cards() const;

    // The colour of the business at `index` of the rows.
    static unsigned businessColour(int index);
    static constexpr unsigned incomeColour = 0x43A047;
    static constexpr unsigned expenseColour = 0xE53935;

private:
    QStringList m_names;
    std::vector<double> m_incomes;
    std::vector<double> m_expenses;
};

} // namespace Business::Panels
