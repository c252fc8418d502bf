/*
 * Runs the whole checkout against a scripted server, driving the payment and done dialogs as a
 * cashier would. A test first queues the server's replies, then starts the flow through track,
 * which sets a shared flag when the coroutine ends, and then clicks through the dialogs while the
 * event loop runs. What it checks afterwards is what each outcome leaves behind: the request sent,
 * the cart, the offline queue, the filed proof and the counters of the fake host. An answer that
 * registers the sale, one that refuses it and the lack of a usable answer each leave a different
 * state.
 */
#include "checkoutfixture.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "sale/checkout/saledocument.h"
#include "sale/ui/checkout/checkout.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace CheckoutTests;
using TestSupport::runTask;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

// The reply of a backend that accepted the sale. Its total is fixed at 250, the value of the cart
// made in SetUp, also for tests that charge another amount.
ScriptedReply registered()
{
    return ScriptedReply::json(200, R"({"id":"x","total":250,"cambio":0})");
}

class CheckoutFlow : public CheckoutUiTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because it provides the cart. Every test then starts with
        // one line worth 2 * 125 = 250.
        CheckoutUiTest::SetUp();
        cart->addCartLine(SaleTest::product("p1", 125, 2));
    }

    // Without services the flow has no receipt printing, so the done dialog shows no print button.
    // The config text becomes the business session, from which the receipt's ticket settings come.
    Sale::Ui::Checkout checkout(Sale::Ui::CheckoutServices services = {}, const char *config = "{}")
    {
        return Sale::Ui::Checkout(*app, *queue, businessSession(config), std::move(services));
    }

    // Starts the checkout and pays with `method` once the dialog is there.
    std::shared_ptr<bool> startAndPay(const Sale::Ui::Checkout &flow, const QString &method)
    {
        // Shared between the test and the coroutine, because either of them may let go of the flag
        // first.
        auto finished = std::make_shared<bool>(false);
        track(flow, finished);
        EXPECT_TRUE(waitFor(u"paymentConfirm"_s));
        driver->click(u"paymentChip_"_s + method);
        driver->click(u"paymentConfirm"_s);
        return finished;
    }

    // Static and with everything taken by value, so the coroutine's own frame keeps the flow, the
    // host and the flag alive across its suspensions, even after the function that started it has
    // returned.
    static QCoro::Task<> runTracked(Sale::Ui::Checkout flow, std::shared_ptr<FakeHost> host,
                                    std::shared_ptr<bool> finished)
    {
        auto run = flow(std::move(host));
        co_await run;
        *finished = true;
    }
    void track(const Sale::Ui::Checkout &flow, std::shared_ptr<bool> finished)
    {
        // The task is dropped on purpose: a QCoro coroutine starts running at the call and goes on
        // without its task object. The flag is therefore the only way to learn that it ended.
        runTracked(flow, host, std::move(finished));
    }

    // A picture the picker hands over; its kept copy lands in the picture folder.
    void pickerReturnsAPhoto()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(u"proof.png"_s);
        ASSERT_TRUE(image.save(path));
        Core::Ui::setPhotoFileChooser(
            [path](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return path; });
    }
    void TearDown() override
    {
        // The chooser is a global setting, so it is cleared here to keep this test's picture out
        // of the next test.
        Core::Ui::setPhotoFileChooser({});
        CheckoutUiTest::TearDown();
    }

    // Pays by transfer with a proof attached; yields the kept picture's reference.
    QString payByTransferWithProof(const Sale::Ui::Checkout &flow, std::shared_ptr<bool> finished)
    {
        pickerReturnsAPhoto();
        track(flow, std::move(finished));
        EXPECT_TRUE(waitFor(u"paymentConfirm"_s));
        driver->click(u"paymentChip_transferencia"_s);
        driver->click(u"paymentAttachProof"_s);
        EXPECT_TRUE(waitFor(u"paymentProofThumbnail"_s));
        // Has to be read before confirming, because the thumbnail is part of the payment dialog
        // and goes away with it.
        const QString reference =
            driver->find(u"paymentProofThumbnail"_s)->property("reference").toString();
        driver->click(u"paymentConfirm"_s);
        return reference;
    }
};

