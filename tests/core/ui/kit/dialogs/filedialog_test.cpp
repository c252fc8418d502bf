/*
 * Opens the program's file dialogs over a throwaway home and compares what a user would see in
 * them: folder, wording, locale, suggested name and whether the texts fit. SetUp redirects the
 * home and configuration folders and moves the working folder elsewhere, so a dialog that opens in
 * the wrong place shows up; TearDown puts them back. A timer looks for the open dialog, since one
 * of the calls does not return until it closes, and lookAndCancel records what it shows before
 * rejecting it.
 */
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "shots.h"
#include "uitest.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// A home with its pictures and documents folders, and a working folder elsewhere.
class FileDialogs : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(home.isValid() && elsewhere.isValid());
        QDir(home.path()).mkpath(u"Pictures"_s);
        QDir(home.path()).mkpath(u"Documents"_s);
        QFile kept(home.path() + u"/Documents/Cotizacion-6.pdf"_s);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        // 1536 bytes are 1.5 times 1024, which the size column is expected to show as 1.5 kB.
        kept.write(QByteArray(1536, 'x'));
        // Written out before the time is set: data still in the buffer would reach the file on
        // closing and move its modification time to now.
        kept.flush();
        ASSERT_TRUE(kept.setFileTime(QDateTime(QDate(2027, 1, 5), QTime(14, 30)),
                                     QFileDevice::FileModificationTime));
        oldHome = qgetenv("HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldWorking = QDir::currentPath();
        qputenv("HOME", home.path().toLocal8Bit());
        // The user's own names for folders such as Documents are read from the configuration
        // folder, so the real one must not be seen here.
        qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
        QDir::setCurrent(elsewhere.path());
    }

    void TearDown() override
    {
        QDir::setCurrent(oldWorking);
        qputenv("HOME", oldHome);
        // qgetenv gives an empty array for a variable that was not set, so an empty value is put
        // back by removing the variable.
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        UiTest::TearDown();
    }

    static QFileDialog *openDialog()
    {
        // The list also holds hidden windows, so a dialog counts only while it is visible; null
        // means none is open yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // What a user sees of the open dialog, then it is cancelled.
    struct Seen
    {
        QString folder;
        QString cancel;
        QLocale locale;
        QString fileName;
        QStringList texts; // the dialog's labels
        bool cut = false;  // a title of the detailed list or a place's name does not fit
        QStringList kept;  // the detailed list's line of the file kept in the folder
    };
    // Everything is read before the reject, which closes the dialog and lets the call that opened
    // it go on with no file.
    static Seen lookAndCancel(QFileDialog *dialog)
    {
        Seen seen;
        seen.folder = dialog->directory().absolutePath();
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
                seen.cancel = cancel->text();
        seen.locale = dialog->locale();
        if (!dialog->selectedFiles().isEmpty())
            seen.fileName = QFileInfo(dialog->selectedFiles().constFirst()).fileName();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            seen.texts << label->text();
        // The object names treeView and sidebar are those of Qt's own file dialog; a native one
        // has no such children, and these checks would be skipped.
        if (auto *details = dialog->findChild<QTreeView *>(u"treeView"_s);
            details && dialog->nameFilters().join(u' ').contains(u"pdf"_s)) {
            const QAbstractItemModel *list = details->model();
            // The file model reads the folder in the background, so its rows can appear after the
            // dialog does. The kept PDF is the only file there, hence row 0 below.
            EXPECT_TRUE(waitUntil([&] { return list->rowCount(details->rootIndex()) > 0; }));
            for (int column = 0; column < list->columnCount(details->rootIndex()); ++column)
                seen.kept << list->index(0, column, details->rootIndex()).data().toString();
        }
        if (auto *details = dialog->findChild<QTreeView *>(u"treeView"_s)) {
            const QHeaderView *header = details->header();
            for (int i = 0; i < header->count(); ++i) {
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                // Collected with |= so that a single title wider than its column is enough to mark
                // the dialog as cut.
                seen.cut |= header->sectionSize(i) < header->fontMetrics().horizontalAdvance(title);
            }
        }
        if (auto *places = dialog->findChild<QListView *>(u"sidebar"_s))
            seen.cut |= places->viewport()->width() < places->sizeHintForColumn(0);
        if (!shotsFolder().isEmpty())
            saveShot(*dialog, u"file-dialog-"_s + QFileInfo(seen.folder).fileName().toLower());
        dialog->reject();
        return seen;
    }

    QTemporaryDir home{QDir::tempPath() + u"/ana-XXXXXX"_s};
    QTemporaryDir elsewhere;
    QByteArray oldHome;
    QByteArray oldConfig;
    QString oldWorking;
};

