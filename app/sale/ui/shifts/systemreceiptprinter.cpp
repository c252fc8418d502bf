#include "sale/ui/shifts/systemreceiptprinter.h"

#include "core/errors/failures.h"
#include "core/ui/kit/dialogs/systemdialog.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

SystemReceiptPrinter::SystemReceiptPrinter(QWidget *context) : m_context(context) {}

QCoro::Task<bool> SystemReceiptPrinter::print(ReceiptDocument document, QString jobName)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setResolution(72); // one unit is one point, as on the PDF
    printer->setFullPage(true);
    const QPageLayout roll(
        QPageSize(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer->setPageLayout(roll);

    QPointer<QPrintDialog> dialog =
        new QPrintDialog(printer.get(), m_context ? m_context->window() : nullptr);
    dialog->setWindowTitle(u"Imprimir ticket"_s);
    auto answering = Core::Ui::openSystemDialog(dialog);
    const int result = co_await answering;
    delete dialog.data(); // still there unless its window went meanwhile
    if (result != QDialog::Accepted)
        co_return false;
    const QString file = printer->outputFileName();
    if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
        // To a file goes the receipt's own PDF: a printer's PDF rounds the page to whole points,
        // which is not the roll.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(document.pdf) != document.pdf.size() ||
            !out.flush())
            throw Core::Failure(u"no se puede escribir el archivo "_s + file);
        co_return true;
    }
    // The paper the printer proposed is ignored: the receipt keeps its own page.
    printer->setPageLayout(roll);
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw Core::Failure(u"la impresora "_s + printer->printerName() + u" no responde"_s);
    paintReceipt(document, painter, printer.get());
    painter.end();
    co_return true;
}

} // namespace Sale::Ui
