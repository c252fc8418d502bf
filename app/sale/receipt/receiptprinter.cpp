/*
 * Names the print job after the sale and awaits the printer, which must outlive the task.
 */
#include "sale/receipt/receiptprinter.h"

namespace Sale {

QCoro::Task<bool> printReceipt(ReceiptPrinter &printer, ReceiptDocument document, QString saleId)
{
    auto printing = printer.print(std::move(document), QStringLiteral("ticket-") + saleId);
    co_return co_await printing;
}

} // namespace Sale
