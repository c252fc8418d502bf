#include "core/backend/backend.h"
#include "core/errors/failures.h"
#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/shell/homeshellservices.h"
#include "sale/cart/cart.h"
#include "sale/checkout/saledocument.h"
#include "sale/checkout/saleregistration.h"
#include "sale/outbox/offlinesalequeue.h"
#include "sale/ui/checkout/checkoutsupport.h"
#include "sale/ui/payment/paymentsettingssave.h"

#include "checkoutfixture.h"
#include "standinworld.h"
#include "support.h"
#include "testdatabase.h"
#include "widgetdriver.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace std::string_literals;
using CheckoutTests::FakeHost;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// The session, the payloads and the SQL checks all use these ids, so a changed value has to match
// the rows the demo database holds.
constexpr char Tenant[] = "d0000000-0000-4000-8000-0000000000a1";
constexpr char Branch[] = "d0000000-0000-4000-8000-0000000000b1";
constexpr char Register[] = "d0000000-0000-4000-8000-0000000000c1";
constexpr char Water[] = "d0000000-0000-4000-8000-000000000102"; // $12, 36 in stock
constexpr char Rice[] = "d0000000-0000-4000-8000-000000000110";  // $32
constexpr char Gone[] = "e0000000-0000-4000-8000-000000000999";  // in no catalog

// Unit and list price are the same, so the line carries no price cut. The description is just the
// id, as no check here compares it.
Sale::CartLine catalogProduct(const char *id, double price, double quantity)
{
    Sale::CartLine line;
    line.kind = Sale::LineKind::Product;
    line.itemId = QString::fromLatin1(id);
    line.description = line.itemId;
    line.unitPrice = price;
    line.listPrice = price;
    line.quantity = quantity;
    return line;
}

// The demo business signed in against the stand-in on its own database, with the checkout's run
// part installed in the application context, and a sale screen stand-in in a shown frame.
class CheckoutEndToEnd : public ::testing::Test
{
protected:
    // Builds in order of dependence: the context needs the world's clock, store and backend and
    // the lock, the checkout installs into the context, and the host needs the cart and the
    // screen. A failed assertion here skips the test body but not TearDown.
    void SetUp() override
    {
        REQUIRE_DATABASE();
        Core::Ui::installTheme();
        world = std::make_unique<TestSupport::StandInWorld>();
        db = &world->server.db();
        gateway = &world->server.gateway();
        store = world->device.store.get();
        backend = world->device.backend.get();
        world->device.signIn();
        lock = std::make_unique<Core::InactivityLock>(world->clock);
        app = std::make_unique<Core::Ui::AppContext>(Core::Ui::AppContext{
            world->clock, *store, *backend, passwordChange, *lock, false, {}, {}});
        // Has to come before a test calls shellServices(), which looks up in this context what the
        // checkout lends.
        support = Sale::Ui::CheckoutSupport::install(*app);

        frame = std::make_unique<Core::Ui::MainFrame>();
        frame->resize(1000, 760);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        screen = new QWidget;
        frame->navigator()->push(screen);
        driver = std::make_unique<TestSupport::WidgetDriver>(frame.get());
        cart = std::make_unique<Sale::Cart>(world->clock);
        host = std::make_shared<FakeHost>(cart.get(), screen);
        // This row is written by hand and not read from the database, so a later change to the
        // tables does not reach the session.
        Core::Json row = {{"tenant_id", Tenant},
                          {"nombre", "Abarrotes Demo"},
                          {"rol", "admin"},
                          {"configuracion", Core::Json::object()}};
        session = std::make_shared<Core::BusinessSession>(row, QString::fromLatin1(Branch),
                                                          QString::fromLatin1(Register));
    }

