/*
 * Checks how a cart becomes a sale document, how that document is registered with the backend, and
 * what is kept on the device beside it. The payload test builds documents straight from a cart
 * under a fake clock. The registration tests send a document to a scripted server, then read back
 * the requests it received. The last tests cover the stored map of transfer proofs and the
 * quantities taken from a cart's concept lines.
 */
#include "core/errors/failures.h"
#include "core/store/localstore.h"
#include "sale/cart/cart.h"
#include "sale/checkout/localarticles.h"
#include "sale/checkout/saledocument.h"
#include "sale/checkout/saleregistration.h"

#include "clientfixture.h"
#include "salefixtures.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SaleTest::json;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// Returns the keys in the document's own iteration order. The lists expected below are not
// alphabetical, so they hold only while the JSON type keeps insertion order.
std::vector<std::string> keys(const Core::Json &doc)
{
    std::vector<std::string> out;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        out.push_back(it.key());
    return out;
}

TEST(SalePayload, KeysInOrderWithOptionalOnesOnlyWhenPresent)
{
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    cart.addCartLine(SaleTest::product("p1", 125, 2));
    const Sale::PaymentLine card{Sale::PaymentMethod::Card, 250, std::nullopt, std::nullopt};

    // With no register, customer or sale discount, their keys are left out rather than written as
    // null.
    const Core::Json bare =
        Sale::buildSalePayload(cart, std::nullopt, {card}, u"s1"_s, clock.now());
    EXPECT_EQ(keys(bare), (std::vector<std::string>{"id", "sucursal_id", "origen", "creado_en",
                                                    "lineas", "pagos"}));
    // The id must be a lowercase version 4 UUID without braces, the form QUuid gives only when
    // asked for WithoutBraces.
    EXPECT_TRUE(QRegularExpression(
                    u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                    .match(Core::text(bare, "id"))
                    .hasMatch());
    EXPECT_EQ(bare["creado_en"], "2026-03-02T12:00:00.000Z");
    EXPECT_EQ(bare["origen"], "online");
    // The two empty optionals of the payment leave no keys behind, so just the method and the
    // amount are written.
    EXPECT_EQ(bare["pagos"], json(R"([{"metodo":"tarjeta","monto":250}])"));
    EXPECT_EQ(bare["lineas"].size(), 1u);

    // The same cart now gains a customer and a discount, and a register is passed, so the three
    // optional keys appear, each at its fixed place between the others.
    cart.setCustomer(json(R"({"id":"c9","nombre":"Ana"})"));
    cart.setSaleDiscount(10);
    cart.recomputeCart();
    const Core::Json full = Sale::buildSalePayload(cart, u"r1"_s, {}, u"s1"_s, clock.now());
    EXPECT_EQ(keys(full),
              (std::vector<std::string>{"id", "sucursal_id", "caja_id", "cliente_id", "origen",
                                        "creado_en", "descuento_venta", "lineas", "pagos"}));
    EXPECT_EQ(full["caja_id"], "r1");
    EXPECT_EQ(full["cliente_id"], "c9");
    EXPECT_EQ(full["descuento_venta"], 10);
    // Having no payments still writes an empty array, unlike the optional keys, which disappear.
    EXPECT_EQ(full["pagos"], Core::Json::array());
    // Building twice from one cart gives two ids, so a document that may be sent again has to be
    // kept, not rebuilt.
    EXPECT_NE(full["id"], bare["id"]);
}

// An answered refusal keeps the cart; anything else means the backend was not reached and the sale
// is queued.
TEST(SaleRegistration, AnsweredRefusalsAreToldFromNoAnswer)
{
    // The error type alone does not decide: an AuthError with 401 counts as an answer, while one
    // with 503 counts as the backend being down.
    const Core::BackendError coded(u"P0001"_s, u"No"_s);
    const Core::AuthError signIn(u"Invalid JWT"_s, 401, u"bad_jwt"_s);
    const Core::AuthError authDown(u"down"_s, 503, {}, true);
    const Core::NetworkError network(u"refused"_s);
    const Core::TimeoutError timeout(15s);
    const Core::PlainMessage plain(u"algo"_s);
    const std::runtime_error other("x");
    const std::pair<const std::exception *, bool> cases[] = {
        {&coded, true},    {&signIn, true}, {&authDown, false}, {&network, false},
        {&timeout, false}, {&plain, false}, {&other, false},
    };
    for (const auto &[failure, refused] : cases) {
        SCOPED_TRACE(failure->what());
        EXPECT_EQ(Sale::isAnsweredRefusal(*failure), refused);
    }
}

TEST(SaleRegistration, QuotationIsMarkedAfterTheSaleAndItsFailureIsIgnored)
{
    BackendTests::ClientFixture world;
    world.server.enqueue(ScriptedReply::json(200, R"({"id":"v1"})"));
    // The second reply refuses the marking. By then the sale is registered, so the refusal must
    // not reach the caller.
    world.server.enqueue(ScriptedReply::json(400, R"({"code":"P0001","message":"ya cobrada"})"));
    const Core::Json doc =
        json(R"({"id":"v1","sucursal_id":"s1","lineas":[],"cotizacion_id":"q7"})");
    EXPECT_NO_THROW(runTask(Sale::registerSale(*world.backend, doc)));
    ASSERT_EQ(world.server.requests().size(), 2u);
    EXPECT_EQ(world.server.requests()[0].path, "/rest/v1/rpc/registrar_venta");
    // The whole document travels under p_venta, with cotizacion_id still in it.
    EXPECT_EQ(
        *Core::parseJson(world.server.requests()[0].body),
        json(R"({"p_venta":{"id":"v1","sucursal_id":"s1","lineas":[],"cotizacion_id":"q7"}})"));
    EXPECT_EQ(world.server.requests()[1].path, "/rest/v1/rpc/marcar_cotizacion_cobrada");
    // Here p_venta carries just the sale's id, and p_id the quotation's.
    EXPECT_EQ(*Core::parseJson(world.server.requests()[1].body),
              json(R"({"p_id":"q7","p_venta":"v1"})"));
}

TEST(SaleRegistration, RefusedSaleIsPassedOnAndNoQuotationIsMarked)
{
    BackendTests::ClientFixture world;
    world.server.enqueue(
        ScriptedReply::json(400, R"({"code":"P0001","message":"Sin existencia"})"));
    const Core::Json doc = json(R"({"id":"v1","cotizacion_id":"q7"})");
    EXPECT_THROW(runTask(Sale::registerSale(*world.backend, doc)), Core::BackendError);
    // One request shows that the marking call was not made, although the document names a
    // quotation.
    EXPECT_EQ(world.server.requests().size(), 1u);
}

// The sale's limit runs on the client's clock; at the limit the request is given up, so its
// connection is freed and a late answer cannot register it behind the caller's back.
TEST(SaleRegistration, NoAnswerWithinTheLimitIsATimeOut)
{
    BackendTests::ClientFixture world;
    ScriptedReply stalled = ScriptedReply::json(200, "{}");
    stalled.delay = 1h; // held back for longer than the test
    world.server.enqueue(stalled);
    auto registering = Sale::registerSale(*world.backend, json(R"({"id":"v1"})"), 100ms);
    // The request goes out before runTask is called. Waiting for it to arrive ensures the clock
    // moves while the sale is in flight.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return world.server.requests().size() == 1; }));
    world.clock.advance(100ms);
    EXPECT_THROW(runTask(std::move(registering)), Core::TimeoutError);
    // The connection may close a little after the exception, so both counts are polled.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return world.server.openConnections() == 0 && world.backend->requestsInFlight() == 0;
    }));
    EXPECT_EQ(world.server.answered(), 0);
}

