/*
 * Turns a receipt document into a print job on a zero-margin page of exactly the receipt's size
 * and passes the printing service's answer back as its own.
 */
#include "sale/ui/shifts/systemreceiptprinter.h"

#include "core/ui/platform/printing.h"

#include <QPageLayout>
#include <QPageSize>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

SystemReceiptPrinter::SystemReceiptPrinter(Core::Ui::Printing *printing, QWidget *context)
    : m_printing(printing), m_context(context)
{
}

QCoro::Task<bool> SystemReceiptPrinter::print(ReceiptDocument document, QString jobName)
{
    if (!m_printing)
        co_return false;
    Core::Ui::PrintJob job;
    job.name = jobName;
    job.title = u"Imprimir ticket"_s;
    job.format = QPageLayout(
        QPageSize(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    job.keepFormat = true;
    // Whatever format the printer proposes, the receipt as laid out on the roll.
    job.layout = [pdf = document.pdf](const QPageLayout &) { return pdf; };
    // The QPointer yields null if the widget was destroyed before this call, so the service never
    // gets a dangling pointer from here.
    auto printing = m_printing->layoutAndPrint(m_context.data(), std::move(job));
    co_return co_await printing;
}

} // namespace Sale::Ui
