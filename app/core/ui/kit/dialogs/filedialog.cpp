#include "core/ui/kit/dialogs/filedialog.h"

#include "core/ui/kit/dialogs/filelisttexts.h"
#include "core/ui/kit/dialogs/systemdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

std::optional<QString> chosenPath(QFileDialog *dialog, int result)
{
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog->selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QString startingFolder(FileFolder folder)
{
    const QString kind = QStandardPaths::writableLocation(folder == FileFolder::Pictures
                                                              ? QStandardPaths::PicturesLocation
                                                              : QStandardPaths::DocumentsLocation);
    if (!kind.isEmpty() && QFileInfo(kind).isDir())
        return kind;
    return QDir::homePath();
}

QFileDialog *makeFileDialog(QWidget *context, const FileChoice &choice)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new QFileDialog(window, choice.title);
    dialog->setOption(QFileDialog::DontUseNativeDialog); // the toolkit's own, in Spanish
    dialog->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    dialog->setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.filter.isEmpty())
        dialog->setNameFilter(choice.filter);
    dialog->setProxyModel(new FileListTexts(dialog));
    dialog->setDirectory(startingFolder(choice.folder));
    if (choice.save && !choice.suggestedName.isEmpty())
        dialog->selectFile(choice.suggestedName);
    // Room for long Spanish labels and file names, within the window it opens over.
    QSize size(860, 540);
    if (QScreen *screen = window ? window->screen() : nullptr)
        size = size.boundedTo(screen->availableSize() - QSize(40, 40));
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
    // The places list is wide enough for its names; in the detailed list the name takes the room
    // left by the size, kind and date columns, each as wide as its title and contents.
    if (auto *splitter = dialog->findChild<QSplitter *>(u"splitter"_s))
        splitter->setSizes({200, dialog->width() - 200});
    if (auto *details = dialog->findChild<QTreeView *>(u"treeView"_s)) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog;
}

QCoro::Task<std::optional<QString>> answerOf(QFileDialog *opened)
{
    QPointer<QFileDialog> dialog = opened;
    auto answering = openSystemDialog(dialog);
    const int result = co_await answering;
    const std::optional<QString> path = chosenPath(dialog, result);
    delete dialog.data();
    co_return path;
}

QCoro::Task<std::optional<QString>> chooseFile(QWidget *context, FileChoice choice)
{
    auto answering = answerOf(makeFileDialog(context, choice));
    co_return co_await answering;
}

std::optional<QString> chooseFileNow(QWidget *context, const FileChoice &choice)
{
    QPointer<QFileDialog> dialog = makeFileDialog(context, choice);
    const int result = dialog->exec();
    const std::optional<QString> path = chosenPath(dialog, result);
    delete dialog.data();
    return path;
}

} // namespace Core::Ui
