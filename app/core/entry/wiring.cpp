/*
 * Connects the sale, catalog and customers modules through callbacks, so that a screen of one can
 * open dialogs or run work of another. wireModules() stores a screen factory for each home tab it
 * handles in app.tabScreens, and the helpers above it build the bundles of callbacks that the Sale
 * and Catalog factories hand on. Those callbacks keep pointers or references into the AppContext
 * instead of copies, so the context must outlive every screen made here. The checkout is installed
 * before the Sale factory is stored, because that factory captures it.
 */
#include "core/entry/wiring.h"

#include "catalog/equipment/equipmentinventory.h"
#include "catalog/photos/catalogphotosync.h"
#include "catalog/photos/connectivity.h"
#include "catalog/social/addresslauncher.h"
#include "catalog/ui/equipment/equipmentinventoryscreen.h"
#include "catalog/ui/equipment/replacementpicker.h"
#include "catalog/ui/items/catalogservices.h"
#include "catalog/ui/items/catalogtab.h"
#include "catalog/ui/promotions/promotionsscreen.h"
#include "catalog/ui/social/publishdialog.h"
#include "core/ui/app/appcontext.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/quotations/quotationchargepicker.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptprinter.h"
#include "sale/ui/checkout/checkoutsupport.h"
#include "sale/ui/sale/saletabfactory.h"
#include "sale/ui/shifts/registertab.h"
#include "sale/ui/shifts/shiftservices.h"
#include "sale/ui/shifts/systemreceiptprinter.h"

