#pragma once

#include "business/ui/expenses/expenselistscreen.h"

namespace Core {
class Clock;
}

namespace Business::Ui {

// "Compra de insumos": the newest 200 purchases for the business's own use with this month's sum;
// a purchase may also become (or add pieces to) one of the device's local articles.
class SupplyPurchasesScreen final : public ExpenseListScreen
{
    Q_OBJECT
public:
    SupplyPurchasesScreen(ExpenseBackend expenses, const Core::Clock &clock,
                          QWidget *parent = nullptr);

    QCoro::Task<> addSupplyPurchase();
    QCoro::Task<> deleteSupplyPurchase(Core::Json row);

protected:
    QCoro::Task<ExpenseList> read(ExpenseBackend &expenses) override;
    QString headerText() const override;
    void edit(const Core::Json &) override {}
    void removeRow(const Core::Json &row) override { deleteSupplyPurchase(row); }
    void addNew() override { addSupplyPurchase(); }

private:
    const Core::Clock &m_clock;
};

} // namespace Business::Ui
