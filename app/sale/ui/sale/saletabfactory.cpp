/*
 * Makes the register screen for a tab: the returned function joins the shared cart, the backend
 * reads and the services in a new SaleScreen.
 */
#include "sale/ui/sale/saletabfactory.h"

#include "sale/cart/sharedcart.h"
#include "sale/selling/salereads.h"
#include "sale/ui/sale/salescreen.h"

namespace Sale {

Core::Ui::TabScreenFactory saleTabFactory(Core::Ui::AppContext &app,
                                          SaleScreenServices crossFeature)
{
    // `app` is held by reference and must outlive the factory. The services are held by value, so
    // the two entries set below change only that screen's copy.
    return
        [&app, crossFeature](const Core::SharedBusinessSession &session, Core::Ui::TabContext &tabs,
                             Core::Ui::HomeShellActions actions) -> QWidget * {
            Cart &cart = sharedCart(tabs, app.clock);
            auto reads = std::make_shared<BackendSaleReads>(
                app.backend, app.store, app.clock, Core::tenantId(*session), session->branchId());
            SaleScreenServices services = crossFeature;
            services.refreshPendingSales = actions.refreshPendingSales;
            services.photoStore = &app.store;
            return new SaleScreen(cart, std::move(reads), session, std::move(services));
        };
}

} // namespace Sale