namespace App {

namespace {

// "Imprimir ticket" after a sale: the receipt laid out from the finished sale, through the system's
// print dialog.
QCoro::Task<> printSaleReceipt(QPointer<QWidget> context, Sale::SaleReceiptData r)
{
    Sale::ReceiptDocument document = Sale::buildReceiptPdf(
        r.customerName, r.printedAt, r.saleId, r.ticket, r.lines, r.businessName, r.change, r.total,
        r.payments, r.offline, r.saleDiscount);
    // The printer is a local of the coroutine, so it lives in the coroutine frame across
    // suspensions. data() gives null if the widget is already gone.
    Sale::Ui::SystemReceiptPrinter printer(context.data());
    auto printing = Sale::printReceipt(printer, std::move(document), r.saleId);
    // Awaiting the task here keeps the printer in place until printing has ended; it is destroyed
    // as soon as this coroutine finishes.
    co_await printing;
}

// Builds the callbacks through which the sale screen reaches catalog and customers code. The
// checkout member is not set here, since it depends on the session; the Sale tab factory in
// wireModules() adds it.
Sale::SaleScreenServices saleScreenServices(Core::Ui::AppContext &app)
{
    Sale::SaleScreenServices services;
    // The lambdas copy these two pointers, so they stay usable after this function returns, for as
    // long as app itself lives.
    Backend::BackendClient *backend = &app.backend;
    Core::Clock *clock = &app.clock;
    services.loadCatalogPhotos = [backend, clock](QString tenantId, Core::IdTextMap products,
                                                  Core::IdTextMap serviceNames) {
        // The sync object is asked for on each call and not captured, so the callback holds
        // nothing but the two pointers between calls.
        return Catalog::CatalogPhotoSync::of(*backend, *clock)
            .loadCatalogPhotos(std::move(tenantId), std::move(products), std::move(serviceNames));
    };
    services.pickCustomer = [backend](QWidget *context, Core::SharedBusinessSession session) {
        return Customers::Ui::pickCustomer(context, *backend, std::move(session));
    };
    services.pickQuotationToCharge = [backend, clock](QWidget *context,
                                                      Core::SharedBusinessSession session) {
        return Customers::Ui::pickQuotationToCharge(context, *backend, *clock, std::move(session));
    };
    services.addQuotationToCart = [backend](QPointer<Sale::Cart> cart, Core::Json quotation) {
        return Customers::addQuotationToCart(*backend, std::move(cart), std::move(quotation));
    };
    services.openReplacementPicker = [store = &app.store](QWidget *context,
                                                          Core::SharedBusinessSession session) {
        return Catalog::Ui::openReplacementPicker(context, *store, std::move(session));
    };
    return services;
}

// The catalog tab, with the promotions screen in its "Promociones" section.
Catalog::Ui::CatalogServices catalogServices(Core::Ui::AppContext &app)
{
    Catalog::Ui::CatalogServices services;
    services.store = &app.store;
    auto launcher =
        std::make_shared<Catalog::DesktopLauncher>(); // lives as long as the tab factory
    // The closure shares ownership of the launcher, while the screen receives only a raw pointer
    // to it below. A screen must therefore not outlive the last copy of this closure.
    services.promotionsScreen = [&app, launcher](const Core::SharedBusinessSession &session,
                                                 QWidget *parent) {
        Catalog::Ui::PromotionsServices promotions;
        // The two addresses are captured on their own, so this inner callback does not depend on
        // the outer closure, which may be gone by the time photos are loaded.
        promotions.loadCatalogPhotos = [backend = &app.backend, clock = &app.clock](
                                           QString tenantId, Catalog::IdTextMap products,
                                           Catalog::IdTextMap serviceNames) {
            return Catalog::CatalogPhotoSync::of(*backend, *clock)
                .loadCatalogPhotos(std::move(tenantId), std::move(products),
                                   std::move(serviceNames));
        };
        promotions.publish.hasInternet = [] { return Catalog::hasInternet(); };
        promotions.publish.launcher = launcher.get();
        promotions.publish.chooseSavePath = &Catalog::Ui::askPngSavePath;
        return new Catalog::Ui::PromotionsScreen(app.backend, app.store, app.clock, session,
                                                 std::move(promotions), parent);
    };
    return services;
}

} // namespace

// Must run before a tab is opened, as it is what fills the tab entries. It takes device by value
// because it moves a callback out of it. Calling it again would install another checkout and
// replace the stored factories.
void wireModules(Core::Ui::AppContext &app, DeviceServices device)
{
    Sale::Ui::CheckoutServices checkoutServices;
    checkoutServices.printReceipt = [](QWidget *context, Sale::SaleReceiptData receipt) {
        // printSaleReceipt() is a coroutine and takes both arguments by value: they have to
        // survive in its frame after this lambda has returned.
        return printSaleReceipt(QPointer<QWidget>(context), std::move(receipt));
    };
    checkoutServices.pickCustomer = [backend = &app.backend](QWidget *context,
                                                             Core::SharedBusinessSession session) {
        return Customers::Ui::pickCustomer(context, *backend, std::move(session));
    };
    // Turns the charged quantities into the map the catalog module expects, then lowers the local
    // stock for the session's tenant and line of business. The session is dereferenced directly,
    // so it must not be null.
    checkoutServices.decrementLocalArticles =
        [store = &app.store](Core::SharedBusinessSession session, Sale::ArticleQuantities charged) {
            Catalog::ConsumptionMap consumed;
            // Quantities are added and not assigned, so an id that came twice, with 2 and 3, would
            // count as 5.
            for (const auto &[id, quantity] : charged)
                consumed[id] += quantity;
            return Catalog::decrementLocalArticles(
                *store, Core::tenantId(*session),
                Core::text(session->businessRow(), "giro_negocio"), std::move(consumed));
        };
    // The Sale factory below captures this shared pointer, which keeps the checkout alive for as
    // long as the factory is stored.
    std::shared_ptr<Sale::Ui::CheckoutSupport> checkout =
        Sale::Ui::CheckoutSupport::install(app, std::move(checkoutServices));

    // The sale screen charges through the run's one checkout, for the business it was opened for.
    app.tabScreens[Core::HomeTabKey::Sale] = [&app,
                                              checkout](const Core::SharedBusinessSession &session,
                                                        Sale::Cart &cart,
                                                        Core::Ui::HomeShellActions actions) {
        // Built anew each time the tab is opened, so the checkout set on the next line belongs to
        // this session and never carries over from a business opened earlier.
        Sale::SaleScreenServices services = saleScreenServices(app);
        services.checkout = checkout->checkoutFor(session);
        // saleTabFactory() returns a factory, which is called at once with the session, cart and
        // actions. The cart is passed by reference and stays the caller's.
        return Sale::saleTabFactory(app, std::move(services))(session, cart, std::move(actions));
    };
    // catalogServices() runs once, here in the capture, so every catalog tab opened later shares
    // the same services and the same launcher. The cart and the shell actions are unnamed because
    // this tab has no use for them, but the common factory signature requires them.
    app.tabScreens[Core::HomeTabKey::Catalog] =
        [&app, services = catalogServices(app)](const Core::SharedBusinessSession &session,
                                                Sale::Cart &, Core::Ui::HomeShellActions) {
            return Catalog::Ui::makeCatalogTab(app.backend, app.clock, session, services);
        };
    app.tabScreens[Core::HomeTabKey::Equipment] = [&app](const Core::SharedBusinessSession &session,
                                                         Sale::Cart &, Core::Ui::HomeShellActions) {
        return new Catalog::Ui::EquipmentInventoryScreen(app.store, session);
    };
    // Unlike the lambdas above, these two calls run during wiring and what they return is stored
    // as the factory.
    app.tabScreens[Core::HomeTabKey::Customers] = Customers::Ui::customersTabScreen(app.backend);
    app.tabScreens[Core::HomeTabKey::Quotations] = Customers::Ui::quotationsTabScreen(
        app.backend, app.clock, Customers::Ui::quotationEditorServices(app.backend, app.clock));
    Sale::Ui::ShiftServices shifts;
    // Read during wiring, so app.pendingOfflineSales must be set before wireModules() is called.
    shifts.countPendingOfflineSales = app.pendingOfflineSales;
    shifts.purgeOrphanPhotos = std::move(device.purgeOrphanPhotos);
    app.tabScreens[Core::HomeTabKey::Register] =
        Sale::Ui::registerTabFactory(app, std::move(shifts));
}

} // namespace App
