#pragma once

#include "business/expenses/expensebackend.h"

#include <QWidget>

class QTabWidget;

namespace Core {
class Clock;
}

namespace Business::Ui {

class DailyExpensesScreen;
class MonthlyExpensesScreen;
class SupplyPurchasesScreen;

// The register tab's "Gastos del negocio": "Compra de insumos", "Gastos mensuales" and "Gastos del
// día", the first one selected. Each list loads when its tab is first shown and keeps what it
// showed while the user switches among them.
class BusinessExpensesTabs final : public QWidget
{
    Q_OBJECT
public:
    BusinessExpensesTabs(ExpenseBackend expenses, const Core::Clock &clock,
                         QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    SupplyPurchasesScreen *supplies() const { return m_supplies; }
    MonthlyExpensesScreen *monthly() const { return m_monthly; }
    DailyExpensesScreen *daily() const { return m_daily; }

private:
    QTabWidget *m_tabs = nullptr;
    SupplyPurchasesScreen *m_supplies = nullptr;
    MonthlyExpensesScreen *m_monthly = nullptr;
    DailyExpensesScreen *m_daily = nullptr;
};

} // namespace Business::Ui
