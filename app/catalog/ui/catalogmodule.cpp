/*
 * Connects the catalog to the rest of the application: it registers two tabs and fills in
 * functions that the sale screen and the checkout borrow. Almost everything here is a lambda that
 * runs later, when a tab is built or a borrowed function is called. These lambdas hold references
 * and pointers into the AppContext, so it must outlive the tabs and the lent services.
 * registerCatalogModule() is the entry point and does both jobs in one call.
 */
#include "catalog/ui/catalogmodule.h"

#include "catalog/equipment/equipmentinventory.h"
#include "catalog/photos/catalogphotosync.h"
#include "catalog/photos/connectivity.h"
#include "catalog/ui/equipment/equipmentinventoryscreen.h"
#include "catalog/ui/equipment/replacementpicker.h"
#include "catalog/ui/items/catalogservices.h"
#include "catalog/ui/items/catalogtab.h"
#include "catalog/ui/promotions/promotionsscreen.h"
#include "catalog/ui/social/publishdialog.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/platform/platformservices.h"
#include "sale/ui/checkout/checkout.h"
#include "sale/ui/sale/salescreenservices.h"

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

// The catalog tab, with the promotions screen in its "Promociones" section.
CatalogServices catalogServices(Core::Ui::AppContext &app)
{
    CatalogServices services;
    services.store = &app.store;
    // Read once, at registration: if `app.platform` is still null then, every promotions screen
    // made later gets a null launcher, even when the platform is set afterwards.
    Core::Ui::UrlOpening *launcher = app.platform ? &app.platform->urlOpening() : nullptr;
    // Each call builds its own PromotionsServices and moves it into the new screen, so screens do
    // not share one. Session and parent are arguments because they are known only when the screen
    // is opened.
    services.promotionsScreen = [&app, launcher](const Core::SharedBusinessSession &session,
                                                 QWidget *parent) {
        PromotionsServices promotions;
        // The screen receives this function and can call it after the factory has returned, so it
        // captures the addresses of objects owned outside the factory and no locals of it.
        promotions.loadCatalogPhotos = [backend = &app.backend,
                                        clock = &app.clock](QString tenantId, IdTextMap products,
                                                            IdTextMap serviceNames) {
            return CatalogPhotoSync::of(*backend, *clock)
                .loadCatalogPhotos(std::move(tenantId), std::move(products),
                                   std::move(serviceNames));
        };
        promotions.publish.hasInternet = [] { return hasInternet(); };
        promotions.publish.launcher = launcher;
        promotions.publish.chooseSavePath = &askPngSavePath;
        return new PromotionsScreen(PromotionsBackend(app.backend), SocialLinksStore(app.store),
                                    app.clock, session, std::move(promotions), parent);
    };
    return services;
}

void lendToTheRegister(Core::Ui::AppContext &app)
{
    Backend::BackendClient *backend = &app.backend;
    Core::Clock *clock = &app.clock;
    Core::LocalStore *store = &app.store;

    // The reference is essential: the fields must be set on the object held by `app.lent`. On a
    // copy they would be lost when this function ends. The same holds for `checkout` below.
    auto &sale = app.lent.obtain<Sale::SaleScreenServices>();
    sale.loadCatalogPhotos = [backend, clock](QString tenantId, Core::IdTextMap products,
                                              Core::IdTextMap serviceNames) {
        return CatalogPhotoSync::of(*backend, *clock)
            .loadCatalogPhotos(std::move(tenantId), std::move(products), std::move(serviceNames));
    };
    sale.openReplacementPicker = [store](QWidget *context, Core::SharedBusinessSession session) {
        return openReplacementPicker(context, *store, std::move(session));
    };

    auto &checkout = app.lent.obtain<Sale::Ui::CheckoutServices>();
    checkout.decrementLocalArticles = [store](Core::SharedBusinessSession session,
                                              Sale::ArticleQuantities charged) {
        // Quantities are added up per article, so an id charged as 2 and again as 3 is taken off
        // once as 5, instead of the last entry replacing the first.
        ConsumptionMap consumed;
        for (const auto &[id, quantity] : charged)
            consumed[id] += quantity;
        // The lambda is no coroutine itself: it reads tenant and business type from the session at
        // once and returns the task that decrementLocalArticles() gives it.
        return decrementLocalArticles(*store, Core::tenantId(*session),
                                      Core::text(session->businessRow(), "giro_negocio"),
                                      std::move(consumed));
    };
}

} // namespace

void registerCatalogModule(Core::Ui::AppContext &app)
{
    // catalogServices() runs once, in this capture, and every catalog tab built later is given the
    // same services.
    app.tabs.add({{u"catalog"_s, u"Catálogo"_s, u"inventory_2"_s}, 30},
                 [&app, services = catalogServices(app)](const Core::SharedBusinessSession &session,
                                                         Core::Ui::TabContext &,
                                                         Core::Ui::HomeShellActions) {
                     return makeCatalogTab(app.backend, app.clock, session, services);
                 });
    // Unlike the catalog tab, this one is registered with a role. Its book is built from the
    // session passed in, so a tab made for another session does not reuse an earlier book. The
    // return type is spelled out because the lambda would otherwise return the screen's own
    // pointer type.
    app.tabs.add({{u"equipment"_s, u"Inventario"_s, u"chair"_s}, 40, Core::TabRole::ManagerOrAdmin},
                 [&app](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                        Core::Ui::HomeShellActions) -> QWidget * {
                     return new EquipmentInventoryScreen(EquipmentBook(app.store, *session),
                                                         session);
                 });
    lendToTheRegister(app);
}

} // namespace Catalog::Ui
