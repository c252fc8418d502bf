#include "checkoutfixture.h"

#include "sale/ui/outbox/rejectedsalesdialog.h"

using namespace Qt::StringLiterals;
using namespace CheckoutTests;
using TestSupport::runTask;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

// A delivery from the shell: how many left the queue, then the refused ones until "Enterado".
TEST_F(CheckoutUiTest, ShellDeliveryTellsAndShowsTheRefused)
{
    runTask(store->setTextList(
        u"outbox:pendientes"_s,
        {uR"({"id":"a","creado_en":"2026-03-01T10:00:00.000Z"})"_s, uR"({"id":"b"})"_s}));
    server.enqueue(
        ScriptedReply::json(400, R"({"code":"23514","message":"Sin existencia suficiente"})"));
    server.enqueue(ScriptedReply::json(200, "{}"));
    auto dialogOpen = std::make_shared<bool>(false);
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));

    EXPECT_EQ(notice(), u"2 venta(s) offline sincronizadas"_s);
    ASSERT_TRUE(waitFor(u"rejectedSalesOk"_s));
    EXPECT_TRUE(*dialogOpen);
    EXPECT_EQ(driver->text(u"rejectedSaleWhen"_s), u"2026-03-01T10:00:00.000Z"_s);
    EXPECT_EQ(driver->text(u"rejectedSaleError"_s), u"Sin existencia suficiente"_s);
    // Another run while the dialog is open does not open a second one.
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    EXPECT_EQ(frame->findChildren<QWidget *>(u"rejectedSalesContent"_s).size(), 1);
    QTest::keyClick(frame->window(), Qt::Key_Escape); // not dismissible
    EXPECT_TRUE(driver->isShown(u"rejectedSalesOk"_s));

    driver->click(u"rejectedSalesOk"_s);
    ASSERT_TRUE(waitUntil([&] { return !*dialogOpen; }));
    EXPECT_TRUE(queue->readRejectedSales().empty());
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    TestSupport::settle();
    EXPECT_FALSE(driver->isShown(u"rejectedSalesOk"_s));
}

// Deliveries go on while the cashier reads the list: a sale refused meanwhile is not in the list
// shown, so "Enterado" leaves it, and the next delivery shows it.
TEST_F(CheckoutUiTest, EnteradoRemovesOnlyTheSalesItShowed)
{
    const auto refused = [](const char *why) {
        return ScriptedReply::json(
            400,
            QStringLiteral(R"({"code":"23514","message":"%1"})").arg(QLatin1String(why)).toUtf8());
    };
    auto dialogOpen = std::make_shared<bool>(false);
    runTask(store->setTextList(u"outbox:pendientes"_s, {uR"({"id":"a"})"_s}));
    server.enqueue(refused("Primera"));
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    ASSERT_TRUE(waitFor(u"rejectedSalesOk"_s));

    runTask(queue->enqueueOfflineSale(Core::Json{{"id", "b"}}));
    server.enqueue(refused("Segunda"));
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    ASSERT_EQ(queue->readRejectedSales().size(), 2u);
    EXPECT_EQ(driver->text(u"rejectedSaleError"_s), u"Primera"_s);

    driver->click(u"rejectedSalesOk"_s);
    ASSERT_TRUE(waitUntil([&] { return !*dialogOpen; }));
    ASSERT_EQ(queue->readRejectedSales().size(), 1u);
    EXPECT_EQ(queue->readRejectedSales()[0]["id"], "b");

    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    ASSERT_TRUE(waitFor(u"rejectedSalesOk"_s));
    EXPECT_EQ(driver->text(u"rejectedSaleError"_s), u"Segunda"_s);
    driver->click(u"rejectedSalesOk"_s);
    ASSERT_TRUE(waitUntil([&] { return queue->readRejectedSales().empty(); }));
}

} // namespace