    // Takes things down from the outside in: the driver before the frame it drives, the screens
    // before the server, and the context and checkout last, because callers of open requests may
    // still resume into them.
    void TearDown() override
    {
        driver.reset();
        frame.reset();
        // SetUp may have ended before these were made, and TearDown still runs then, so the
        // pointers can be null.
        if (world)
            world->server.stop();
        // Stopping the server makes open requests fail, but their callers resume only as the event
        // loop runs, so this waits for the count to reach zero.
        if (backend && backend->requestsInFlight() > 0) {
            EXPECT_TRUE(waitUntil([this] { return backend->requestsInFlight() == 0; }));
        }
        // Runs what the finished requests left queued while the context and the checkout still
        // exist.
        TestSupport::settle();
        app.reset(); // the hooks hold the checkout's run part
        support.reset();
    }

    // The stand-in goes away (requests still open fail at once) and comes back on its port.
    void stopGateway() { world->server.stop(); }
    // The gateway pointer holds only while the server runs, so it is taken anew after a start; the
    // one from SetUp must not be used past a stop.
    void startGateway()
    {
        world->server.start();
        gateway = &world->server.gateway();
    }

    // Runs a whole checkout, paying cash with `received`; yields the sale id the backend was sent.
    std::shared_ptr<bool> payCash(const QString &received)
    {
        // The flag is shared because the checkout is still open when this method returns: it turns
        // true only after the test clicks saleDoneOk and the flow ends.
        auto finished = std::make_shared<bool>(false);
        track(support->checkoutFor(session), host, finished);
        EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"paymentConfirm"_s); }));
        driver->type(u"paymentReceived"_s, received);
        driver->click(u"paymentConfirm"_s);
        EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"saleDoneDialog"_s); }, 20s));
        return finished;
    }
    // A coroutine whose task payCash drops; QCoro starts it at once and lets it run on. The
    // parameters are taken by value so that they live in the coroutine's frame; references could
    // dangle once payCash returns.
    static QCoro::Task<>
    track(std::function<QCoro::Task<>(std::shared_ptr<Sale::CheckoutHost>)> flow,
          std::shared_ptr<FakeHost> host, std::shared_ptr<bool> finished)
    {
        auto run = flow(std::move(host));
        co_await run;
        *finished = true;
    }

    // Gives the count as text, so a sale that was not stored reads "0" and not an empty string.
    std::string rows(const std::string &id) const
    {
        return db->scalar("SELECT count(*) FROM public.ventas WHERE id = '" + id + "'");
    }
    // Empty when the bar is hidden, so the text of an earlier notice cannot satisfy a check.
    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }

    // Owns the server and the device, into which the four raw pointers below point; none of them
    // may be used after it goes.
    std::unique_ptr<TestSupport::StandInWorld> world;
    TestSupport::TestDatabase *db = nullptr;
    StandIn::Gateway *gateway = nullptr; // while the server runs
    Core::LocalStore *store = nullptr;
    Backend::BackendClient *backend = nullptr;
    std::unique_ptr<Core::InactivityLock> lock;
    Core::PasswordChangeFlag passwordChange;
    std::unique_ptr<Core::Ui::AppContext> app;
    // What the sale module lends the home shell.
    Core::Ui::HomeShellServices &shellServices()
    {
        return app->lent.obtain<Core::Ui::HomeShellServices>();
    }
    std::shared_ptr<Sale::Ui::CheckoutSupport> support;
    std::unique_ptr<Core::Ui::MainFrame> frame;
    // Becomes null by itself when the widget is destroyed, as the fixture does not delete the
    // screen directly.
    QPointer<QWidget> screen;
    std::unique_ptr<TestSupport::WidgetDriver> driver;
    std::unique_ptr<Sale::Cart> cart;
    std::shared_ptr<FakeHost> host;
    Core::SharedBusinessSession session;
};

