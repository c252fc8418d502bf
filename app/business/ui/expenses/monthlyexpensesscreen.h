#pragma once

#include "business/ui/expenses/expenselistscreen.h"

#include <optional>

namespace Business::Ui {

// "Gastos mensuales": the current version of each fixed monthly expense, with the monthly sum; a
// tap edits one from this month on, the mark stops it from next month on.
class MonthlyExpensesScreen final : public ExpenseListScreen
{
    Q_OBJECT
public:
    explicit MonthlyExpensesScreen(ExpenseBackend expenses, QWidget *parent = nullptr);

    QCoro::Task<> editMonthlyExpense(std::optional<Core::Json> row);
    QCoro::Task<> removeMonthlyExpense(Core::Json row);

protected:
    QCoro::Task<ExpenseList> read(ExpenseBackend &expenses) override;
    QString headerText() const override;
    void edit(const Core::Json &row) override { editMonthlyExpense(row); }
    void removeRow(const Core::Json &row) override { removeMonthlyExpense(row); }
    void addNew() override { editMonthlyExpense(std::nullopt); }
};

} // namespace Business::Ui
