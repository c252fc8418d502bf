// The register as the cashier uses it: the sale screen charging through the program's checkout
// against a scripted backend, with the system print dialog, tab changes and the cart actions.
#include "checkoutfixture.h"

#include "../sale/salescreen_fixture.h"

#include "core/errors/failures.h"
#include "core/ui/platform/platformservices.h"
#include "sale/cart/sharedcart.h"
#include "sale/checkout/saleregistration.h"
#include "sale/ui/checkout/checkout.h"
#include "sale/ui/checkout/checkoutsupport.h"
#include "sale/ui/checkout/salereceiptprinting.h"
#include "sale/ui/outbox/rejectedsalesdialog.h"
#include "sale/ui/sale/saletabfactory.h"
#include "sale/ui/shifts/shiftscreen.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace CheckoutTests;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

ScriptedReply registered()
{
    return ScriptedReply::json(200, R"({"id":"x"})");
}

QCoro::Task<std::optional<Core::Json>> answerLater(Core::Ui::Completion<bool> go, Core::Json row)
{
    co_await go;
    co_return row;
}

QCoro::Task<> addOneLine(QPointer<Sale::Cart> cart, QString id)
{
    if (cart)
        cart->addCartLine(SaleTest::product(id.toStdString().c_str(), 10));
    co_return;
}

class Register : public CheckoutUiTest
{
protected:
    void SetUp() override
    {
        CheckoutUiTest::SetUp();
        frame->navigator()->popToFirst(); // the sale screen is the home page here
        platform.registerAll(Core::Ui::PlatformServices::desktop());
        app->platform = &platform;
    }

    // The "Vender" tab as the shell builds it each time it is shown: a new screen with its own
    // checkout over the shell's one cart.
    Sale::SaleScreen *openScreen()
    {
        Sale::SaleScreenServices services = extra;
        if (!reads->catalog)
            reads->catalog = [] { return SaleScreenTests::answerRows(demoRows()); };
        Sale::Ui::CheckoutServices checkoutServices;
        checkoutServices.printReceipt = [this](QWidget *context, Sale::SaleReceiptData receipt) {
            return Sale::Ui::printSaleReceipt(platform.printing(), QPointer<QWidget>(context),
                                              std::move(receipt));
        };
        services.checkout = Sale::Ui::Checkout(*app, *queue, businessSession(), checkoutServices);
        services.photoStore = store.get();
        auto *sale = new Sale::SaleScreen(*cart, reads, businessSession(), std::move(services));
        frame->navigator()->setHome(sale);
        EXPECT_TRUE(waitUntil([sale] { return sale->catalog()->size() > 0; }));
        EXPECT_TRUE(waitUntil([this] { return !driver->isShown(u"catalogLoading"_s); }));
        return sale;
    }
    // The program's own printing, as the run registers it.
    Core::Ui::PlatformServices platform;

    // Another tab shown: the sale screen is gone.
    void leaveTab() { frame->navigator()->setHome(new QWidget); }

    static Sale::SaleCatalogRows demoRows() { return SaleScreenTests::demoRows(); }

