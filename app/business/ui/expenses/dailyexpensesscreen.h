#pragma once

#include "business/ui/expenses/expenselistscreen.h"

namespace Core {
class Clock;
}

namespace Business::Ui {

// "Gastos del día": the newest 200 one-off expenses with today's sum; added and deleted, never
// edited.
class DailyExpensesScreen final : public ExpenseListScreen
{
    Q_OBJECT
public:
    DailyExpensesScreen(ExpenseBackend expenses, const Core::Clock &clock,
                        QWidget *parent = nullptr);

    QCoro::Task<> addDailyExpense();
    QCoro::Task<> deleteDailyExpense(Core::Json row);

protected:
    QCoro::Task<ExpenseList> read(ExpenseBackend &expenses) override;
    QString headerText() const override;
    void edit(const Core::Json &) override {}
    void removeRow(const Core::Json &row) override { deleteDailyExpense(row); }
    void addNew() override { addDailyExpense(); }

private:
    const Core::Clock &m_clock;
};

} // namespace Business::Ui
