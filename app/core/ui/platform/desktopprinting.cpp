#include "core/ui/platform/desktopprinting.h"

#include "core/errors/failures.h"
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/dialogs/systemdialog.h"
#include "core/ui/platform/filedialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// Pages go to the printer as pictures no finer than this: finer adds nothing on paper and costs
// hundreds of megabytes a page.
constexpr qreal kMostDotsPerInch = 300;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Core::Failure(u"no se puede escribir el archivo "_s + path);
}

// Each page of `pdf` as a picture on white paper at `dotsPerInch`; empty when it cannot be read.
QList<QImage> pagesOf(const QByteArray &pdf, qreal dotsPerInch)
{
    QList<QImage> pages;
    QTemporaryFile file;
    if (pdf.isEmpty() || !file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return pages;
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None)
        return pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF points = document.pagePointSize(i);
        const QSize pixels = (points * dotsPerInch / 72.0).toSize();
        const QImage rendered = document.render(i, pixels);
        if (rendered.isNull())
            return {};
        // On white paper: what the page leaves blank is paper, not a hole.
        QImage image(rendered.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter paper(&image);
        paper.drawImage(0, 0, rendered);
        paper.end();
        image.setDotsPerMeterX(qRound(dotsPerInch * 39.3700787));
        image.setDotsPerMeterY(qRound(dotsPerInch * 39.3700787));
        pages << image;
    }
    return pages;
}

// The toolkit's print dialog as the program shows it: printing to a file suggests the user's
// documents folder, never the folder the program was started from, and the printer's name gives
// way when the screen is narrow rather than pushing the dialog past it.
void fitPrintDialog(QPrintDialog *dialog, const QString &documentName)
{
    if (auto *file = dialog->findChild<QLineEdit *>(u"filename"_s)) {
        QString name = documentName.isEmpty() ? u"documento"_s : documentName;
        name.replace(u'/', u'-');
        file->setText(QDir(startingFolder(FileFolder::Documents)).filePath(name + u".pdf"_s));
    }
    if (auto *printers = dialog->findChild<QComboBox *>(u"printers"_s)) {
        printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        printers->setMinimumContentsLength(12);
    }
}

} // namespace

DesktopPrinting::DesktopPrinting(FileDialogs &files) : m_files(files) {}

QCoro::Task<bool> DesktopPrinting::layoutAndPrint(QWidget *context, PrintJob job)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(job.name);
    printer->setFullPage(job.keepFormat);
    printer->setPageLayout(job.format);

    QPointer<QPrintDialog> dialog =
        new QPrintDialog(printer.get(), context ? context->window() : nullptr);
    dialog->setWindowTitle(job.title.isEmpty() ? u"Imprimir"_s : job.title);
    fitPrintDialog(dialog, job.name);
    auto answering = openSystemDialog(dialog);
    const int result = co_await answering;
    delete dialog.data(); // still there unless its window went meanwhile
    if (result != QDialog::Accepted)
        co_return false;
    if (job.keepFormat) {
        // The paper the printer proposed is ignored: the job keeps its own page.
        printer->setPageLayout(job.format);
        printer->setFullPage(true);
    }
    const QByteArray pdf = job.layout ? job.layout(printer->pageLayout()) : QByteArray();
    const QString file = printer->outputFileName();
    if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
        // To a file goes the document's own PDF, untouched.
        writeFile(file, pdf);
        co_return true;
    }
    // Nothing of this object is used after the dialog: the run may have ended meanwhile.
    const QList<QImage> pages =
        pagesOf(pdf, std::min<qreal>(printer->resolution(), kMostDotsPerInch));
    if (pages.isEmpty())
        throw Core::Failure(u"el documento no se pudo preparar para imprimir"_s);
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw Core::Failure(u"la impresora "_s + printer->printerName() + u" no responde"_s);
    const QRectF page = printer->pageLayout().fullRectPixels(printer->resolution());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        const QImage &image = pages.at(i);
        const qreal scale = qreal(printer->resolution()) / image.dotsPerMeterX() * 39.3700787;
        const QSizeF size(image.width() * scale, image.height() * scale);
        painter.drawImage(QRectF(QPointF(0, 0), size.boundedTo(page.size())), image);
    }
    painter.end();
    co_return true;
}

QCoro::Task<bool> DesktopPrinting::sharePdf(QWidget *context, QByteArray pdf, QString fileName)
{
    auto choosing = m_files.saveFile(context, u"Guardar PDF"_s, fileName, u"PDF (*.pdf)"_s);
    const std::optional<QString> path = co_await choosing;
    if (!path)
        co_return false;
    writeFile(*path, pdf);
    co_return true;
}

QList<QImage> DesktopPrinting::rasterise(const QByteArray &pdf, qreal dotsPerInch)
{
    return pagesOf(pdf, dotsPerInch);
}

PrintCapabilities DesktopPrinting::capabilities()
{
    PrintCapabilities can;
    can.canPrint = !QPrinterInfo::availablePrinterNames().isEmpty();
    can.canShare = true;
    can.canRaster = true;
    return can;
}

} // namespace Core::Ui