    void scanWater()
    {
        driver->type(u"saleSearchField"_s, u"7501055300013"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
    }
    // "Cobrar", then cash received `received`.
    void chargeInCash(const QString &received)
    {
        ASSERT_TRUE(driver->click(u"chargeButton"_s));
        ASSERT_TRUE(waitFor(u"paymentConfirm"_s));
        driver->type(u"paymentReceived"_s, received);
        driver->click(u"paymentConfirm"_s);
    }

    QPrintDialog *printDialog() const
    {
        for (QPrintDialog *dialog : frame->findChildren<QPrintDialog *>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The dialog's own "Imprimir" (Ok) or "Cancelar" button.
    static QPushButton *buttonOf(QWidget *dialog, QDialogButtonBox::StandardButton which)
    {
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QPushButton *button = box ? box->button(which) : nullptr;
        EXPECT_TRUE(button);
        return button;
    }

    static QString poppler(const QString &tool, const QString &pdf)
    {
        QProcess process;
        QStringList arguments{pdf};
        if (tool == u"pdftotext"_s)
            arguments = QStringList{u"-layout"_s, pdf, u"-"_s};
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        return QString::fromUtf8(process.readAllStandardOutput()).simplified();
    }

    std::shared_ptr<SaleTest::FakeSaleReads> reads = std::make_shared<SaleTest::FakeSaleReads>();
    Sale::SaleScreenServices extra;
};

struct PrintCase
{
    const char *name;
    enum class Answer { Print, Cancel, FolderGone } answer;
};

// The receipt goes through the system's print dialog after "Imprimir ticket". Whatever the dialog's
// answer, the flow ends (told when the printing failed) and the next sale can be charged; printed
// to a file, the ticket is a page of the 80 mm roll with the sale on it.
TEST_F(Register, PrintingTheTicketEndsAndTheNextSaleCanBeCharged)
{
    const PrintCase cases[] = {
        {"printed to a file", PrintCase::Answer::Print},
        {"cancelled", PrintCase::Answer::Cancel},
        {"the folder went before writing", PrintCase::Answer::FolderGone},
    };
    for (const PrintCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString pdf = folder + u"/ticket.pdf"_s;
        openScreen();
        scanWater();
        ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
        server.enqueue(registered());
        chargeInCash(u"50"_s);
        ASSERT_TRUE(waitFor(u"saleDonePrint"_s));
        driver->click(u"saleDonePrint"_s);
        ASSERT_TRUE(waitUntil([&] { return printDialog() != nullptr; }));
        QPrintDialog *dialog = printDialog();
        if (c.answer == PrintCase::Answer::Cancel) {
            buttonOf(dialog, QDialogButtonBox::Cancel)->click();
        } else {
            dialog->findChild<QLineEdit *>(u"filename"_s)->setText(pdf);
            buttonOf(dialog, QDialogButtonBox::Ok)->click();
            if (c.answer == PrintCase::Answer::FolderGone)
                QDir(folder).removeRecursively(); // the memory stick was pulled out
        }
        ASSERT_TRUE(waitUntil([&] { return printDialog() == nullptr; }));

        switch (c.answer) {
        case PrintCase::Answer::Print: {
            ASSERT_TRUE(waitUntil([&] { return QFileInfo(pdf).size() > 0; }));
            const QString info = poppler(u"pdfinfo"_s, pdf);
            const QRegularExpressionMatch page =
                QRegularExpression(u"Page size: ([0-9.]+) x"_s).match(info);
            ASSERT_TRUE(page.hasMatch()) << info.toStdString();
            EXPECT_NEAR(page.captured(1).toDouble(), 226.77, 0.01); // the 80 mm roll
            const QString text = poppler(u"pdftotext"_s, pdf);
            for (const QString &part : {u"TOTAL $18.00"_s, u"Efectivo $50.00"_s, u"Cambio $32.00"_s,
                                        u"¡Gracias por su compra!"_s})
                EXPECT_TRUE(text.contains(part))
                    << part.toStdString() << " in " << text.toStdString();
            EXPECT_EQ(notice(), QString());
            break;
        }
        case PrintCase::Answer::Cancel:
            TestSupport::settle();
            EXPECT_FALSE(QFileInfo::exists(pdf));
            EXPECT_EQ(notice(), QString());
            break;
        case PrintCase::Answer::FolderGone:
            ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
            EXPECT_EQ(notice(),
                      u"No se pudo imprimir el ticket: no se puede escribir el archivo "_s + pdf);
            break;
        }

        // The register goes on: the next sale opens its payment.
        scanWater();
        ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
        ASSERT_TRUE(driver->click(u"chargeButton"_s));
        ASSERT_TRUE(waitFor(u"paymentCancel"_s));
        driver->click(u"paymentCancel"_s);
        ASSERT_TRUE(waitUntil([&] { return !driver->isShown(u"paymentCancel"_s); }));
        cart->clearCart();
        frame->notices()->dismiss();
    }
    EXPECT_EQ(salesSent().size(), 3u);
}

// The cart, not the screen, is busy while its sale is sent: leaving the tab and coming back shows
// "Cobrando…" and offers no second charge, and nothing adds to the cart until the sale is stored.
TEST_F(Register, ACartBeingChargedIsChargedOnceAndTakesNothingMore)
{
    extra.openReplacementPicker = [](QWidget *, Core::SharedBusinessSession) {
        return SaleScreenTests::answerCustomer(
            Core::Json{{"id", "art"}, {"nombre", "Foco"}, {"precio", 30}});
    };
    extra.pickQuotationToCharge = [](QWidget *, Core::SharedBusinessSession) {
        return SaleScreenTests::answerCustomer(Core::Json{{"id", "q1"}});
    };
    extra.addQuotationToCart = [](QPointer<Sale::Cart> into, Core::Json) {
        return addOneLine(into, u"cotizado"_s);
    };
    openScreen();
    scanWater();
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    ScriptedReply slow = registered();
    slow.delay = 400ms;
    server.enqueue(slow);
    chargeInCash(u"20"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"chargeButton"_s) == u"Cobrando…"_s; }));
    for (const QString &action :
         {u"replacementButton"_s, u"quotationButton"_s, u"promotionsButton"_s})
        EXPECT_FALSE(driver->find(action)->isEnabled()) << action.toStdString();

