#pragma once

#include "core/ui/platform/printing.h"

namespace Core::Ui {

class FileDialogs;

// Printing through the system's print dialog; a PDF document is handed on by saving it where the
// user says (the save dialog of `files`).
class DesktopPrinting final : public Printing
{
public:
    explicit DesktopPrinting(FileDialogs &files);

    QCoro::Task<bool> layoutAndPrint(QWidget *context, PrintJob job) override;
    QCoro::Task<bool> sharePdf(QWidget *context, QByteArray pdf, QString fileName) override;
    QList<QImage> rasterise(const QByteArray &pdf, qreal dotsPerInch) override;
    PrintCapabilities capabilities() override;

private:
    FileDialogs &m_files;
};

} // namespace Core::Ui
