#include "sale/ui/sale/saletabfactory.h"

#include "core/backend/backend.h"
#include "sale/cart/sharedcart.h"
#include "sale/ui/sale/salescreen.h"

using namespace Qt::StringLiterals;

namespace Sale {

Core::Ui::TabScreenFactory saleTabFactory(Core::Ui::AppContext &app,
                                          SaleScreenServices crossFeature)
{
    return [&app, crossFeature](const Core::SharedBusinessSession &session,
                                Core::Ui::TabContext &tabs,
                                Core::Ui::HomeShellActions actions) -> QWidget * {
        Cart &cart = sharedCart(tabs, app.clock);
        SaleScreenServices services = crossFeature;
        Backend::BackendClient *backend = &app.backend;
        Core::LocalStore *store = &app.store;
        const Core::Clock *clock = &app.clock;
        const QString tenant = Core::tenantId(*session);
        const QString branch = session->branchId();
        services.loadCatalogRows = [backend, store, clock, tenant, branch] {
            return loadSaleCatalogRows(*backend, *store, *clock, tenant, branch);
        };
        services.loadKeptCatalogRows = [store, tenant, branch] {
            return loadKeptSaleCatalogRows(*store, tenant, branch);
        };
        services.readCustomerPoints = [backend](QString customerId) {
            return backend->run(
                backend->from(u"clientes"_s).select(u"puntos"_s).eq(u"id"_s, customerId).single());
        };
        services.refreshPendingSales = actions.refreshPendingSales;
        services.photoStore = &app.store;
        return new SaleScreen(cart, session, std::move(services));
    };
}

} // namespace Sale
