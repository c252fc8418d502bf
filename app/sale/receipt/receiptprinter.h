#pragma once

#include "sale/receipt/receiptdocument.h"

#include <QString>

#include <QCoroTask>

#include <exception>

namespace Sale {

// Where receipts go. The program's own shows the system print dialog; tests record what was sent.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;
    // Prints the receipt on a page of its own size as the job `jobName`; yields whether it printed
    // (false when the cashier cancelled) and fails with the reason when it could not print.
    virtual QCoro::Task<bool> print(ReceiptDocument document, QString jobName) = 0;
};

// What the cashier reads when a receipt could not be printed.
QString printFailureText(const std::exception &failure);

// Sends the receipt of sale `saleId` to `printer` as the job "ticket-" + sale id.
QCoro::Task<bool> printReceipt(ReceiptPrinter &printer, ReceiptDocument document, QString saleId);

} // namespace Sale
