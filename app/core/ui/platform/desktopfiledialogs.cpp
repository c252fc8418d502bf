/*
 * Turns three kinds of file question into a FileChoice and leaves the showing and waiting to the
 * shared dialog helpers. Saving and opening pass the whole choice to chooseFile; choosing a folder
 * builds its dialog first, because it must be adjusted before it is shown. None of the three is a
 * coroutine: each returns the helper's task to the caller as it stands.
 */
#include "core/ui/platform/desktopfiledialogs.h"

#include "core/ui/kit/dialogs/filedialog.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

FileFolder folderOf(FileDialogs::StartFolder start)
{
    // Any value other than Pictures falls to the documents folder.
    return start == FileDialogs::StartFolder::Pictures ? FileFolder::Pictures
                                                       : FileFolder::Documents;
}

} // namespace

QString DesktopFileDialogs::startFolder(StartFolder start)
{
    return startingFolder(folderOf(start));
}

QCoro::Task<std::optional<QString>>
DesktopFileDialogs::saveFile(QWidget *context, QString title, QString suggestedName, QString filter)
{
    FileChoice choice;
    choice.title = std::move(title);
    choice.filter = std::move(filter);
    choice.folder = FileFolder::Documents;
    choice.suggestedName = std::move(suggestedName);
    choice.save = true;
    return chooseFile(context, std::move(choice));
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::openFile(QWidget *context, QString title,
                                                                 QString filter, StartFolder start)
{
    FileChoice choice;
    choice.title = std::move(title);
    choice.filter = std::move(filter);
    choice.folder = folderOf(start);
    return chooseFile(context, std::move(choice));
}

QCoro::Task<std::optional<QString>>
DesktopFileDialogs::chooseFolder(QWidget *context, QString title, QString confirmLabel)
{
    FileChoice choice;
    choice.title = std::move(title);
    choice.folder = FileFolder::Documents;
    QFileDialog *dialog = makeFileDialog(context, choice);
    // Directory mode makes the dialog answer with a folder instead of a file, and ShowDirsOnly
    // keeps files out of the list. Both are set before answerOf takes over the dialog.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    return answerOf(dialog);
}

} // namespace Core::Ui
