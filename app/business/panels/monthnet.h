#pragma once

#include "core/json/row.h"

#include <QString>

namespace Business::Panels {

// One month's money as a month tile shows it: what came in, what went out, the net and the margin.
// An absent row reads as all zeros.
class MonthNet
{
public:
    explicit MonthNet(const Core::Json &row = Core::Json::object());

    double income() const { return m_income; }
    double expenses() const { return m_expenses; }
    double net() const { return m_net; }
    // Nothing came in and nothing went out.
    bool isEmpty() const { return m_income == 0 && m_expenses == 0; }
    bool isLoss() const { return m_net < 0; }
    // The net as a whole percent of the income; 0 without income.
    int margin() const;
    // The net as money, "-" before the amount of a loss.
    QString netText() const { return signedMoney(m_net); }
    // "Entró $… · Salió $…".
    QString tooltip() const;

    // "-" and the amount when negative, else the amount.
    static QString signedMoney(double amount);
    // "Enero" … "Diciembre" for 1 … 12.
    static QString monthName(int month);

private:
    double m_income;
    double m_expenses;
    double m_net;
};

} // namespace Business::Panels
