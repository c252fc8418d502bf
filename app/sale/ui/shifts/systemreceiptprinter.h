#pragma once

#include "sale/receipt/receiptprinter.h"

#include <QPointer>
#include <QWidget>

namespace Sale::Ui {

// Prints receipts through the system print dialog, on a page the size of the receipt: the dialog
// picks the printer, the page stays the roll's whatever paper the printer proposes.
class SystemReceiptPrinter final : public Sale::ReceiptPrinter
{
public:
    explicit SystemReceiptPrinter(QWidget *context);
    QCoro::Task<bool> print(ReceiptDocument document, QString jobName) override;

private:
    QPointer<QWidget> m_context;
};

} // namespace Sale::Ui
