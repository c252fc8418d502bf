/*
 * Composes the "Caja" tab from the shift screen and, for managers, the business expenses. The
 * factory fixes the printing service once, and each call then builds a new tab with its own
 * `ShiftBook` and a copy of the services.
 */
#include "sale/ui/shifts/registertab.h"

#include "core/ui/platform/platformservices.h"
#include "core/ui/shell/tabemptystate.h"
#include "sale/ui/shifts/shiftscreen.h"

#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

RegisterTab::RegisterTab(ShiftBook book, Core::SharedBusinessSession session,
                         ShiftServices services, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"registerTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const bool manager = Core::isManagerOrAdmin(*session);
    // Copied out before `services` is moved into the shift screen; reading it afterwards would
    // find a moved-from object.
    const auto expenses = services.businessExpenses;
    m_shifts = new ShiftScreen(std::move(book), session, std::move(services));
    if (!manager) {
        m_shifts->setParent(this);
        column->addWidget(m_shifts);
        return;
    }
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(u"registerTabs"_s);
    tabs->setDocumentMode(true);
    tabs->addTab(m_shifts, u"Turnos de caja"_s);
    // Both a missing function and one that returns null lead to the empty-state page, so managers
    // get the second tab either way.
    QWidget *expensesScreen = expenses ? expenses(session) : nullptr;
    if (!expensesScreen)
        expensesScreen = Core::Ui::makeTabEmptyState(
            Core::HomeTab{u"expenses"_s, u"Gastos del negocio"_s, u"account_balance_wallet"_s});
    tabs->addTab(expensesScreen, u"Gastos del negocio"_s);
    tabs->setCurrentIndex(0);
    column->addWidget(tabs);
}

Core::Ui::TabScreenFactory registerTabFactory(Core::Ui::AppContext &app, ShiftServices services)
{
    // The factory keeps this pointer, so the app context must outlive it. The backend, store and
    // clock are read from it at each call.
    Core::Ui::AppContext *context = &app;
    if (context->platform)
        services.printing = &context->platform->printing();
    return [context, services](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                               Core::Ui::HomeShellActions) {
        return static_cast<QWidget *>(new RegisterTab(
            ShiftBook(context->backend, context->store, context->clock), session, services));
    };
}

} // namespace Sale::Ui
