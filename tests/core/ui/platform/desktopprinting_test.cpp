// The desktop's printing: PDF pages become pictures of their own size for the printer, and a
// shared PDF is written where the save dialog says, untouched.
#include "core/errors/failures.h"
#include "core/ui/platform/desktopprinting.h"
#include "core/ui/platform/filedialogs.h"

#include "core/ui/kit/theme/theme.h"

#include "support.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestSupport::runTask;
using TestSupport::waitUntil;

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
        if (c.shared) {
            EXPECT_EQ(written.readAll(), pdf);
        }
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

// What a user reads on the shown page of the print dialog that is not whole or not in Mexico's
// Spanish, one line each.
QStringList faultsOf(QPrintDialog *dialog)
{
    static const QStringList foreign = {u"Pages"_s,        u"Double Sided"_s, u"Off"_s,
                                        u"side binding"_s, u"Specify"_s,      u"ichero"_s,
                                        u"Set de"_s};
    QStringList faults;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(dialog))
            continue;
        QString text = w->toolTip();
        bool cut = false;
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            text += label->text();
            cut = label->width() < label->sizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text += button->text();
            cut = button->width() < button->sizeHint().width();
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            text += group->title();
            cut = group->width() < group->fontMetrics().horizontalAdvance(group->title());
        }
        if (cut)
            faults << u"cut: "_s + text;
        for (const QString &word : foreign)
            if (text.contains(word))
                faults << u"not Spanish: "_s + text;
    }
    return faults;
}

// The print dialog as it opens over the program and with its options shown, page by page: every
// label, button and group title is whole and in Mexico's Spanish (the toolkit's Spanish leaves
// some in English), it fits a 480-pixel screen while its options are closed, and printing to a file
// suggests the user's documents folder, never the folder the program was started from.
TEST(DesktopPrinting, ThePrintDialogIsWholeInMexicanSpanishAndSavesToTheDocuments)
{
    QTemporaryDir home, elsewhere;
    ASSERT_TRUE(QDir(home.path()).mkpath(u"Documents"_s));
    const QByteArray oldHome = qgetenv("HOME");
    const QString oldWorking = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(elsewhere.path());
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(oldWorking);
        qputenv("HOME", oldHome);
    });
    Core::Ui::installTheme();
    QWidget window;
    window.resize(720, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AnsweringDialogs files;
    Core::Ui::DesktopPrinting printing(files);
    Core::Ui::PrintJob job;
    job.name = u"Corte 12"_s;
    job.format = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    auto printed = printing.layoutAndPrint(&window, job);
    QPrintDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPrintDialog *shown : window.findChildren<QPrintDialog *>())
            if (shown->isVisible())
                dialog = shown;
        return dialog != nullptr;
    }));

    EXPECT_LE(dialog->minimumSizeHint().width(), 480);
    EXPECT_TRUE(waitUntil([&] { return faultsOf(dialog).isEmpty(); }))
        << faultsOf(dialog).join(u"\n"_s).toStdString();
    auto *file = dialog->findChild<QLineEdit *>(u"filename"_s);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), home.filePath(u"Documents/Corte 12.pdf"_s));

    QPushButton *options = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text().startsWith(u"&Opciones"_s))
            options = button;
    ASSERT_NE(options, nullptr);
    options->click();
    auto *pages = dialog->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {
        SCOPED_TRACE(pages->tabText(i).toStdString());
        pages->setCurrentIndex(i);
        EXPECT_TRUE(waitUntil([&] { return faultsOf(dialog).isEmpty(); }))
            << faultsOf(dialog).join(u"\n"_s).toStdString();
    }
    dialog->reject();
    EXPECT_FALSE(runTask(std::move(printed)));
}

} // namespace
