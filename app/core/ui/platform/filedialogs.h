#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core::Ui {

// The system's file open and save dialogs and its folder choice, each window-modal over `context`'s
// window. Each yields the chosen path, or nothing when the user cancelled.
class FileDialogs
{
public:
    // Where an open dialog starts: documents (an export, a file to import) or pictures.
    enum class StartFolder { Documents, Pictures };

    virtual ~FileDialogs() = default;
    // Starts in the documents folder with `suggestedName` filled in.
    virtual QCoro::Task<std::optional<QString>> saveFile(QWidget *context, QString title,
                                                         QString suggestedName, QString filter) = 0;
    virtual QCoro::Task<std::optional<QString>> openFile(QWidget *context, QString title,
                                                         QString filter, StartFolder start) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget *context, QString title,
                                                             QString confirmLabel) = 0;
};

} // namespace Core::Ui
