// Every read has an end: with the gateway hanging (not down), the catalog's sections, its stock
// purchases and the promotions show their wait at once, end their reload at the client's limit
// with the translated time-out, and keep their rows.
#include "../items/sessions.h"
#include "catalog/items/catalogrepository.h"
#include "catalog/photos/catalogphotosync.h"
#include "catalog/stock/stockmovement.h"
#include "catalog/ui/items/catalogsectionscreen.h"
#include "catalog/ui/promotions/promotionsscreen.h"
#include "catalog/ui/stock/stockpurchasesscreen.h"
#include "core/ui/kit/frame/noticebar.h"

#include "stalledbackendfixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using TestSupport::StalledBackendTest;
using TestSupport::waitUntil;

namespace {

// Gives an empty string while no notice shows, so comparing with the time-out text also checks
// that the notice is visible.
QString notice(Core::Ui::MainFrame &frame)
{
    return frame.notices()->isShowing() ? frame.notices()->text() : QString();
}

TEST_F(StalledBackendTest, ACatalogSectionEndsAtTheLimitWithItsRows)
{
    // The one row answers the first read; the read after it is the one that hangs.
    answerThenStall("productos", R"([{"id":"11111111-0000-4000-8000-000000000001",
        "nombre":"Leche","precio":25,"activo":true,"atributos":{}}])");
    auto repository = std::make_shared<Catalog::BackendCatalogRepository>(
        *backend, Catalog::CatalogPhotoSync::of(*backend, clock));
    // The screen is a plain pointer handed to the navigator below, while the repository is shared
    // and local to this test. That is why the last line replaces the screen before the function
    // returns.
    auto *screen = new Catalog::Ui::CatalogSectionScreen(
        repository,
        Catalog::catalogSection(Catalog::SectionId::Products,
                                CatalogTest::session("papeleria", {{"inventario", true}})),
        {});
    frame.navigator()->setHome(screen);
    // The test starts no load itself up to here; the first one comes with showing the screen.
    // Waiting for it makes sure the good answer is used up and the row is in place before the
    // reload.
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() == 1; }));
    ASSERT_EQ(screen->rows().size(), 1);

    reloadPastTheLimit([screen] { screen->loadCatalogSection(); });
    // This flag tells whether the wait was seen during the reload, while showsWaiting() further
    // down looks at the present moment.
    EXPECT_TRUE(waitingShown);
    // The counter goes up for a load that failed as well, so 2 means that the reload has ended,
    // not that it succeeded.
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() == 2; }));
    EXPECT_EQ(notice(frame), timedOut);
    // The row from the first answer must survive: a time-out may not empty the list.
    EXPECT_EQ(screen->rows().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
    frame.navigator()->setHome(new QWidget);                 // before the repository goes
}

TEST_F(StalledBackendTest, StockPurchasesEndAtTheLimitWithTheirRows)
{
    answerThenStall("movimientos_inventario", R"([{"id":"m1","cantidad":3,"costo_unitario":10,
        "creado_en":"2026-03-01T10:00:00Z","productos":{"nombre":"Leche"}}])");
    // The lambdas below copy this pointer and return the client's task without being coroutines
    // themselves, so nothing in them has to outlive the call except the client.
    Backend::BackendClient *client = backend.get();
    Catalog::Ui::StockPurchasesScreen::Reads reads;
    reads.purchases = [client](QString tenant) {
        return Catalog::loadStockPurchases(*client, std::move(tenant));
    };
    reads.products = [client](QString tenant) {
        return Catalog::loadPurchasableProducts(*client, std::move(tenant));
    };
    // The empty second argument is the function that records a purchase; this test only reads, so
    // none is given.
    auto *screen = new Catalog::Ui::StockPurchasesScreen(
        reads, {}, CatalogTest::session("papeleria", {{"inventario", true}}));
    // The spy is attached before the screen is shown, otherwise the first loaded signal could be
    // missed.
    QSignalSpy loaded(screen, &Catalog::Ui::StockPurchasesScreen::loaded);
    frame.navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    ASSERT_EQ(screen->purchases().size(), 1u);

    reloadPastTheLimit([screen] { screen->loadStockPurchases(); });
    EXPECT_TRUE(waitingShown);
    // Here the end of the reload is recognised by its notice, not by the signal, so the text can
    // be compared right after.
    ASSERT_TRUE(waitUntil([&] { return !notice(frame).isEmpty(); }));
    EXPECT_EQ(notice(frame), timedOut);
    EXPECT_EQ(screen->purchases().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
}

TEST_F(StalledBackendTest, PromotionsEndAtTheLimitWithTheirRows)
{
    // Take 2 and pay 1, the "2x1" of the name. The row has to be a complete promotion, because the
    // test needs it to be read as one before the stall.
    answerThenStall("promociones", R"([{"id":"p1","nombre":"2x1 en refrescos","tipo":"nxm",
        "activa":true,"parametros":{"lleva":2,"paga":1},"aplica_a":"todos"}])");
    auto *screen = new Catalog::Ui::PromotionsScreen(
        Catalog::PromotionsBackend(*backend), Catalog::SocialLinksStore(store), clock,
        CatalogTest::session("papeleria", {{"promociones", true}}), {});
    frame.navigator()->setHome(screen);
    // The first load must be over before the reload, so that the count of 2 below can only mean
    // that the stalled one ended.
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    ASSERT_EQ(screen->data().promotions.size(), 1u);

    reloadPastTheLimit([screen] { screen->loadPromotions(); });
    EXPECT_TRUE(waitingShown);
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 2; }));
    EXPECT_EQ(notice(frame), timedOut);
    // As in the other two screens, the rows read before the stall stay after the failed reload.
    EXPECT_EQ(screen->data().promotions.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !showsWaiting(); })); // the wait ends with the call
}

} // namespace
