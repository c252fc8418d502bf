#pragma once

#include "core/ui/platform/filedialogs.h"

namespace Core::Ui {

// The toolkit's own file dialogs (in Spanish, whatever the desktop), opened without a nested event
// loop: the awaiting flow goes on when the dialog closes or its window goes.
class DesktopFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> saveFile(QWidget *context, QString title,
                                                 QString suggestedName, QString filter) override;
    QCoro::Task<std::optional<QString>> openFile(QWidget *context, QString title, QString filter,
                                                 StartFolder start) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget *context, QString title,
                                                     QString confirmLabel) override;

    // The folder a dialog starts in: the user's documents or pictures folder, else the home folder.
    static QString startFolder(StartFolder start);
};

} // namespace Core::Ui