TEST(TransferProofs, AddsToTheStoredMapAndSurvivesADamagedOne)
{
    BackendTests::ClientFixture world;
    runTask(world.store.setText(u"comprobantes_transferencia"_s, u"{\"v0\":\"/p/0.jpg\"}"_s));
    runTask(Sale::rememberTransferProof(world.store, u"v1"_s, u"/p/1.jpg"_s));
    EXPECT_EQ(Sale::loadTransferProofs(world.store), json(R"({"v0":"/p/0.jpg","v1":"/p/1.jpg"})"));

    // Text that does not parse counts as an empty map: v2 is stored alone, and the earlier v0 and
    // v1 are gone.
    runTask(world.store.setText(u"comprobantes_transferencia"_s, u"[roto"_s));
    runTask(Sale::rememberTransferProof(world.store, u"v2"_s, u"/p/2.jpg"_s));
    EXPECT_EQ(Sale::loadTransferProofs(world.store), json(R"({"v2":"/p/2.jpg"})"));
}

TEST(LocalArticles, ConceptLinesInOrderWithTheLaterQuantity)
{
    using SaleTest::product;
    using SaleTest::withKind;
    // art1 appears twice, with 1 and then 4: the result is 4, not the sum 5, and it keeps its
    // first place ahead of art2. p1 is not a concept line, so it is left out.
    const std::vector<Sale::CartLine> lines{
        withKind(product("art1", 10, 1), Sale::LineKind::Concept), product("p1", 5, 3),
        withKind(product("art2", 10, 2), Sale::LineKind::Concept),
        withKind(product("art1", 10, 4), Sale::LineKind::Concept)};
    const Sale::ArticleQuantities expected{{u"art1"_s, 4}, {u"art2"_s, 2}};
    EXPECT_EQ(Sale::localArticleQuantities(lines), expected);
}

} // namespace
