#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class QFileDialog;
class QWidget;

namespace Core::Ui {

// Where a file dialog of the program starts: pictures are looked for in the user's pictures folder,
// what the program writes goes to the documents folder. Never the folder the program was started
// from.
enum class FileFolder { Pictures, Documents };

// The folder a dialog for `folder` opens in: the user's folder of that kind, or the home folder
// when the system has none.
QString startingFolder(FileFolder folder);

struct FileChoice
{
    QString title{};
    QString filter; // "Imágenes (*.jpg *.png)"
    FileFolder folder = FileFolder::Documents;
    QString suggestedName; // for saving: the file name offered
    bool save = false;
};

// The toolkit's file dialog as the program shows it: over the window of `context`, its texts in
// the Spanish of Mexico, wide enough for the names in its lists, opening in the folder of `choice`.
QFileDialog *makeFileDialog(QWidget *context, const FileChoice &choice);

// Opens a dialog of makeFileDialog() (set up further as the caller needs) and deletes it once
// answered: the chosen path, or nothing when cancelled.
QCoro::Task<std::optional<QString>> answerOf(QFileDialog *dialog);

// Lets the user choose a file: its path, or nothing when cancelled.
QCoro::Task<std::optional<QString>> chooseFile(QWidget *context, FileChoice choice);

// The same for a caller that cannot await: waits in a local event loop.
std::optional<QString> chooseFileNow(QWidget *context, const FileChoice &choice);

} // namespace Core::Ui
