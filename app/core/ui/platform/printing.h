#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

namespace Core::Ui {

// What printing can do on this device.
struct PrintCapabilities
{
    bool canPrint = false;  // a printer is installed (printing to a PDF file always works)
    bool canShare = false;  // a PDF document can be handed on (saved where the user says)
    bool canRaster = false; // PDF pages can be turned into pictures
};

// One print job: its name, the page format suggested to the printer, and the document's PDF
// bytes for whatever page format the printer proposes.
struct PrintJob
{
    QString name;
    QString title; // the print dialog's

    QPageLayout format;
    // False: the printer's page goes by what the user picks in the print dialog; true: the job's
    // own format is kept whatever paper the printer proposes (a receipt roll).
    bool keepFormat = false;
    std::function<QByteArray(const QPageLayout &proposed)> layout;
};

// Printing and handing on PDF documents (receipts, quotations, reports).
class Printing
{
public:
    virtual ~Printing() = default;
    // Shows the system's print dialog over `context`'s window and prints the job's document;
    // yields whether it printed (false when the user cancelled) and fails with the reason when it
    // could not print.
    virtual QCoro::Task<bool> layoutAndPrint(QWidget *context, PrintJob job) = 0;
    // Hands the PDF document on under `fileName`; yields whether it went (false when the user
    // cancelled) and fails with the reason when it could not be written.
    virtual QCoro::Task<bool> sharePdf(QWidget *context, QByteArray pdf, QString fileName) = 0;
    // Each page of `pdf` as a picture at `dotsPerInch`; empty when it cannot be read.
    virtual QList<QImage> rasterise(const QByteArray &pdf, qreal dotsPerInch) = 0;
    virtual PrintCapabilities capabilities() = 0;
};

} // namespace Core::Ui