// Every file dialog of the program speaks the Spanish of Mexico and opens where the user keeps
// such files: a picture is looked for among the pictures, a document is saved among the
// documents, and none of them opens in the folder the program was started from.
TEST_F(FileDialogs, OpenInTheUsersFolderOfTheirKindInSpanish)
{
    struct Case
    {
        const char *name;
        std::function<void()> open;
        QString folder;
        QString fileName;
    };
    // Starts with a text, so a call that never stored its result cannot pass for a cancelled
    // dialog.
    std::optional<QString> picked = u"-"_s;
    // Filled only by the cases that return a task; the loop below tells by it which of the two
    // results to check.
    std::optional<QCoro::Task<std::optional<QString>>> running;
    const Case cases[] = {
        {"photo", [&] { running.emplace(Core::Ui::pickPhoto(frame.get())); }, u"Pictures"_s, {}},
        {"saved PDF",
         [&] {
             running.emplace(
                 Core::Ui::chooseFile(frame.get(), {.title = u"Guardar PDF"_s,
                                                    .filter = u"PDF (*.pdf)"_s,
                                                    .folder = Core::Ui::FileFolder::Documents,
                                                    .suggestedName = u"Cotizacion-7.pdf"_s,
                                                    .save = true}));
         },
         u"Documents"_s, u"Cotizacion-7.pdf"_s},
        {"saved picture, waited for in place",
         [&] {
             QTimer::singleShot(0, frame.get(), [] {}); // the dialog is looked at below
             picked =
                 Core::Ui::chooseFileNow(frame.get(), {.filter = u"Imagen PNG (*.png)"_s,
                                                       .folder = Core::Ui::FileFolder::Documents,
                                                       .suggestedName = u"promo.png"_s,
                                                       .save = true});
         },
         u"Documents"_s, u"promo.png"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        bool looked = false;
        // The in-place dialog runs its own loop: it is looked at from inside it.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFileDialog *dialog = openDialog(); dialog && !looked) {
                // Set before looking, not after: lookAndCancel can turn the event loop while it
                // waits for the file list, and the timer would then fire again and look at the
                // same dialog twice.
                looked = true;
                seen = lookAndCancel(dialog);
            }
        });
        // Has to run before the dialog is opened, because chooseFileNow returns only after
        // something has closed its dialog.
        poll.start();
        c.open();
        ASSERT_TRUE(waitUntil([&] { return looked; }));
        poll.stop();
        if (running) {
            EXPECT_FALSE(runTask(std::move(*running)).has_value());
            running.reset();
        } else {
            EXPECT_FALSE(picked.has_value());
        }
        EXPECT_EQ(seen.folder, QDir(home.path()).filePath(c.folder));
        EXPECT_NE(seen.folder, QDir(elsewhere.path()).absolutePath());
        EXPECT_EQ(seen.cancel, u"Cancelar"_s);
        // Without its first letter the word matches both Fichero and fichero, as the filter minds
        // the case.
        EXPECT_TRUE(seen.texts.filter(u"ichero"_s).isEmpty())
            << seen.texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(seen.texts.contains(u"&Nombre de archivo:"_s))
            << seen.texts.join(u" | "_s).toStdString();
        EXPECT_FALSE(seen.cut);
        if (c.fileName.endsWith(u".pdf"_s)) { // the one dialog whose filter shows the kept PDF
            // The four columns are name, size, type and modification time; the type at index 2 is
            // not checked.
            ASSERT_EQ(seen.kept.size(), 4);
            EXPECT_EQ(seen.kept[0], u"Cotizacion-6.pdf"_s);
            EXPECT_EQ(seen.kept[1], u"1.5 kB"_s);
            EXPECT_EQ(seen.kept[3], u"05/01/27 14:30"_s);
        }
        EXPECT_EQ(seen.locale, QLocale(QLocale::Spanish, QLocale::Mexico));
        EXPECT_EQ(seen.fileName, c.fileName);
    }
}

} // namespace
