#pragma once

#include "sale/receipt/receiptprinter.h"

#include <QPointer>
#include <QWidget>

namespace Core::Ui {
class Printing;
}

namespace Sale::Ui {

// Prints receipts through the run's printing service (the system print dialog over `context`), on
// a page the size of the receipt: the dialog picks the printer, the page stays the roll's whatever
// paper the printer proposes. Without a printing service nothing is printed.
class SystemReceiptPrinter final : public Sale::ReceiptPrinter
{
public:
    SystemReceiptPrinter(Core::Ui::Printing *printing, QWidget *context);
    QCoro::Task<bool> print(ReceiptDocument document, QString jobName) override;

private:
    Core::Ui::Printing *m_printing;
    QPointer<QWidget> m_context;
};

} // namespace Sale::Ui
