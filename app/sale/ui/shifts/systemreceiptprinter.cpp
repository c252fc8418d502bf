/*
 * Prints a receipt through a print dialog that is opened without blocking: the page is set up, the
 * coroutine waits for the dialog's finished signal, then the receipt is painted. The result is
 * true only after painting; a cancelled dialog or a painter that cannot start gives false.
 */
#include "sale/ui/shifts/systemreceiptprinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <QCoroSignal>

#include <memory>

namespace Sale::Ui {

SystemReceiptPrinter::SystemReceiptPrinter(QWidget *context) : m_context(context) {}

QCoro::Task<bool> SystemReceiptPrinter::print(ReceiptDocument document, QString jobName)
{
    // Kept in the coroutine's frame, because the dialog holds a plain pointer to it across the
    // wait.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setResolution(72); // one unit is one point, as on the PDF
    printer->setFullPage(true);
    // ExactMatch keeps Qt from replacing the roll's size with a similar standard paper.
    const QPageLayout roll(
        QPageSize(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer->setPageLayout(roll);

    QPointer<QPrintDialog> dialog =
        new QPrintDialog(printer.get(), m_context ? m_context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Imprimir ticket"));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return false;
    // The paper the printer proposed is ignored: the receipt keeps its own page.
    printer->setPageLayout(roll);
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer.get()))
        co_return false;
    paintReceipt(document, painter, printer.get());
    painter.end();
    co_return true;
}

} // namespace Sale::Ui
