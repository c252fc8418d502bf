/*
 * Runs flushOfflineSales against a scripted server and follows a refused sale from the stored
 * queue, through the dialog, and out of storage. The replies are taken in order, so the first
 * queued sale is refused and the second accepted. The shared dialogOpen flag links the runs: it
 * stays true until the dialog is accepted, and a run that finds it true opens nothing.
 */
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
    // With the rejected list emptied by the button, a further run has nothing to show; the pause
    // gives a wrongly opened dialog time to appear.
    runTask(Sale::Ui::flushOfflineSales(screen, *queue, dialogOpen));
    TestSupport::spin(50ms);
    EXPECT_FALSE(driver->isShown(u"rejectedSalesOk"_s));
}

} // namespace
