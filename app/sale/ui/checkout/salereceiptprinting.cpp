/*
 * Builds a PDF receipt from a finished sale and sends it to the system printer, finishing when the
 * print does.
 */
#include "sale/ui/checkout/salereceiptprinting.h"

#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptprinter.h"
#include "sale/ui/shifts/systemreceiptprinter.h"

namespace Sale::Ui {

QCoro::Task<> printSaleReceipt(Core::Ui::Printing &printing, QPointer<QWidget> context,
                               SaleReceiptData r)
{
    ReceiptDocument document =
        buildReceiptPdf(r.customerName, r.printedAt, r.saleId, r.ticket, r.lines, r.businessName,
                        r.change, r.total, r.payments, r.offline, r.saleDiscount);
    // This local lives in the coroutine frame, so the printer outlasts the awaited print that uses
    // it.
    SystemReceiptPrinter printer(&printing, context.data());
    auto printed = printReceipt(printer, std::move(document), r.saleId);
    co_await printed; // a cancelled dialog is no news; a failure goes to the caller
}

} // namespace Sale::Ui
