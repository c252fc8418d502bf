/*
 * Opens the payment, sale done, rejected sales and payment methods dialogs one after another and
 * saves a PNG of the window with each, first in the light and then in the dark color scheme. The
 * dialogs are called directly with made-up data, so no sale is charged and the same cart serves
 * both passes. Every picture follows the same path: open a dialog, wait for one of its widgets,
 * then save, which also closes it for the next one.
 */
#include "checkoutfixture.h"

#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "sale/ui/checkout/saledonedialog.h"
#include "sale/ui/outbox/rejectedsalesdialog.h"
#include "sale/ui/payment/paymentdialog.h"
#include "sale/ui/payment/paymentmethodsdialog.h"

#include <QDir>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace CheckoutTests;
using TestSupport::runTask;
using TestSupport::spin;
using TestSupport::waitUntil;

namespace {

class CheckoutShots : public CheckoutUiTest
{
protected:
    // Takes the picture and leaves the screen free for the next dialog. The first wait lets the
    // dialog settle before it is grabbed, the second lets the closing finish. A failed write is
    // only an EXPECT, so the dialog is closed even then and the remaining pictures are still
    // taken.
    void save(const QString &name)
    {
        spin(60ms);
        const QString folder = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        QDir().mkpath(folder);
        EXPECT_TRUE(frame->grab().save(folder + u'/' + name + m_suffix + u".png"_s));
        Core::Ui::closeDialog(screen);
        spin(30ms);
    }
    // Parses the payment settings from JSON text and returns once the confirm button is there, so
    // callers can type and click straight away.
    void openPayment(const char *cobro)
    {
        Sale::Ui::showPaymentDialog(screen, *cart,
                                    Sale::PaymentMethodSettings(SaleTest::json(cobro)));
        ASSERT_TRUE(waitFor(u"paymentConfirm"_s));
    }

    // Ends every file name; without it the dark pass would overwrite the pictures of the light
    // one.
    QString m_suffix;
};

// Writes PNGs of the payment dialogs, the done dialog and the rejected sales when
// VENDALIA_SHOTS_DIR is set; otherwise nothing.
TEST_F(CheckoutShots, WhenAskedSavesTheCheckoutLooks)
{
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    QImage proof(300, 420, QImage::Format_RGB32);
    proof.fill(QColor(236, 240, 241));
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&proof).fillRect(30, 40, 240, 60, QColor(0, 150, 136));
    const QString proofPath = dir.filePath(u"comprobante.png"_s);
    ASSERT_TRUE(proof.save(proofPath));
    // Replaces the file dialog, which would wait for a person, with a coroutine that yields the
    // picture's path.
    Core::Ui::setPhotoFileChooser(
        [proofPath](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return proofPath; });
    cart->addCartLine(SaleTest::product("Refresco de cola 600 ml", 18, 3));
    cart->addCartLine(SaleTest::product("Arroz 1 kg", 32, 2));
    cart->addCartLine(SaleTest::product("Pan de caja grande", 52));
    const char *all = R"({"divisas":true,"tipos_cambio":{"USD":17.5,"EUR":19.2}})";

    for (const bool dark : {false, true}) {
        Core::Ui::setColorSchemeOverride(dark);
        m_suffix = dark ? u"-dark"_s : u"-light"_s;

        openPayment(all);
        // The cart adds up to 3 * 18 + 2 * 32 + 52 = 170, so 200 received shows 30 of change.
        driver->type(u"paymentReceived"_s, u"200"_s);
        save(u"payment-cash-change"_s);

        openPayment(all);
        driver->click(u"paymentChip_divisas"_s);
        save(u"payment-foreign-currency"_s);

        openPayment(all);
        driver->click(u"paymentChip_transferencia"_s);
        driver->click(u"paymentAttachProof"_s);
        // The picked picture is attached asynchronously; grabbing before the thumbnail appears
        // would show the dialog without its proof.
        ASSERT_TRUE(waitFor(u"paymentProofThumbnail"_s));
        save(u"payment-transfer-proof"_s);

        openPayment(all);
        driver->click(u"paymentChip_credito"_s);
        save(u"payment-credit-no-customer"_s);

        // The three outcomes of a charge are handed in as values, so neither the server nor the
        // queue has to be brought into each state.
        Sale::Ui::showSaleDoneDialog(screen, Sale::Ui::SaleSaved::Registered, 22);
        ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
        save(u"done-online"_s);
        Sale::Ui::showSaleDoneDialog(screen, Sale::Ui::SaleSaved::Queued, 0);
        ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
        save(u"done-offline"_s);
        Sale::Ui::showSaleDoneDialog(screen, Sale::Ui::SaleSaved::OnlyInMemory, 0);
        ASSERT_TRUE(waitFor(u"saleDoneDialog"_s));
        save(u"done-not-saved"_s);

        Sale::Ui::showRejectedSales(
            screen, *queue,
            {SaleTest::json(
                 R"({"creado_en":"2026-03-01T18:22:05.120Z","error":"La venta menciona un artículo, cliente o caja que no es de este negocio."})"),
             SaleTest::json(
                 R"({"creado_en":"2026-03-02T09:10:44.003Z","error":"La venta no tiene el formato esperado."})")});
        ASSERT_TRUE(waitFor(u"rejectedSalesOk"_s));
        save(u"rejected-sales"_s);

        Sale::Ui::showPaymentMethodsDialog(screen, Sale::PaymentMethodSettings(SaleTest::json(all)),
                                           true);
        ASSERT_TRUE(waitFor(u"paymentMethodsSave"_s));
        save(u"payment-methods-first-run"_s);
    }
    // Both settings are global and outlive the fixture, so they are put back for tests that run
    // later in the same process.
    Core::Ui::setColorSchemeOverride(std::nullopt);
    Core::Ui::setPhotoFileChooser({});
}

} // namespace