    leaveTab();
    openScreen();
    EXPECT_EQ(driver->text(u"chargeButton"_s), u"Cobrando…"_s);
    QWidget *charge = driver->find(u"chargeButton"_s);
    EXPECT_FALSE(charge->isEnabled());
    QTest::mouseClick(charge, Qt::LeftButton); // pressed anyway
    SaleScreenTests::clickTile(*driver, u"Corte de cabello"_s);
    TestSupport::settle();
    EXPECT_FALSE(driver->isShown(u"paymentConfirm"_s));
    EXPECT_EQ(cart->lineCount(), 1);

    // The sale started on the screen that went: it is stored and the cart emptied, without its
    // dialogs.
    ASSERT_TRUE(waitUntil([&] { return !cart->charging(); }));
    EXPECT_TRUE(cart->cartIsEmpty());
    EXPECT_EQ(salesSent().size(), 1u);
    EXPECT_EQ(driver->text(u"chargeButton"_s), u"Cobrar"_s);
}

// The customers module's load of a quotation: a cart being charged takes nothing and says why.
QCoro::Task<> addQuotationUnlessCharging(QPointer<Sale::Cart> cart)
{
    if (cart && cart->charging())
        throw Core::PlainMessage(
            u"Espera a que termine el cobro en curso para agregar la cotización."_s);
    co_return co_await addOneLine(cart, u"cotizado"_s);
}

// A picker answered after a charge of the same cart began (on another screen of it): the cashier
// is told to wait for the charge, and the cart keeps only the sale being charged.
TEST_F(Register, WhatIsPickedWhileTheCartIsChargedIsRefusedAndSaid)
{
    struct Case
    {
        const char *button;
        bool fromList; // chosen in the screen's own list, not an outside picker
        const char *told;
    };
    const Case cases[] = {
        {"replacementButton", false,
         "Espera a que termine el cobro en curso para agregar la reposición."},
        {"promotionsButton", true,
         "Espera a que termine el cobro en curso para aplicar la promoción."},
        {"quotationButton", false,
         "Espera a que termine el cobro en curso para agregar la cotización."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Core::Ui::Completion<bool> picked;
        extra.openReplacementPicker = [picked](QWidget *, Core::SharedBusinessSession) {
            return answerLater(picked,
                               Core::Json{{"id", "art"}, {"nombre", "Foco"}, {"precio", 30}});
        };
        extra.pickQuotationToCharge = [picked](QWidget *, Core::SharedBusinessSession) {
            return answerLater(picked, Core::Json{{"id", "q1"}});
        };
        extra.addQuotationToCart = [](QPointer<Sale::Cart> into, Core::Json) {
            return addQuotationUnlessCharging(into);
        };
        openScreen();
        scanWater();
        ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
        const double total = cart->cartTotal();
        ASSERT_TRUE(driver->click(QString::fromLatin1(c.button)));
        ASSERT_TRUE(cart->startCharging()); // "Cobrar" on another screen of this cart
        if (c.fromList) {
            ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"choice0"_s) != nullptr; }));
            driver->click(u"choice0"_s);
        } else {
            picked.complete(true);
        }
        ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
        EXPECT_EQ(notice(), QString::fromUtf8(c.told));
        EXPECT_EQ(cart->lineCount(), 1);
        EXPECT_EQ(cart->cartTotal(), total);
        EXPECT_FALSE(cart->quotationId());
        cart->finishCharging(false);
        cart->clearCart();
        frame->notices()->dismiss();
    }
}

