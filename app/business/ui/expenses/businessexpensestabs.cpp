/*
 * Stacks the three expense lists as pages of one tab widget. Each page gets its own copy of the
 * backend object, and the pages that need today's date share the clock. A page that is not
 * selected stays hidden, which is what delays its first load until the user opens it.
 */
#include "business/ui/expenses/businessexpensestabs.h"

#include "business/ui/expenses/dailyexpensesscreen.h"
#include "business/ui/expenses/monthlyexpensesscreen.h"
#include "business/ui/expenses/supplypurchasesscreen.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

BusinessExpensesTabs::BusinessExpensesTabs(ExpenseBackend expenses, const Core::Clock &clock,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"businessExpensesTabs"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"expenseTabs"_s);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    // Made without a parent: addTab() below hands each page to the tab widget, which then owns it.
    m_supplies = new SupplyPurchasesScreen(expenses, clock);
    m_monthly = new MonthlyExpensesScreen(expenses);
    m_daily = new DailyExpensesScreen(expenses, clock);
    m_tabs->addTab(m_supplies, u"Compra de insumos"_s);
    m_tabs->addTab(m_monthly, u"Gastos mensuales"_s);
    m_tabs->addTab(m_daily, u"Gastos del día"_s);
    m_tabs->setCurrentIndex(0);
    column->addWidget(m_tabs);
}

} // namespace Business::Ui
