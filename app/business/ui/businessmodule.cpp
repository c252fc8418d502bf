/*
 * Hooks the business screens into the application context in a single call. Two tabs go straight
 * into the tab list with the role they are meant for; the rest is lent as factory functions stored
 * in AccountsContext and ShiftServices, and a widget is built when one of them is called. The
 * factories may run after this call has returned, so they keep pointers into the context, which
 * must outlive them.
 */
#include "business/ui/businessmodule.h"

#include "business/ui/expenses/businessexpensestabs.h"
#include "business/ui/operator/operatorconsole.h"
#include "business/ui/panels/businessesbalancepanel.h"
#include "business/ui/panels/monthlynetpanel.h"
#include "business/ui/reports/reportsscreen.h"
#include "business/ui/settings/businesssettingsscreen.h"
#include "business/ui/team/usersandpermissionsscreen.h"
#include "business/wire.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/accounts/registerpicker.h"
#include "core/ui/app/appcontext.h"
#include "sale/ui/shifts/shiftservices.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

void registerBusinessModule(Core::Ui::AppContext &app)
{
    app.tabs.add({{u"reports"_s, u"Reportes"_s, u"insights"_s}, 70, Core::TabRole::ManagerOrAdmin},
                 reportsTabScreen(app));
    app.tabs.add({{u"settings"_s, u"Ajustes"_s, u"settings"_s}, 90, Core::TabRole::MasterAccount},
                 businessSettingsTabScreen(app));

    // The service operator's console, pushed by the businesses screen; a business opens through
    // the core's register choice and home shell.
    Core::Ui::AppContext *context = &app;
    // The pointer is captured by value, here and again in openBusiness, so each lambda carries its
    // own copy and none refers to a local of this function.
    app.lent.obtain<Core::Ui::AccountsContext>().operatorConsole = [context]() -> QWidget * {
        ConsoleBusinessList::Services services;
        services.openBusiness = [context](QWidget *screen, Core::Json business) {
            return Core::Ui::chooseRegisterForBusiness(*context, screen, std::move(business));
        };
        return new OperatorConsole(OperatorBackend(context->backend), std::move(services));
    };

    // The register tab's "Gastos del negocio" and the businesses screen's "Usuarios".
    Backend::BackendClient *backend = &app.backend;
    const Core::Clock *clock = &app.clock;
    app.lent.obtain<Sale::Ui::ShiftServices>().businessExpenses =
        [backend, clock](const Core::SharedBusinessSession &session) -> QWidget * {
        // The session is dereferenced right away, so the caller must hand over one that is set.
        return new BusinessExpensesTabs(ExpenseBackend(*backend, *session), *clock);
    };
    app.lent.obtain<Core::Ui::AccountsContext>().usersAndPermissions =
        [backend](const Core::Json &owned) -> QWidget * {
        std::vector<OwnedBusinessTeam> teams;
        // Anything but an array, null included, leaves the list empty and the screen gets no
        // teams; two businesses give two entries, each with a TeamBackend made for its own
        // tenant_id.
        if (owned.is_array())
            for (const Core::Json &business : owned)
                teams.push_back({Core::text(business, Wire::nombre),
                                 TeamBackend(*backend, Core::text(business, Wire::tenant_id))});
        return new UsersAndPermissionsScreen(std::move(teams));
    };

    // The money panels at the top of the businesses screen's list.
    auto &accounts = app.lent.obtain<Core::Ui::AccountsContext>();
    // Both arguments are ignored: this panel is given the backend and the clock alone, while the
    // monthly one below also takes the managed businesses.
    accounts.balancePanel = [backend, clock](const Core::Json &, const QString &) -> QWidget * {
        return new BusinessesBalancePanel(Panels::MoneyPanelsBackend(*backend), *clock);
    };
    accounts.monthlyNetPanel = [backend, clock](const Core::Json &managed,
                                                const QString &) -> QWidget * {
        // In line with the balance cards, which keep a margin inside their panel.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(12, 0, 12, 0);
        // The holder is the panel's parent, so deleting the returned widget deletes the panel with
        // it.
        layout->addWidget(
            new MonthlyNetPanel(Panels::MoneyPanelsBackend(*backend), *clock, managed, holder));
        return holder;
    };
}

} // namespace Business::Ui
