/*
 * Drives the payment dialog, the payment-methods dialog and the saving of their settings by
 * operating widgets through their object names. A test starts a dialog as a coroutine and hands it
 * to keep, which stores the answer in a shared Awaited while the test goes on typing and clicking.
 * Reading the answer is valid only once its done flag is set, so tests wait for that flag first.
 * The saving tests queue the server's reply before the request goes out, then compare the request,
 * the session and the notice.
 */
#include "checkoutfixture.h"

#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "sale/ui/payment/paymentdialog.h"
#include "sale/ui/payment/paymentmethodsdialog.h"
#include "sale/ui/payment/paymentsettingssave.h"

#include <QLabel>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace CheckoutTests;
using TestSupport::runTask;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

// The flag is kept apart from the value because T may itself be an optional. For a payment, an
// empty outer optional means that nothing has come back yet, while an outer value holding nullopt
// means that the dialog was cancelled.
template <typename T>
struct Awaited
{
    std::optional<T> value;
    bool done = false;
};

// Both parameters are taken by value so that the coroutine frame owns them: the test may drop the
// returned task and the dialog still has somewhere to write its answer.
template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Awaited<T>> into)
{
    // The value is stored before the flag is raised, so whoever sees done can read it. If the task
    // throws, done stays false and the test's wait runs out.
    into->value = co_await task;
    into->done = true;
}

class PaymentDialogs : public CheckoutUiTest
{
protected:
    void TearDown() override
    {
        // The chooser set by pickerReturnsPhotos captures this fixture, so it is cleared before
        // the fixture goes away; otherwise a later test could call into a destroyed object.
        Core::Ui::setPhotoFileChooser({});
        CheckoutUiTest::TearDown();
    }

    std::shared_ptr<Awaited<std::optional<std::vector<Sale::PaymentLine>>>>
    openPayment(const char *cobro = "{}")
    {
        auto result = std::make_shared<Awaited<std::optional<std::vector<Sale::PaymentLine>>>>();
        keep(Sale::Ui::showPaymentDialog(screen, *cart,
                                         Sale::PaymentMethodSettings(SaleTest::json(cobro))),
             result);
        // EXPECT is used because the ASSERT macros return nothing and cannot stand in a function
        // with a result. A dialog that fails to appear is reported, but the test continues.
        EXPECT_TRUE(waitFor(u"paymentConfirm"_s));
        return result;
    }

    void pickerReturnsPhotos()
    {
        // Each pick writes a real file under a new name, proof1.png and then proof2.png, so tests
        // can tell a replaced proof from the first one and check on disk which was deleted.
        Core::Ui::setPhotoFileChooser([this](QWidget *) -> QCoro::Task<std::optional<QString>> {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::blue);
            const QString path = dir.filePath(u"proof%1.png"_s.arg(++m_picked));
            image.save(path);
            co_return path;
        });
    }
    // The thumbnail is rebuilt while a proof is replaced: nothing is shown for a moment.
    QString proofShown() const
    {
        QWidget *thumbnail = driver->tryFind(u"paymentProofThumbnail"_s);
        return thumbnail ? thumbnail->property("reference").toString() : QString();
    }

    // Counts on through the whole test, so a second payment in the same test does not reuse the
    // name of an earlier proof.
    int m_picked = 0;
};

