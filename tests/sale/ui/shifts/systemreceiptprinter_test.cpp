// A receipt goes to the printing service as the job "ticket-<sale>" on the roll's own page: the
// print dialog's paper never changes it, and whatever format the printer proposes, the answer is
// the receipt as laid out on the roll.
#include "core/ui/platform/printing.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptprinter.h"
#include "sale/ui/shifts/systemreceiptprinter.h"

#include "support.h"

#include <QPageSize>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;

namespace {

class RecordingPrinting final : public Core::Ui::Printing
{
public:
    QList<Core::Ui::PrintJob> jobs;

    QCoro::Task<bool> layoutAndPrint(QWidget *, Core::Ui::PrintJob job) override
    {
        jobs.append(job);
        co_return true;
    }
    QCoro::Task<bool> sharePdf(QWidget *, QByteArray, QString) override { co_return false; }
    QList<QImage> rasterise(const QByteArray &, qreal) override { return {}; }
    Core::Ui::PrintCapabilities capabilities() override { return {}; }
};

TEST(SystemReceiptPrinter, SendsTheRollPageAndTheReceiptBytesWhateverThePrinterProposes)
{
    Json lines = Json::array();
    lines.push_back(Json{{"descripcion", "Agua 1 L"}, {"cantidad", 1}, {"importe", 18.0}});
    const Sale::ReceiptDocument receipt =
        Sale::buildReceiptPdf(std::nullopt, QDateTime(QDate(2026, 3, 9), QTime(14, 5)), u"v-1"_s,
                              Json::parse(R"({"ticket":{"ancho":58}})"), lines,
                              u"Abarrotes Lupita"_s, 2, 18, Json::array());
    ASSERT_TRUE(receipt.pdf.startsWith("%PDF"));

    RecordingPrinting printing;
    Sale::Ui::SystemReceiptPrinter printer(&printing, nullptr);
    EXPECT_TRUE(runTask(Sale::printReceipt(printer, receipt, u"v-1"_s)));
    ASSERT_EQ(printing.jobs.size(), 1);
    const Core::Ui::PrintJob &job = printing.jobs.front();
    EXPECT_EQ(job.name, u"ticket-v-1"_s);
    EXPECT_EQ(job.title, u"Imprimir ticket"_s);
    EXPECT_TRUE(job.keepFormat);
    EXPECT_EQ(job.format.pageSize().size(QPageSize::Point), receipt.pageSize);
    EXPECT_EQ(job.format.margins(), QMarginsF());
    ASSERT_TRUE(job.layout);
    for (const QPageSize::PageSizeId proposed : {QPageSize::A4, QPageSize::Letter})
        EXPECT_EQ(job.layout(QPageLayout(QPageSize(proposed), QPageLayout::Portrait, {})),
                  receipt.pdf);

    // Without a printing service nothing is printed, and nothing fails.
    Sale::Ui::SystemReceiptPrinter nowhere(nullptr, nullptr);
    EXPECT_FALSE(runTask(Sale::printReceipt(nowhere, receipt, u"v-1"_s)));
}

} // namespace
