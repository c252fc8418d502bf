/*
 * Wires the sale module into the app. It completes the checkout's services with receipt printing,
 * installs the checkout, then adds the "Vender" and "Caja" tabs. Both tab factories obtain the
 * lent services when they are called, not at registration, and pass them on together with the
 * session they receive.
 */
#include "sale/ui/salemodule.h"

#include "core/ui/app/appcontext.h"
#include "core/ui/platform/platformservices.h"
#include "core/ui/shell/homeshellservices.h"
#include "sale/ui/checkout/checkoutsupport.h"
#include "sale/ui/checkout/salereceiptprinting.h"
#include "sale/ui/sale/saletabfactory.h"
#include "sale/ui/shifts/registertab.h"
#include "sale/ui/shifts/shiftservices.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

// The tab factories capture `app` by reference, so it must outlive them.
void registerSaleModule(Core::Ui::AppContext &app)
{
    CheckoutServices checkoutServices = app.lent.obtain<CheckoutServices>();
    if (app.platform) {
        Core::Ui::Printing *printing = &app.platform->printing();
        // The QPointer becomes null if the widget is destroyed while the receipt is still
        // printing; a raw pointer would dangle. Without a platform, `printReceipt` stays as it was
        // lent.
        checkoutServices.printReceipt = [printing](QWidget *context,
                                                   Sale::SaleReceiptData receipt) {
            return printSaleReceipt(*printing, QPointer<QWidget>(context), std::move(receipt));
        };
    }
    // The sale tab's factory captures this shared pointer, so the checkout lives at least as long
    // as that factory.
    std::shared_ptr<CheckoutSupport> checkout =
        CheckoutSupport::install(app, std::move(checkoutServices));

    // The sale screen charges through the run's one checkout, for the business it was opened for;
    // the other modules' services are read as they lent them.
    app.tabs.add({{u"sale"_s, u"Vender"_s, u"point_of_sale"_s}, 10},
                 [&app, checkout](const Core::SharedBusinessSession &session,
                                  Core::Ui::TabContext &tabs, Core::Ui::HomeShellActions actions) {
                     Sale::SaleScreenServices services = app.lent.obtain<SaleScreenServices>();
                     services.checkout = checkout->checkoutFor(session);
                     services.watchDeliveries = checkout->deliveryWatch();
                     return Sale::saleTabFactory(app, std::move(services))(session, tabs,
                                                                           std::move(actions));
                 });
    app.tabs.add({{u"register"_s, u"Caja"_s, u"account_balance_wallet"_s}, 60},
                 [&app](const Core::SharedBusinessSession &session, Core::Ui::TabContext &tabs,
                        Core::Ui::HomeShellActions actions) {
                     ShiftServices shifts = app.lent.obtain<ShiftServices>();
                     // The count comes from the home shell's services; if it is empty, the shift
                     // screen counts the sales in its own store.
                     shifts.countPendingOfflineSales =
                         app.lent.obtain<Core::Ui::HomeShellServices>().pendingOfflineSales;
                     return registerTabFactory(app, std::move(shifts))(session, tabs,
                                                                       std::move(actions));
                 });
}

} // namespace Sale::Ui
