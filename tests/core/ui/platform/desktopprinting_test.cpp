// The desktop's printing: PDF pages become pictures of their own size for the printer, and a
// shared PDF is written where the save dialog says, untouched.
#include "core/errors/failures.h"
#include "core/ui/platform/desktopprinting.h"
#include "core/ui/platform/filedialogs.h"

#include "support.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

// Answers every save dialog with `answer` and keeps what it was asked.
class AnsweringDialogs final : public Core::Ui::FileDialogs
{
public:
    std::optional<QString> answer;
    QString suggested;

    QCoro::Task<std::optional<QString>> saveFile(QWidget *, QString, QString suggestedName,
                                                 QString) override
    {
        suggested = suggestedName;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> openFile(QWidget *, QString, QString, StartFolder) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget *, QString, QString) override
    {
        co_return std::nullopt;
    }
};

// `pages` pages of 200 × 100 points, each with a black square of 50 points at its top left.
QByteArray pdfOf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(
        QPageSize(QSizeF(200, 100), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 50, 50), Qt::black);
    }
    painter.end();
    return bytes;
}

TEST(DesktopPrinting, RasterisesEveryPageAtTheAskedResolution)
{
    AnsweringDialogs dialogs;
    Core::Ui::DesktopPrinting printing(dialogs);
    const QList<QImage> pages = printing.rasterise(pdfOf(2), 144);
    ASSERT_EQ(pages.size(), 2);
    for (const QImage &page : pages) {
        EXPECT_EQ(page.size(), QSize(400, 200));
        EXPECT_EQ(qGray(page.pixel(20, 20)), 0);     // inside the square
        EXPECT_GT(qGray(page.pixel(300, 150)), 200); // the white page
        EXPECT_NEAR(page.dotsPerMeterX() / 39.3700787, 144, 0.5);
    }
    for (const QByteArray &unreadable : {QByteArray(), QByteArray("%PDF-1.4 cortado")})
        EXPECT_TRUE(printing.rasterise(unreadable, 144).isEmpty());
    EXPECT_TRUE(printing.capabilities().canRaster);
}

TEST(DesktopPrinting, SharesThePdfWhereTheSaveDialogSays)
{
    QTemporaryDir dir;
    const QByteArray pdf = pdfOf(1);
    const QString path = dir.filePath(u"COT-0042.pdf"_s);
    const QString gone = dir.filePath(u"usb/COT-0042.pdf"_s);
    struct Case
    {
        const char *name;
        std::optional<QString> answer;
        bool shared;
    };
    for (const Case &c : {Case{"saved", path, true}, Case{"cancelled", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        AnsweringDialogs dialogs;
        dialogs.answer = c.answer;
        Core::Ui::DesktopPrinting printing(dialogs);
        EXPECT_EQ(runTask(printing.sharePdf(nullptr, pdf, u"COT-0042.pdf"_s)), c.shared);
        EXPECT_EQ(dialogs.suggested, u"COT-0042.pdf"_s);
        QFile written(path);
        EXPECT_EQ(written.open(QIODevice::ReadOnly), c.shared);
        if (c.shared)
            EXPECT_EQ(written.readAll(), pdf);
    }

    AnsweringDialogs dialogs;
    dialogs.answer = gone; // the folder is not there
    Core::Ui::DesktopPrinting printing(dialogs);
    try {
        runTask(printing.sharePdf(nullptr, pdf, u"COT-0042.pdf"_s));
        ADD_FAILURE() << "no failure";
    } catch (const Core::Failure &failure) {
        EXPECT_EQ(failure.text(), u"no se puede escribir el archivo "_s + gone);
    }
}

} // namespace