// Two waters at 12 and one rice at 32 make 56, so 100 in cash gives 44 change, and the water stock
// falls from 36 to 34.
TEST_F(CheckoutEndToEnd, CashSaleIsStoredWithLinesPaymentAndStock)
{
    cart->addCartLine(catalogProduct(Water, 12, 2));
    cart->addCartLine(catalogProduct(Rice, 32, 1));
    std::shared_ptr<bool> finished = payCash(u"100"_s);
    EXPECT_EQ(driver->text(u"saleDoneTitle"_s), u"Venta registrada"_s);
    EXPECT_EQ(driver->text(u"saleDoneChange"_s), u"Cambio: $44.00"_s);
    driver->click(u"saleDoneOk"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));

    // Looking the sale up by business alone works because this test makes a single sale.
    const std::string id =
        db->scalar("SELECT id FROM public.ventas WHERE tenant_id = '"s + Tenant + "'");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(db->scalar("SELECT total FROM public.ventas WHERE id = '" + id + "'"), "56");
    EXPECT_EQ(db->scalar("SELECT caja_id FROM public.ventas WHERE id = '" + id + "'"), Register);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM public.venta_detalle WHERE venta_id = '" + id + "'"),
              "2");
    // The payment row keeps the 100 handed over, not the 56 charged.
    EXPECT_EQ(
        db->scalar("SELECT metodo || ' ' || monto FROM public.venta_pagos WHERE venta_id = '" + id +
                   "'"),
        "efectivo 100");
    EXPECT_EQ(
        db->scalar("SELECT existencia FROM public.inventario WHERE producto_id = '"s + Water + "'"),
        "34");
    EXPECT_TRUE(cart->cartIsEmpty());
}

