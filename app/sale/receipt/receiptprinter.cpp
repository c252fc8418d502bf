/*
 * Sends a receipt to a `ReceiptPrinter` as a named job and words the message for a failed print.
 */
#include "sale/receipt/receiptprinter.h"

#include "core/errors/translate.h"

namespace Sale {

// `printer` is held by reference across the await, so it must outlive the task.
QCoro::Task<bool> printReceipt(ReceiptPrinter &printer, ReceiptDocument document, QString saleId)
{
    auto printing = printer.print(std::move(document), QStringLiteral("ticket-") + saleId);
    co_return co_await printing;
}

QString printFailureText(const std::exception &failure)
{
    return QStringLiteral("No se pudo imprimir el ticket: ") + Core::translateBackendError(failure);
}

} // namespace Sale