// "Cotización" is one flow from the choice until the lines are in: pressed again meanwhile, it
// does not load the same quotation a second time.
TEST_F(Register, AQuotationBeingLoadedIsNotLoadedTwice)
{
    Core::Ui::Completion<bool> chosen;
    int loads = 0;
    extra.pickQuotationToCharge = [chosen](QWidget *, Core::SharedBusinessSession) {
        return answerLater(chosen, Core::Json{{"id", "q1"}});
    };
    extra.addQuotationToCart = [&loads](QPointer<Sale::Cart> into, Core::Json) {
        ++loads;
        return addOneLine(into, u"cotizado"_s);
    };
    openScreen();
    ASSERT_TRUE(driver->click(u"quotationButton"_s));
    QWidget *quotation = driver->find(u"quotationButton"_s);
    EXPECT_FALSE(quotation->isEnabled());
    QTest::mouseClick(quotation, Qt::LeftButton);
    chosen.complete(true);
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    TestSupport::settle();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(driver->find(u"quotationButton"_s)->isEnabled());
}

// The gateway hangs (it does not refuse): the register sells from what the device kept, at once,
// with a small sign that the fresh read is still under way.
TEST_F(Register, AStalledBackendLeavesTheKeptCatalogOnScreen)
{
    server.setHandler([](const TestSupport::RecordedRequest &request) {
        if (request.path == "/rest/v1/productos")
            return ScriptedReply::json(200, R"([{"id":"agua","nombre":"Agua 1 L",
                "codigo_barras":"7501055300013","precio":20,"actualizado_en":"2026-03-01T00:00:00Z"}])");
        return ScriptedReply::json(200, "[]");
    });
    TestSupport::runTask(Sale::loadSaleCatalogRows(*backend, *store, clock, u"t1"_s, u"s1"_s));
    server.setHandler([](const TestSupport::RecordedRequest &) {
        ScriptedReply stalled = ScriptedReply::json(200, "[]");
        stalled.delay = 20s;
        return stalled;
    });

    Core::ObjectsByType tabs; // what the shell keeps for the business's tabs
    Sale::Cart &shared = Sale::sharedCart(tabs, clock);
    auto *sale =
        static_cast<Sale::SaleScreen *>(Sale::saleTabFactory(*app)(businessSession(), tabs, {}));
    frame->navigator()->setHome(sale);
    ASSERT_TRUE(waitUntil([&] { return sale->catalog()->size() == 1; }, 2s));
    EXPECT_TRUE(driver->isShown(u"catalogLoading"_s));
    scanWater();
    ASSERT_TRUE(waitUntil([&] { return shared.lineCount() == 1; }, 2s));
    EXPECT_EQ(shared.line(0).itemId, u"agua"_s);
    EXPECT_EQ(notice(), QString());
    leaveTab(); // the hanging reads end with the test
}

// Sales delivered from the queue lowered the stock in the backend: the grid reads it again, as it
// does after an online sale, instead of showing the stock from before.
TEST_F(Register, TheGridReloadsAfterQueuedSalesAreDelivered)
{
    auto support = std::make_shared<Sale::Ui::CheckoutSupport>(*app);
    auto stock = std::make_shared<double>(36);
    reads->catalog = [stock] {
        Sale::SaleCatalogRows rows = demoRows();
        rows.products[1]["inventario"][0]["existencia"] = *stock;
        return SaleScreenTests::answerRows(std::move(rows));
    };
    extra.watchDeliveries = support->deliveryWatch();
    Sale::SaleScreen *sale = openScreen();
    const auto shownStock = [sale] {
        for (qsizetype i = 0; i < sale->catalog()->size(); ++i)
            if (sale->catalog()->at(i).id == u"carne"_s)
                return sale->catalog()->at(i).stock;
        return -1.0;
    };
    EXPECT_EQ(shownStock(), 36);

    TestSupport::runTask(support->queue().enqueueOfflineSale(
        Core::Json{{"id", "v1"}, {"origen", "offline"}, {"lineas", Core::Json::array()}}));
    server.enqueue(registered());
    *stock = 34; // what the delivered sale left in the backend
    auto dialogOpen = std::make_shared<bool>(false);
    TestSupport::runTask(Sale::Ui::flushOfflineSales(frame.get(), support->queue(), dialogOpen));
    EXPECT_EQ(notice(), u"1 venta(s) offline sincronizadas"_s);
    EXPECT_TRUE(waitUntil([&] { return shownStock() == 34; }));
}