// The gateway goes down mid-sale: the sale is queued; once it is back, the shell's delivery stores
// it exactly once and says so.
TEST_F(CheckoutEndToEnd, SaleQueuedWhileDownArrivesOnce)
{
    cart->addCartLine(catalogProduct(Water, 12, 1));
    // Stopped before the checkout opens, so the registration finds no server and the sale has to
    // take the offline path.
    stopGateway();
    std::shared_ptr<bool> finished = payCash(u"12"_s);
    EXPECT_EQ(driver->text(u"saleDoneTitle"_s), u"Venta guardada sin conexión"_s);
    driver->click(u"saleDoneOk"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    // Asserted, not just expected, because the next step reads the id from the first queued entry.
    ASSERT_EQ(shellServices().pendingOfflineSales(), 1);
    const std::string id =
        Core::text(Sale::readJsonList(*store, QString::fromLatin1(Sale::PendingSalesKey)).at(0),
                   "id")
            .toStdString();

    startGateway();
    runTask(shellServices().deliverOfflineQueue(screen), 20s);
    EXPECT_EQ(rows(id), "1");
    EXPECT_EQ(db->scalar("SELECT origen FROM public.ventas WHERE id = '" + id + "'"), "offline");
    EXPECT_EQ(shellServices().pendingOfflineSales(), 0);
    EXPECT_EQ(notice(), u"1 venta(s) offline sincronizadas"_s);

    runTask(shellServices().deliverOfflineQueue(screen), 20s); // nothing left to send twice
    EXPECT_EQ(rows(id), "1");
}

// One sale sent twice at once, and a sale whose answer came too late and was then sent again from
// the queue: the backend keeps one sale per id.
TEST_F(CheckoutEndToEnd, RepeatedDeliveriesStoreOneSale)
{
    cart->addCartLine(catalogProduct(Rice, 32, 1));
    const Sale::PaymentLine cash{Sale::PaymentMethod::Cash, 32, std::nullopt, std::nullopt};
    // The id is fixed here, so sending this same payload twice means two requests for one sale.
    const Core::Json twice =
        Sale::buildSalePayload(*cart, QString::fromLatin1(Register), {cash},
                               QString::fromLatin1(Branch), world->clock.now());
    // Both sends are started before either is awaited, so they overlap; awaiting the first right
    // away would only test one after the other.
    auto first = Sale::registerSale(*backend, twice);
    auto second = Sale::registerSale(*backend, twice);
    runTask(std::move(first), 20s);
    runTask(std::move(second), 20s);
    EXPECT_EQ(rows(Core::text(twice, "id").toStdString()), "1");

    // The answer takes 600 ms while the call below allows 100 ms, so the caller gives up before it
    // can arrive.
    StandIn::Fault slow;
    slow.latencyMs = 600;
    gateway->injectFault(u"/rest/v1/rpc/registrar_venta"_s, slow);
    Core::Json late = Sale::buildSalePayload(*cart, QString::fromLatin1(Register), {cash},
                                             QString::fromLatin1(Branch), world->clock.now());
    auto tooLate = Sale::registerSale(*backend, late, 100ms);
    // The clock moves only once the gateway has a connection open, so the timeout hits a request
    // under way. Advancing the test clock by the full 100 ms is what triggers it.
    ASSERT_TRUE(waitUntil([&] { return gateway->openConnections() > 0; }));
    world->clock.advance(100ms);
    EXPECT_THROW(runTask(std::move(tooLate)), Core::TimeoutError);
    // Only the origin changes; the id stays, which lets the backend recognise the queued copy as
    // the same sale.
    late["origen"] = "offline";
    EXPECT_TRUE(runTask(support->queue().enqueueOfflineSale(late)));
    gateway->clearFaults();
    // Lets the request that was given up on come to its end before the queue sends its copy.
    // Whichever of the two stores the sale, one row must remain.
    ASSERT_TRUE(waitUntil([&] { return backend->requestsInFlight() == 0; }, 10s));
    EXPECT_EQ(runTask(support->queue().sendOfflineSales(), 20s), 1);
    EXPECT_EQ(rows(Core::text(late, "id").toStdString()), "1");
}

// A queued sale the backend refuses (it names a product that is not in the business's catalog) is
// listed until "Enterado"; the sale behind it still goes out.
TEST_F(CheckoutEndToEnd, RefusedQueuedSaleIsListedUntilAcknowledged)
{
    const Sale::PaymentLine cash{Sale::PaymentMethod::Cash, 22, std::nullopt, std::nullopt};
    cart->addCartLine(catalogProduct(Gone, 22, 1));
    Core::Json refused = Sale::buildSalePayload(*cart, QString::fromLatin1(Register), {cash},
                                                QString::fromLatin1(Branch), world->clock.now());
    refused["origen"] = "offline";
    // Without this the second payload would also carry the unknown product and be refused with the
    // first.
    cart->clearCart();
    cart->addCartLine(catalogProduct(Water, 12, 1));
    Core::Json fine =
        Sale::buildSalePayload(*cart, QString::fromLatin1(Register),
                               {{Sale::PaymentMethod::Cash, 12, std::nullopt, std::nullopt}},
                               QString::fromLatin1(Branch), world->clock.now());
    fine["origen"] = "offline";
    // The refused sale is queued first on purpose of the check: the good one behind it shows that
    // a refusal does not block the queue.
    runTask(support->queue().enqueueOfflineSale(refused));
    runTask(support->queue().enqueueOfflineSale(fine));

    runTask(shellServices().deliverOfflineQueue(screen), 20s);
    EXPECT_EQ(notice(), u"2 venta(s) offline sincronizadas"_s);
    EXPECT_EQ(rows(Core::text(refused, "id").toStdString()), "0");
    EXPECT_EQ(rows(Core::text(fine, "id").toStdString()), "1");
    // The delivery has already finished here, so the list of refused sales does not hold it up
    // while it waits for the click.
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"rejectedSalesOk"_s); }));
    EXPECT_EQ(driver->text(u"rejectedSaleWhen"_s), Core::text(refused, "creado_en"));
    EXPECT_EQ(driver->text(u"rejectedSaleError"_s),
              u"La venta menciona un artículo, cliente o caja que no es de este negocio."_s);
    driver->click(u"rejectedSalesOk"_s);
    // The click returns before the stored list is necessarily cleared, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return support->queue().readRejectedSales().empty(); }));
    EXPECT_FALSE(driver->isShown(u"rejectedSalesOk"_s));
}

