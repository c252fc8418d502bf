/*
 * Fills the shared expense list with one-off expenses and adds the dialogs that create and delete
 * them. The base class calls read() for the rows and headerText() for the sum, and routes the add
 * button and the remove mark to the two coroutines here. Both end in the base's reload, so a
 * change becomes visible through a fresh read and not by editing the model.
 */
#include "business/ui/expenses/dailyexpensesscreen.h"

#include "business/expenses/expenseform.h"
#include "business/wire.h"
#include "core/clock/clock.h"
#include "core/format/money.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

const QString kName = u"Nombre"_s;
const QString kAmount = u"Monto"_s;
const QString kNotes = u"Notas (opcional)"_s;

} // namespace

DailyExpensesScreen::DailyExpensesScreen(ExpenseBackend expenses, const Core::Clock &clock,
                                         QWidget *parent)
    : ExpenseListScreen(std::move(expenses),
                        {Wire::nombre, Wire::id,
                         [](const Core::Json &row) {
                             // Uses the same time zone as the sum in headerText(), so the
                             // subtitles and today's total agree on where a day begins.
                             return recordedSubtitle(row, Wire::notas, QTimeZone::systemTimeZone());
                         }},
                        u"Sin gastos registrados."_s, u"Nuevo gasto"_s, u"Borrar"_s, parent),
      m_clock(clock)
{
    setObjectName(u"dailyExpensesScreen"_s);
}

QCoro::Task<ExpenseList> DailyExpensesScreen::read(ExpenseBackend &expenses)
{
    return expenses.loadDaily();
}

QString DailyExpensesScreen::headerText() const
{
    // Summed from the rows in the model, not asked of the backend. The text is recomputed when the
    // list is shown or reloaded, so after midnight it keeps yesterday's sum until one of these
    // happens.
    const double today = todayTotal(list().rows(), m_clock.now(), QTimeZone::systemTimeZone());
    return u"Gastos de hoy: "_s + Core::formatMoney(today) + u" (se suman a Egresos)"_s;
}

QCoro::Task<> DailyExpensesScreen::addDailyExpense()
{
    const Core::Ui::FlowRun flow = m_actions.start();
    // A copy in the coroutine's frame: the store pointer in the options and the running save both
    // refer to it, so it has to last until the final co_await is done.
    ExpenseBackend expenses = m_expenses;
    Core::Ui::FormOptions options;
    options.numericFields = {kAmount};
    options.withPhoto = true;
    options.store = &expenses.store();
    auto asking = Core::Ui::showFormDialog(
        this, u"Gasto del día"_s,
        {{kName, std::nullopt}, {kAmount, std::nullopt}, {kNotes, std::nullopt}},
        std::move(options));
    const std::optional<Core::Ui::FormResult> result = co_await asking;
    // The screen may have been destroyed while the dialog was open; nothing of it may be touched
    // then.
    if (!result || !flow.alive())
        co_return;
    const std::optional<QString> photo = photoFromForm(*result);
    const std::optional<ExpenseEntry> entry = validateExpenseForm(*result, kName, kAmount);
    if (!entry) {
        // The refused entry will not use the chosen picture. The form started without one, so
        // there is no current picture to pass.
        discardChosenPhoto(photo, std::nullopt, &expenses.store());
        flow.notice(expenseFormNotice(kName));
        co_return;
    }
    auto saving = runThenReload(expenses.addDaily(*entry, result->value(kNotes), photo),
                                u"Gasto registrado en Egresos"_s);
    co_await saving;
}

QCoro::Task<> DailyExpensesScreen::deleteDailyExpense(Core::Json row)
{
    QString question =
        u"¿Borrar el gasto \""_s + Core::text(row, Wire::nombre) + u"\"? Se resta de Egresos."_s;
    auto removing =
        removeAfterAsking(std::move(question), std::move(row), &ExpenseBackend::deleteDaily);
    co_await removing;
}

} // namespace Business::Ui