// "Reimprimir" in "Caja" goes through the same dialog: a failed print is told, and the next
// reprint opens the dialog again.
TEST_F(Register, AReprintFromTheShiftIsToldWhenItFails)
{
    server.setHandler([](const TestSupport::RecordedRequest &request) {
        if (request.path == "/rest/v1/ventas")
            return ScriptedReply::json(200, R"([{"id":"a1b2c3d4-0000-4000-8000-000000000001",
                "creado_en":"2026-03-02T17:00:00Z","total":18,"cambio":2,"estado":"completada",
                "venta_detalle":[{"descripcion":"Agua 1 L","cantidad":1,"importe":18,
                "precio_unitario":18}],"venta_pagos":[{"metodo":"efectivo","monto":20}]}])");
        return ScriptedReply::json(200, "[]");
    });
    Sale::Ui::ShiftServices services;
    services.printing = &platform.printing();
    frame->navigator()->setHome(new Sale::Ui::ShiftScreen(
        Sale::ShiftBook(app->backend, app->store, app->clock), businessSession(), services));
    ASSERT_TRUE(waitFor(u"reprintButton"_s));
    const QString folder = dir.filePath(u"usb"_s);
    ASSERT_TRUE(QDir().mkpath(folder));

    driver->click(u"reprintButton"_s);
    ASSERT_TRUE(waitUntil([&] { return printDialog() != nullptr; }));
    printDialog()->findChild<QLineEdit *>(u"filename"_s)->setText(folder + u"/ticket.pdf"_s);
    buttonOf(printDialog(), QDialogButtonBox::Ok)->click();
    QDir(folder).removeRecursively(); // the memory stick was pulled out
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"No se pudo imprimir el ticket: no se puede escribir el archivo "_s +
                            folder + u"/ticket.pdf"_s);

    driver->click(u"reprintButton"_s);
    ASSERT_TRUE(waitUntil([&] { return printDialog() != nullptr; }));
    buttonOf(printDialog(), QDialogButtonBox::Cancel)->click();
    ASSERT_TRUE(waitUntil([&] { return printDialog() == nullptr; }));
}

// Every read has an end: with the gateway hanging, the "Caja" screen's reload ends at the client's
// limit with the translated time-out, and the sales it showed stay.
class StalledRegister : public Register
{
protected:
    StalledRegister() { callLimit = 2s; }
};

TEST_F(StalledRegister, TheShiftScreenEndsAtTheLimitAndKeepsItsSales)
{
    server.setHandler([](const TestSupport::RecordedRequest &request) {
        if (request.path == "/rest/v1/ventas")
            return ScriptedReply::json(200, R"([{"id":"v1","creado_en":"2026-03-02T17:00:00Z",
                "total":18,"estado":"completada","venta_detalle":[{"descripcion":"Agua 1 L"}]}])");
        return ScriptedReply::json(200, "[]");
    });
    auto *shift = new Sale::Ui::ShiftScreen(Sale::ShiftBook(app->backend, app->store, app->clock),
                                            businessSession(), {});
    frame->navigator()->setHome(shift);
    ASSERT_TRUE(waitFor(u"saleEntry"_s));

    server.setHandler([](const TestSupport::RecordedRequest &) {
        ScriptedReply stalled = ScriptedReply::json(200, "[]");
        stalled.delay = 1h;
        return stalled;
    });
    const std::size_t asked = server.requests().size();
    shift->loadOpenShift();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() > asked; }));
    EXPECT_TRUE(driver->isShown(u"shiftReading"_s)); // the wait shows at once
    clock.advance(callLimit);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"El servidor tardó demasiado en responder (más de 2 s)."_s);
    EXPECT_TRUE(driver->isShown(u"saleEntry"_s));
    EXPECT_FALSE(driver->isShown(u"shiftReading"_s));
}

// "Cobrar" on a hanging gateway says "Cobrando…" until the sale's limit, then the charge ends.
TEST_F(StalledRegister, ChargingEndsAtTheLimit)
{
    openScreen();
    scanWater();
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    server.setHandler([](const TestSupport::RecordedRequest &) {
        ScriptedReply stalled = ScriptedReply::json(200, "[]");
        stalled.delay = 1h;
        return stalled;
    });
    const std::size_t asked = server.requests().size();
    chargeInCash(u"20"_s);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() > asked; }));
    EXPECT_EQ(driver->text(u"chargeButton"_s), u"Cobrando…"_s);
    clock.advance(Sale::SaleCallLimit); // a sale's own limit
    EXPECT_TRUE(waitUntil([&] { return driver->text(u"chargeButton"_s) == u"Cobrar"_s; }));
}

} // namespace