// A sale queued on this device for another business (its user signed out, this business's user
// signed in) is refused for the caller, not for what it holds: it stays queued, first, for when a
// user of its business signs in, and is not listed as refused.
TEST_F(CheckoutEndToEnd, AnotherBusinessesQueuedSaleWaitsForItsOwnUser)
{
    cart->addCartLine(catalogProduct(Water, 12, 1));
    // The product is the demo business's own, so the branch id is what ties this sale to another
    // business. The register is left out.
    Core::Json foreign = Sale::buildSalePayload(
        *cart, std::nullopt, {{Sale::PaymentMethod::Cash, 12, std::nullopt, std::nullopt}},
        u"f0000000-0000-4000-8000-0000000000b9"_s, Core::systemClock().now());
    foreign["origen"] = "offline";
    runTask(support->queue().enqueueOfflineSale(foreign));

    runTask(shellServices().deliverOfflineQueue(screen), 20s);
    EXPECT_EQ(support->queue().countPendingOfflineSales(), 1);
    EXPECT_TRUE(support->queue().readRejectedSales().empty());
    EXPECT_EQ(rows(Core::text(foreign, "id").toStdString()), "0");
    EXPECT_FALSE(driver->isShown(u"rejectedSalesOk"_s));
}

// The payment methods a manager saves reach the business's configuration, next to what it held; a
// cashier's save changes nothing and is not reported as saved.
TEST_F(CheckoutEndToEnd, PaymentMethodsAreSavedIntoTheConfiguration)
{
    // Puts a ticket setting in the table, and the same one in the session's row below, so that a
    // save that replaced the whole configuration would show as a lost key.
    db->exec(
        "UPDATE public.tenants SET configuracion = '{\"ticket\": {\"pie\": \"Gracias\"}}' WHERE id = '"s +
        Tenant + "'");
    Core::Json row = session->businessRow();
    row["configuracion"] = Core::Json::parse(R"({"ticket":{"pie":"Gracias"}})");
    auto manager = std::make_shared<Core::BusinessSession>(row, QString::fromLatin1(Branch),
                                                           QString::fromLatin1(Register));
    const Core::Json changes =
        Core::Json::parse(R"({"cobro":{"efectivo_completo":false,"tarjeta":true}})");
    EXPECT_TRUE(runTask(Sale::Ui::savePaymentMethodSettings(screen, *backend, manager, changes)));
    // PostgreSQL's jsonb orders keys by length first, so "cobro" comes before "ticket" and
    // "tarjeta" before "efectivo_completo", whatever order they were sent in.
    EXPECT_EQ(
        db->scalar("SELECT configuracion::text FROM public.tenants WHERE id = '"s + Tenant + "'"),
        R"({"cobro": {"tarjeta": true, "efectivo_completo": false}, "ticket": {"pie": "Gracias"}})");
    EXPECT_EQ(notice(), u"Formas de pago guardadas"_s);

    // Only the table changes: the manager session still says admin, so a check of the session's
    // role alone would let the next save through.
    db->exec("UPDATE public.tenant_usuarios SET rol = 'cajero' WHERE tenant_id = '"s + Tenant +
             "'");
    const Core::Json other = Core::Json::parse(R"({"cobro":{"credito":false}})");
    EXPECT_FALSE(runTask(Sale::Ui::savePaymentMethodSettings(screen, *backend, manager, other)));
    // A key that was never stored reads as null, expected here as empty text; a save that got
    // through would read "false".
    EXPECT_EQ(
        db->scalar(
            "SELECT configuracion -> 'cobro' ->> 'credito' FROM public.tenants WHERE id = '"s +
            Tenant + "'"),
        "");
}

} // namespace