TEST_F(CheckoutFlow, CardSaleRegistersEmptiesTheCartAndSaysSo)
{
    server.enqueue(registered());
    const Sale::Ui::Checkout flow = checkout();
    std::shared_ptr<bool> finished = startAndPay(flow, u"tarjeta"_s);

    ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
    EXPECT_EQ(driver->text(u"saleDoneTitle"_s), u"Venta registrada"_s);
    // A card pays exactly the amount due, so the dialog says there is no change and the payment
    // sent is the full 250.
    EXPECT_EQ(driver->text(u"saleDoneChange"_s), u"Sin cambio"_s);
    EXPECT_FALSE(driver->isShown(u"saleDonePrint"_s)); // no receipt printing wired
    ASSERT_EQ(salesSent().size(), 1u);
    const Core::Json sent = Core::parseJson(salesSent()[0].body)->at("p_venta");
    EXPECT_EQ(sent["pagos"], SaleTest::json(R"([{"metodo":"tarjeta","monto":250}])"));
    EXPECT_EQ(sent["origen"], "online");
    EXPECT_EQ(sent["caja_id"], "r1");
    // All of this is already done while the done dialog is still open: the cart is emptied and
    // released, and the host has been asked once to refresh the pending count and once to reload
    // the catalog.
    EXPECT_TRUE(cart->cartIsEmpty());
    EXPECT_FALSE(cart->charging());
    EXPECT_EQ(host->pendingRefreshes, 1);
    EXPECT_EQ(host->catalogReloads, 1);
    EXPECT_EQ(queue->countPendingOfflineSales(), 0);

    driver->click(u"saleDoneOk"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    // The focus goes back only after the cashier closes the done dialog.
    EXPECT_EQ(host->focusRequests, 1);
}

struct Unreached
{
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char *name;
    std::function<void(TestSupport::ScriptedServer &)> script;
};

// Whatever keeps the backend from answering, the sale goes into the queue, marked offline, with the
// same id, and the cashier is told it was kept on the device.
TEST_F(CheckoutFlow, UnreachedBackendQueuesTheSale)
{
    const Unreached cases[] = {
        {"server error",
         [](auto &s) { s.enqueue(ScriptedReply::json(503, R"({"message":"down"})")); }},
        {"transient SQL state",
         [](auto &s) {
             // The status alone does not decide: this 400 sends the sale to the queue because of
             // its code, while the 400 with P0001 in the refusal test is final.
             s.enqueue(ScriptedReply::json(400, R"({"code":"PGRST001","message":"no pool"})"));
         }},
        {"no answer",
         [](auto &s) {
             ScriptedReply closed;
             // The connection is closed with no HTTP answer at all, so there is neither a status
             // nor a code to go by.
             closed.closeWithoutReply = true;
             s.enqueue(closed);
         }},
        // Too many sales in a row: the backend asks to wait, it refuses nothing.
        {"slow down",
         [](auto &s) {
             s.enqueue(ScriptedReply::json(
                 400, R"({"code":"PT429","message":"Demasiadas ventas seguidas; se enviarán en )"
                      R"(unos segundos.","hint":"30"})"));
         }},
    };
    for (const Unreached &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. The cart is filled again because the previous case emptied
        // it, and the stored queue is removed so that exactly one pending sale is expected each
        // time.
        cart->clearCart();
        cart->addCartLine(SaleTest::product("p1", 100));
        runTask(store->remove(u"outbox:pendientes"_s));
        c.script(server);
        const Sale::Ui::Checkout flow = checkout();
        // The server keeps the requests of earlier cases, so the new one is counted from here and
        // read from the back of the list.
        const std::size_t before = salesSent().size();
        std::shared_ptr<bool> finished = startAndPay(flow, u"efectivo"_s);

        ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
        EXPECT_EQ(driver->text(u"saleDoneTitle"_s), u"Venta guardada sin conexión"_s);
        const std::vector<Core::Json> pending = Sale::readJsonList(*store, u"outbox:pendientes"_s);
        ASSERT_EQ(pending.size(), 1u);
        ASSERT_EQ(salesSent().size(), before + 1);
        const Core::Json sent = Core::parseJson(salesSent().back().body)->at("p_venta");
        // The queued copy keeps the id of the attempt that got no usable answer, so sending it
        // later names the same sale and not a second one.
        EXPECT_EQ(pending[0]["id"], sent["id"]);
        EXPECT_EQ(pending[0]["origen"], "offline");
        EXPECT_TRUE(cart->cartIsEmpty());
        driver->click(u"saleDoneOk"_s);
        ASSERT_TRUE(waitUntil([&] { return *finished; }));
    }
}

