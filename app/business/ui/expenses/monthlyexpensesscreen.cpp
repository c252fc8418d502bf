/*
 * Fills the shared expense list with the fixed monthly expenses and handles their form. Adding and
 * editing are one coroutine, told apart by whether a row is given; removal goes through the base's
 * question. Saved or removed, the list is read again, and the header sum follows from the new
 * rows.
 */
#include "business/ui/expenses/monthlyexpensesscreen.h"

#include "business/expenses/expenseform.h"
#include "business/wire.h"
#include "core/format/money.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

const QString kConcept = u"Concepto"_s;
const QString kAmount = u"Dinero destinado"_s;

} // namespace

// Pictures are looked up under the row's grupo, where the daily list uses its id.
MonthlyExpensesScreen::MonthlyExpensesScreen(ExpenseBackend expenses, QWidget *parent)
    : ExpenseListScreen(
          std::move(expenses),
          {Wire::concepto, Wire::grupo,
           [](const Core::Json &row) { return sinceText(Core::text(row, Wire::desde)); }},
          u"Sin gastos mensuales. Agrega renta, luz, internet o lo que pagues cada mes."_s,
          u"Nuevo gasto mensual"_s, u"Quitar"_s, parent)
{
    setObjectName(u"monthlyExpensesScreen"_s);
}

QCoro::Task<ExpenseList> MonthlyExpensesScreen::read(ExpenseBackend &expenses)
{
    return expenses.loadMonthly();
}

QString MonthlyExpensesScreen::headerText() const
{
    // Adds up the rows currently in the model, so a failed reload leaves the sum as it was, in
    // step with the lines still shown.
    return u"Gastos mensuales: "_s + Core::formatMoney(sumAmounts(list().rows())) +
           u" al mes (se suman a Egresos cada mes)"_s;
}

// The row is taken by value because edit() passes a reference into the model, and the reload at
// the end replaces the model's rows.
QCoro::Task<> MonthlyExpensesScreen::editMonthlyExpense(std::optional<Core::Json> row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    ExpenseBackend expenses = m_expenses;
    // Kept for the whole edit: it is shown in the form, passed along when a refused entry's
    // picture is discarded, and given to the save beside the chosen one.
    const std::optional<QString> current = row ? list().photoOf(*row) : std::nullopt;
    Core::Ui::FormOptions options;
    options.numericFields = {kAmount};
    options.suggestions.insert(kConcept, {u"Renta"_s, u"Luz"_s, u"Agua"_s, u"Internet"_s,
                                          u"Teléfono"_s, u"Sueldos"_s, u"Gas"_s});
    options.withPhoto = true;
    options.photo = current;
    options.store = &expenses.store();
    // A new expense starts with blank fields; an edit starts from the row's own name and amount,
    // the latter turned into field text.
    Core::Ui::FormFields fields{
        {kConcept, row ? std::optional(Core::text(*row, Wire::concepto)) : std::nullopt},
        {kAmount,
         row ? std::optional(amountFieldText(Core::number(*row, Wire::monto))) : std::nullopt}};
    auto asking =
        Core::Ui::showFormDialog(this, row ? u"Gasto mensual"_s : u"Nuevo gasto mensual"_s,
                                 std::move(fields), std::move(options));
    const std::optional<Core::Ui::FormResult> result = co_await asking;
    // Cancelling ends here, as does the loss of the screen while the form was open.
    if (!result || !flow.alive())
        co_return;
    Core::LocalStore *store = &expenses.store();
    const std::optional<QString> chosen = photoFromForm(*result);
    const std::optional<ExpenseEntry> entry = validateExpenseForm(*result, kConcept, kAmount);
    if (!entry) {
        discardChosenPhoto(chosen, current, store);
        flow.notice(expenseFormNotice(kConcept));
        co_return;
    }
    // The row goes along to the save: with none, a new expense is meant, and the notice is worded
    // to match.
    auto saving = runThenReload(expenses.saveMonthly(*entry, chosen, current, row),
                                row ? u"Gasto mensual actualizado"_s
                                    : u"Gasto mensual agregado; se suma a Egresos cada mes"_s);
    co_await saving;
}

QCoro::Task<> MonthlyExpensesScreen::removeMonthlyExpense(Core::Json row)
{
    QString question = u"¿Quitar \""_s + Core::text(row, Wire::concepto) +
                       u"\"? Este mes sí cuenta; deja de sumarse desde el próximo."_s;
    // The question can be built from the row first because the row is moved only in this later
    // statement.
    auto removing =
        removeAfterAsking(std::move(question), std::move(row), &ExpenseBackend::removeMonthly);
    co_await removing;
}

} // namespace Business::Ui