// The received field holds the total for card, transfer and credit; the texts follow the method.
TEST_F(PaymentDialogs, MethodsShapeTheForm)
{
    cart->addCartLine(SaleTest::product("p1", 250));
    auto result = openPayment(R"({"divisas":true,"tipos_cambio":{"USD":17.5}})");
    EXPECT_EQ(driver->text(u"paymentTitle"_s), u"Cobrar $250.00"_s);
    EXPECT_EQ(driver->text(u"paymentReceived"_s), u"250.00"_s);
    EXPECT_TRUE(driver->find(u"paymentReceived"_s)->hasFocus());
    driver->type(u"paymentReceived"_s, u"200"_s);
    // 250 due less 200 received leaves 50 missing, and a cash payment that falls short cannot be
    // confirmed.
    EXPECT_EQ(driver->text(u"paymentChange"_s), u"Faltan $50.00."_s);
    EXPECT_FALSE(driver->find(u"paymentConfirm"_s)->isEnabled());

    driver->click(u"paymentChip_tarjeta"_s);
    // The 200 typed for cash must not survive the change of method: the field goes back to the
    // full total and is locked.
    EXPECT_EQ(driver->text(u"paymentReceived"_s), u"250.00"_s);
    EXPECT_FALSE(driver->find(u"paymentReceived"_s)->isEnabled());
    EXPECT_TRUE(driver->find(u"paymentConfirm"_s)->isEnabled());

    driver->click(u"paymentChip_divisas"_s);
    EXPECT_EQ(driver->text(u"paymentReceivedLabel"_s), u"Recibido en USD"_s);
    EXPECT_EQ(driver->text(u"paymentRateLabel"_s), u"Tipo de cambio (pesos por 1 USD)"_s);
    // 250 / 17.5 is 14.2857, shown as 14.29. That covers the total, as 14.29 × 17.5 is 250.075,
    // while 14.28 would give only 249.90.
    EXPECT_EQ(driver->text(u"paymentReceived"_s), u"14.29"_s);
    // Without a rate there is no amount to work out, so the field must become empty instead of
    // keeping the old 14.29.
    driver->type(u"paymentRate"_s, u""_s);
    EXPECT_EQ(driver->text(u"paymentReceived"_s), QString());
    EXPECT_EQ(driver->text(u"paymentPesos"_s), u"Escribe el tipo de cambio"_s);

    driver->click(u"paymentChip_credito"_s);
    EXPECT_TRUE(driver->isShown(u"paymentNeedsCustomer"_s));
    EXPECT_FALSE(driver->isShown(u"paymentPickCustomer"_s)); // no picker wired
    EXPECT_FALSE(driver->find(u"paymentConfirm"_s)->isEnabled());
    driver->pressOnFocus(Qt::Key_Return); // Enter does nothing while "Confirmar" is disabled
    EXPECT_FALSE(result->done);
    driver->click(u"paymentCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    // The star unwraps only the outer optional; the nullopt compared here is the dialog's own
    // answer for a cancelled payment.
    EXPECT_EQ(*result->value, std::nullopt);
}

// Choosing another method never makes the dialog shorter, so its buttons stay under the hand; the
// exchange rate's label stands on one line above its field.
TEST_F(PaymentDialogs, TheDialogKeepsItsHeightAcrossMethods)
{
    cart->addCartLine(SaleTest::product("p1", 250));
    auto result = openPayment(R"({"divisas":true,"tipos_cambio":{"USD":17.5}})");
    // Pending layout work has to run before measuring, or the height read would still be that of
    // the previous method.
    const auto panelHeight = [this] {
        TestSupport::settle();
        return driver->find(u"paymentConfirm"_s)->window()->findChild<Core::Ui::DialogLayer *>()
            ->topPanel()->height();
    };
    int tallest = panelHeight();
    // The foreign-currency form comes first, so the methods after it are held to a height that
    // already includes its rate field.
    for (const char *chip : {"divisas", "tarjeta", "transferencia", "credito", "efectivo"}) {
        SCOPED_TRACE(chip);
        driver->click(u"paymentChip_"_s + QString::fromLatin1(chip));
        const int now = panelHeight();
        EXPECT_GE(now, tallest);
        // A failed EXPECT does not stop the loop. Keeping the maximum means that one shrunken form
        // does not lower the bar for the methods after it.
        tallest = std::max(tallest, now);
        if (QByteArrayView(chip) == "divisas") {
            const auto *label = driver->find<QLabel>(u"paymentRateLabel"_s);
            // Less than two line spacings means the text did not wrap, and the width check makes
            // sure that the single line is not cut off either.
            EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
    driver->click(u"paymentCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
}

// A proof replaced, or left behind by paying another way, is deleted; one kept for a transfer
// travels with the payment.
TEST_F(PaymentDialogs, ProofPicturesAreKeptOnlyForATransfer)
{
    cart->addCartLine(SaleTest::product("p1", 90));
    pickerReturnsPhotos();
    auto result = openPayment();
    driver->click(u"paymentChip_transferencia"_s);
    EXPECT_EQ(driver->text(u"paymentAttachProof"_s), u"Adjuntar comprobante (opcional)"_s);
    driver->click(u"paymentAttachProof"_s);
    ASSERT_TRUE(waitFor(u"paymentProofThumbnail"_s));
    const QString first = proofShown();
    EXPECT_EQ(driver->text(u"paymentAttachProof"_s), u"Cambiar comprobante"_s);
    driver->click(u"paymentAttachProof"_s);
    // Both conditions are needed: during the rebuild proofShown returns an empty string, which
    // also differs from the first path and would end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return !proofShown().isEmpty() && proofShown() != first; }));
    const QString second = proofShown();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));

    // The second proof is still attached when the method changes. It is looked for on disk only
    // after the dialog has finished.
    driver->click(u"paymentChip_efectivo"_s);
    driver->click(u"paymentConfirm"_s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    // Checks both optionals before the double dereference below, since a cancelled dialog would
    // leave the inner one empty.
    ASSERT_TRUE(result->value && *result->value);
    EXPECT_EQ((**result->value).at(0).method, Sale::PaymentMethod::Cash);
    EXPECT_FALSE(QFileInfo::exists(second));

    auto transfer = openPayment();
    driver->click(u"paymentChip_transferencia"_s);
    driver->click(u"paymentAttachProof"_s);
    ASSERT_TRUE(waitFor(u"paymentProofThumbnail"_s));
    const QString kept = proofShown();
    driver->pressOnFocus(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return transfer->done; }));
    // The key returned with the payment is the same path that the thumbnail carried, and the file
    // must still exist for whoever receives the payment.
    EXPECT_EQ((**transfer->value).at(0).proofPhotoKey, std::optional(kept));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// With the customers' picker, a credit sale can get its customer from the dialog.
TEST_F(PaymentDialogs, CreditSaleCanPickItsCustomer)
{
    cart->addCartLine(SaleTest::product("p1", 90));
    // The dialog is started here by hand because openPayment passes no customer picker.
    auto result = std::make_shared<Awaited<std::optional<std::vector<Sale::PaymentLine>>>>();
    Sale::Ui::CustomerPicker pick = [](QWidget *) -> QCoro::Task<std::optional<Core::Json>> {
        co_return SaleTest::json(R"({"id":"c1","nombre":"Ana","puntos":0})");
    };
    keep(Sale::Ui::showPaymentDialog(screen, *cart, {}, pick), result);
    ASSERT_TRUE(waitFor(u"paymentChip_credito"_s));
    driver->click(u"paymentChip_credito"_s);
    driver->click(u"paymentPickCustomer"_s);
    // The button becoming enabled is the sign that the picked customer has been taken in; only
    // then are the cart's customer and the hidden warning checked.
    ASSERT_TRUE(waitUntil([&] { return driver->find(u"paymentConfirm"_s)->isEnabled(); }));
    EXPECT_FALSE(driver->isShown(u"paymentNeedsCustomer"_s));
    EXPECT_EQ(Core::text(*cart->customer(), "id"), u"c1"_s);
    driver->click(u"paymentConfirm"_s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ((**result->value).at(0).method, Sale::PaymentMethod::Credit);
}

TEST_F(PaymentDialogs, PaymentMethodsDialogYieldsTheNewSection)
{
    auto result = std::make_shared<Awaited<std::optional<Core::Json>>>();
    // These settings use the keys dolares and tipo_cambio, with a single rate. The dialog shows it
    // as the USD rate, and the saved section below carries it as divisas and tipos_cambio.
    keep(Sale::Ui::showPaymentMethodsDialog(
             screen,
             Sale::PaymentMethodSettings(SaleTest::json(R"({"dolares":true,"tipo_cambio":17})")),
             false),
         result);
    ASSERT_TRUE(waitFor(u"paymentMethodsSave"_s));
    EXPECT_TRUE(driver->isShown(u"paymentMethodsCancel"_s));
    EXPECT_EQ(driver->text(u"paymentMethodRate_USD"_s), u"17.00"_s);
    driver->click(u"paymentMethodSwitch_tarjeta"_s);
    driver->click(u"paymentMethodSwitch_divisas"_s);
    EXPECT_FALSE(driver->isShown(u"paymentMethodRates"_s));
    driver->click(u"paymentMethodsSave"_s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    // The whole section is compared, including the methods that were neither in the input nor
    // touched. The rate 17 is kept although foreign currency was switched off.
    EXPECT_EQ(*result->value,
              SaleTest::json(R"({"efectivo_completo":true,"divisas":false,"tarjeta":false,
        "transferencia":true,"credito":true,"tipos_cambio":{"USD":17}})"));
}

// The first-run question goes to managers of a business that never chose; its answer is written and
// every holder of the session sees it.
TEST_F(PaymentDialogs, FirstRunAsksManagersAndSavesTheAnswer)
{
    // The reply lists one changed row, which is what lets the save count as done; an empty list is
    // treated as a failure in the last test.
    server.enqueue(ScriptedReply::json(200, R"([{"id":"t1"}])"));
    Core::SharedBusinessSession session =
        businessSession(R"({"ticket":{"pie":"Hola"}})", "gerente");
    auto done = std::make_shared<Awaited<bool>>();
    // The wrapper returns a bool because Awaited stores a value and cannot hold void. It captures
    // nothing, since a coroutine lambda's captures die with the lambda object while the coroutine
    // may still be suspended.
    const auto prompt = [](QWidget *shell, Backend::BackendClient &backend,
                           Core::SharedBusinessSession s) -> QCoro::Task<bool> {
        co_await Sale::Ui::promptPaymentMethodsOnFirstRun(shell, backend, std::move(s));
        co_return true;
    };
    keep(prompt(screen, *backend, session), done);
    ASSERT_TRUE(waitFor(u"paymentMethodsSave"_s));
    EXPECT_FALSE(driver->isShown(u"paymentMethodsCancel"_s));
    EXPECT_TRUE(driver->text(u"paymentMethodsIntro"_s).contains(u"Ajustes → Formas de pago"_s));
    driver->click(u"paymentMethodsSave"_s);
    ASSERT_TRUE(waitUntil([&] { return done->done; }));

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "PATCH");
    EXPECT_EQ(server.requests()[0].path, "/rest/v1/tenants");
    EXPECT_EQ(server.requests()[0].queryValue(u"id"_s), u"eq.t1"_s);
    const Core::Json written = Core::parseJson(server.requests()[0].body)->at("configuracion");
    // The ticket section must travel along with the new payment section, because the PATCH sends
    // configuracion as one value and a section left out of it would be lost.
    EXPECT_EQ(written["ticket"], SaleTest::json(R"({"pie":"Hola"})"));
    EXPECT_EQ(written["cobro"]["efectivo_completo"], true);
    EXPECT_EQ(Core::businessConfiguration(*session), written);
    EXPECT_EQ(notice(), u"Formas de pago guardadas"_s);

    // A cashier, or a business that already chose, is not asked.
    for (const auto &[config, role] :
         {std::pair{"{}", "cajero"}, std::pair{R"({"cobro":{"tarjeta":false}})", "admin"}}) {
        auto skipped = std::make_shared<Awaited<bool>>();
        keep(prompt(screen, *backend, businessSession(config, role)), skipped);
        // There is no wait here on purpose: a QCoro task starts running at once, so a prompt that
        // asks nothing has finished before keep returns.
        EXPECT_TRUE(skipped->done);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

// A write that row security quietly kept from the row is no save.
TEST_F(PaymentDialogs, SaveThatChangedNoRowIsAFailure)
{
    server.enqueue(ScriptedReply::json(200, "[]"));
    Core::SharedBusinessSession session = businessSession("{}");
    const bool saved = runTask(Sale::Ui::savePaymentMethodSettings(
        screen, *backend, session, SaleTest::json(R"({"cobro":{"tarjeta":false}})")));
    EXPECT_FALSE(saved);
    // The session must keep its old configuration, or the register would work with settings that
    // the server does not have.
    EXPECT_EQ(Core::businessConfiguration(*session), Core::Json::object());
    EXPECT_NE(notice(), u"Formas de pago guardadas"_s);
}

} // namespace
