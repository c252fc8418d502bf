// A whole sale through the program's own wiring: the demo store's "Vender" tab, a scanned product,
// "Cobrar", cash, and what PostgreSQL holds afterwards.
#include "wholesalefixture.h"

#include "core/ui/shell/homeshell.h"

#include <QLineEdit>

using namespace E2E;
using namespace Qt::StringLiterals;
using namespace std::string_literals;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

constexpr char WaterId[] = "d0000000-0000-4000-8000-000000000102"; // $12, 36 in stock
const QString WaterCode = u"7500000000028"_s;

class WholeSale : public WholeSaleApp
{
protected:
    // A scanner's burst of keystrokes and its Enter in the scan field; the product lands on the
    // ticket.
    void scan(const QString &code)
    {
        auto *field = qobject_cast<QLineEdit *>(driver->find(u"saleSearchField"_s));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return driver->tryFind(u"lineTitle0"_s) != nullptr; }));
        EXPECT_EQ(driver->text(u"lineTitle0"_s), u"Agua natural 1 L"_s);
    }

    // "Cobrar", the exact cash confirmed; yields the done dialog's title.
    QString chargeCash(const QString &received)
    {
        driver->click(u"chargeButton"_s);
        EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"paymentConfirm"_s); }));
        driver->type(u"paymentReceived"_s, received);
        driver->click(u"paymentConfirm"_s);
        EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"saleDoneDialog"_s); }, 20s));
        const QString title = driver->text(u"saleDoneTitle"_s);
        driver->click(u"saleDoneOk"_s);
        EXPECT_TRUE(waitUntil([&] { return !driver->isShown(u"saleDoneDialog"_s); }));
        // A stored sale reloads the register's catalog: that read ends before the test goes on,
        // so no read is left waiting on the device's store when the program closes.
        EXPECT_TRUE(waitUntil([&] { return !driver->isShown(u"catalogLoading"_s); }, 20s));
        return title;
    }

    std::string tenantSales() const
    {
        return db->scalar("SELECT count(*) FROM public.ventas WHERE tenant_id = '"s + kDemoTenant +
                          "'");
    }
    std::string waterStock() const
    {
        return db->scalar("SELECT existencia FROM public.inventario WHERE producto_id = '"s +
                          WaterId + "'");
    }
    // The one sale of the demo business: its line and its payment.
    void expectOneWaterSale(const std::string &origin)
    {
        ASSERT_EQ(tenantSales(), "1");
        const std::string id =
            db->scalar("SELECT id FROM public.ventas WHERE tenant_id = '"s + kDemoTenant + "'");
        EXPECT_EQ(
            db->scalar("SELECT total || ' ' || origen FROM public.ventas WHERE id = '" + id + "'"),
            "12 " + origin);
        EXPECT_EQ(
            db->scalar("SELECT count(*) || ' ' || min(producto_id::text) || ' ' || min(cantidad) "
                       "FROM public.venta_detalle WHERE venta_id = '" +
                       id + "'"),
            "1 "s + WaterId + " 1");
        EXPECT_EQ(
            db->scalar("SELECT string_agg(metodo || ' ' || monto, ',') FROM public.venta_pagos "
                       "WHERE venta_id = '" +
                       id + "'"),
            "efectivo 12");
        EXPECT_EQ(waterStock(), "35");
    }
};

TEST_F(WholeSale, ScannedProductPaidInCashIsStoredOnce)
{
    ASSERT_NO_FATAL_FAILURE(openDemoStore());
    ASSERT_EQ(waterStock(), "36");
    ASSERT_NO_FATAL_FAILURE(scan(WaterCode));
    EXPECT_EQ(chargeCash(u"12"_s), u"Venta registrada"_s);
    expectOneWaterSale("online");
    EXPECT_FALSE(driver->tryFind(u"lineTitle0"_s)); // the ticket starts afresh
}

// The stand-in goes away before "Cobrar": the sale is kept on the device; once it is back, the home
// shell's delivery stores it exactly once.
TEST_F(WholeSale, SaleChargedOfflineIsDeliveredOnceByTheShell)
{
    ASSERT_NO_FATAL_FAILURE(openDemoStore());
    ASSERT_NO_FATAL_FAILURE(scan(WaterCode));
    server->stop();
    EXPECT_EQ(chargeCash(u"12"_s), u"Venta guardada sin conexión"_s);
    auto *shell = host->findChild<Core::Ui::HomeShell *>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->pendingCount(), 1);

    server->start(); // on the same port
    gateway = &server->gateway();
    runTask(shell->deliverOfflineQueue(), 20s);
    expectOneWaterSale("offline");
    EXPECT_EQ(shell->pendingCount(), 0);
    EXPECT_TRUE(waitForNotice(u"1 venta(s) offline sincronizadas"_s));

    runTask(shell->deliverOfflineQueue(), 20s); // nothing left to send twice
    EXPECT_EQ(tenantSales(), "1");
}

} // namespace