// An answered refusal is final: its reason is shown, the cart stays, nothing is queued and the
// proof taken for the attempt is deleted.
TEST_F(CheckoutFlow, RefusedSaleKeepsTheCartAndDeletesTheProof)
{
    server.enqueue(ScriptedReply::json(
        400, R"({"code":"P0001","message":"La venta no tiene el formato esperado."})"));
    const Sale::Ui::Checkout flow = checkout();
    auto finished = std::make_shared<bool>(false);
    const QString proof = payByTransferWithProof(flow, finished);
    // The refusal may arrive before this line runs, and by then the proof is already deleted.
    // Either the file is still there or the flow has to come to its end.
    ASSERT_TRUE(QFileInfo::exists(proof) || waitUntil([&] { return *finished; }));

    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    // The expected text goes through the same translation as the flow's own, so the test holds the
    // reason and not a particular wording.
    EXPECT_EQ(notice(), Core::translateBackendError(Core::BackendError(
                            u"P0001"_s, u"La venta no tiene el formato esperado."_s)));
    EXPECT_EQ(cart->lineCount(), 1);
    EXPECT_EQ(queue->countPendingOfflineSales(), 0);
    EXPECT_FALSE(QFileInfo::exists(proof));
    EXPECT_FALSE(cart->charging());
    EXPECT_FALSE(driver->isShown(u"saleDoneDialog"_s));
    // Nothing may be filed for a sale that does not exist, so the list of proofs is not even
    // created.
    EXPECT_FALSE(store->contains(u"comprobantes_transferencia"_s));
}

// The proof is filed under the sale's id, for a registered and for a queued sale.
TEST_F(CheckoutFlow, TransferProofIsFiledUnderTheSale)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "registered" : "queued");
        cart->clearCart();
        cart->addCartLine(SaleTest::product("p1", 100));
        // A 502 counts as a backend that was not reached, which takes the second pass through the
        // queue.
        server.enqueue(online ? registered() : ScriptedReply::json(502, "{}"));
        const Sale::Ui::Checkout flow = checkout();
        auto finished = std::make_shared<bool>(false);
        const QString proof = payByTransferWithProof(flow, finished);
        ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
        // The id is made on the device and read here from the request body, so it is known even
        // when the server accepted nothing.
        const QString saleId =
            Core::text(Core::parseJson(salesSent().back().body)->at("p_venta"), "id");
        EXPECT_EQ(Sale::loadTransferProofs(*store).value(saleId.toStdString(), std::string()),
                  proof.toStdString());
        EXPECT_TRUE(QFileInfo::exists(proof));
        EXPECT_EQ(Core::parseJson(salesSent().back().body)->at("p_venta")["pagos"][0]["metodo"],
                  "transferencia");
        driver->click(u"saleDoneOk"_s);
        ASSERT_TRUE(waitUntil([&] { return *finished; }));
    }
}

// A queued sale the device could not write is not reported as kept: the cashier is warned, and the
// sale still waits in memory to go out during this run.
TEST_F(CheckoutFlow, FailedEnqueueWarnsThatTheSaleIsNotSaved)
{
    server.enqueue(ScriptedReply::json(503, "{}"));
    // From here on writes to the store fail, so the sale can be queued in memory but not on disk.
    breakStoreFolder();
    const Sale::Ui::Checkout flow = checkout();
    std::shared_ptr<bool> finished = startAndPay(flow, u"efectivo"_s);

    ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
    EXPECT_EQ(driver->text(u"saleDoneTitle"_s), u"Venta sin guardar en este equipo"_s);
    EXPECT_TRUE(driver->isShown(u"saleDoneWarning"_s));
    // The count includes the sale that exists only in memory.
    EXPECT_EQ(queue->countPendingOfflineSales(), 1);
    EXPECT_TRUE(cart->cartIsEmpty());
    driver->click(u"saleDoneOk"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));

    // Answers every further request, in place of replies queued one by one. The result of 1 shows
    // that the sale in memory was really sent once the backend was back.
    server.setHandler([](const auto &) { return registered(); });
    EXPECT_EQ(runTask(queue->sendOfflineSales()), 1);
}

TEST_F(CheckoutFlow, BackingOutChangesNothing)
{
    const Sale::Ui::Checkout flow = checkout();
    auto finished = std::make_shared<bool>(false);
    track(flow, finished);
    ASSERT_TRUE(waitFor(u"paymentCancel"_s));
    driver->click(u"paymentCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    // Asking for the payment must not touch the network; the sale is sent only after confirming.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(cart->lineCount(), 1);
    EXPECT_FALSE(cart->charging());
}

// "Cobrar" pressed again while a checkout runs starts nothing.
TEST_F(CheckoutFlow, SecondCheckoutWhileOneRunsDoesNothing)
{
    const Sale::Ui::Checkout flow = checkout();
    auto first = std::make_shared<bool>(false);
    track(flow, first);
    ASSERT_TRUE(waitFor(u"paymentConfirm"_s));
    auto second = std::make_shared<bool>(false);
    track(flow, second);
    // Checked without running the event loop: the second flow sees the first one and returns
    // before its first suspension, so its flag is set by the time track is back.
    EXPECT_TRUE(*second);
    // Counts the dialogs in the window, which shows that the second call did not open another one
    // on top.
    EXPECT_EQ(frame->findChildren<QWidget *>(u"paymentDialogContent"_s).size(), 1);
    driver->click(u"paymentCancel"_s);
    // The first flow was not disturbed by the second and still ends normally.
    ASSERT_TRUE(waitUntil([&] { return *first; }));
}

// The screen closes, or sign-out takes the whole shell with its cart, while the backend is being
// asked: the sale is still registered and the cart (when it still exists) cleared; no dialog shows.
TEST_F(CheckoutFlow, SaleFinishesAfterTheScreenOrTheShellWent)
{
    for (const bool shellGone : {false, true}) {
        SCOPED_TRACE(shellGone ? "shell gone" : "screen closed");
        if (!cart)
            cart = std::make_unique<Sale::Cart>(clock);
        cart->clearCart();
        cart->addCartLine(SaleTest::product("p1", 100));
        // A new host for each pass, so its counters start at zero and its screen counts as shown
        // again.
        host = std::make_shared<FakeHost>(cart.get(), screen);
        ScriptedReply slow = registered();
        // Leaves 300 ms in which the request is under way, so the screen or the cart can be taken
        // away in the middle of it.
        slow.delay = 300ms;
        server.enqueue(slow);
        const std::size_t before = salesSent().size();
        const Sale::Ui::Checkout flow = checkout();
        std::shared_ptr<bool> finished = startAndPay(flow, u"efectivo"_s);
        // Waits until the flow has marked the cart as being charged. Hiding the host earlier would
        // test a checkout that had not begun charging.
        ASSERT_TRUE(waitUntil([&] { return cart->charging(); }));
        host->shown = false;
        if (shellGone)
            cart.reset();
        ASSERT_TRUE(waitUntil([&] { return *finished; }));
        EXPECT_EQ(salesSent().size(), before + 1);
        // After the reset there is no cart to look at, so this check belongs to the closed screen
        // only.
        if (!shellGone) {
            EXPECT_TRUE(cart->cartIsEmpty());
        }
        EXPECT_FALSE(driver->isShown(u"saleDoneDialog"_s));
        // The pending count is refreshed even with the screen gone, but the focus is not asked
        // for.
        EXPECT_EQ(host->pendingRefreshes, 1);
        EXPECT_EQ(host->focusRequests, 0);
    }
}

// "Imprimir ticket" hands the kept copy of the sale to the receipt, after the cart was emptied.
TEST_F(CheckoutFlow, ReceiptGetsTheKeptSale)
{
    server.enqueue(registered());
    std::optional<Sale::SaleReceiptData> printed;
    Sale::Ui::CheckoutServices services;
    // Takes the place of real printing and keeps what it was given. It writes to a local variable
    // of the test, which is why the test waits for the flow to end before reading it.
    services.printReceipt = [&printed](QWidget *, Sale::SaleReceiptData receipt) -> QCoro::Task<> {
        printed = std::move(receipt);
        co_return;
    };
    const Sale::Ui::Checkout flow = checkout(services, R"({"ticket":{"pie":"Gracias"}})");
    auto finished = std::make_shared<bool>(false);
    track(flow, finished);
    ASSERT_TRUE(waitFor(u"paymentReceived"_s));
    // No payment method is clicked: cash is the one selected at the start. 300 received for 250
    // leaves 50 of change.
    driver->type(u"paymentReceived"_s, u"300"_s);
    driver->click(u"paymentConfirm"_s);
    ASSERT_TRUE(waitFor(u"saleDonePrint"_s));
    EXPECT_EQ(driver->text(u"saleDoneChange"_s), u"Cambio: $50.00"_s);
    driver->click(u"saleDonePrint"_s);
    // Printing ends the flow as well; the OK button is not needed after it.
    ASSERT_TRUE(waitUntil([&] { return *finished; }));

    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(printed->saleId,
              Core::text(Core::parseJson(salesSent()[0].body)->at("p_venta"), "id"));
    EXPECT_DOUBLE_EQ(printed->total, 250);
    EXPECT_DOUBLE_EQ(printed->change, 50);
    EXPECT_FALSE(printed->offline);
    EXPECT_EQ(printed->lines.size(), 1u);
    // The receipt lists the 300 handed over and not the 250 due; the difference appears only as
    // change.
    EXPECT_EQ(printed->payments, SaleTest::json(R"([{"metodo":"efectivo","monto":300}])"));
    EXPECT_EQ(printed->ticket, std::optional(SaleTest::json(R"({"pie":"Gracias"})")));
    EXPECT_EQ(printed->businessName, u"Abarrotes Lupita"_s);
    // Both come from the fixture's clock, so they can be compared exactly.
    EXPECT_EQ(printed->printedAt, clock.now());
}

// Replacement lines of local articles are handed to the device's equipment list once the sale is
// done; other lines are not.
TEST_F(CheckoutFlow, ChargedLocalArticlesAreLowered)
{
    server.enqueue(registered());
    // Removes the line added by SetUp, so the cart holds just the two lines under test.
    cart->clearCart();
    // The kind is what tells the two lines apart: this one is a concept line carrying the id of a
    // local article, the other an ordinary product.
    Sale::CartLine replacement =
        SaleTest::withKind(SaleTest::product("art1", 40), Sale::LineKind::Concept);
    cart->addCartLine(replacement);
    cart->addCartLine(SaleTest::product("p2", 10));

    std::optional<Sale::ArticleQuantities> charged;
    Sale::Ui::CheckoutServices services;
    services.decrementLocalArticles =
        [&charged](Core::SharedBusinessSession,
                   Sale::ArticleQuantities quantities) -> QCoro::Task<> {
        charged = std::move(quantities);
        co_return;
    };
    const Sale::Ui::Checkout flow = checkout(services);
    std::shared_ptr<bool> finished = startAndPay(flow, u"efectivo"_s);
    ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
    ASSERT_TRUE(charged.has_value());
    // Only art1 with its quantity of 1 is expected; p2 must be absent. The extra parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(*charged, (Sale::ArticleQuantities{{u"art1"_s, 1}}));
    driver->click(u"saleDoneOk"_s);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
}

} // namespace
