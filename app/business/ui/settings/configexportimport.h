#pragma once

#include "core/session/businesssession.h"

#include <QCoroTask>

class QWidget;

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class LocalStore;
namespace Ui {
class FileDialogs;
}
} // namespace Core

namespace Business::Ui {

class WaitLine;

// What the configuration export and import use of the program.
struct ConfigTransferServices
{
    Backend::BackendClient &backend;
    Core::LocalStore &store;
    Core::Clock &clock;
    Core::Ui::FileDialogs *fileDialogs = nullptr;
};

// "Exportar configuración": the chooser of export and import, then the chosen flow. `waitLine`
// (when given) shows while the export's reads run.
QCoro::Task<> showConfigExportImport(QWidget *context, ConfigTransferServices services,
                                     Core::SharedBusinessSession session,
                                     WaitLine *waitLine = nullptr);

// The export: counted, put on the clipboard, then written where the user chooses.
QCoro::Task<> exportConfiguration(QWidget *context, ConfigTransferServices services,
                                  Core::SharedBusinessSession session,
                                  WaitLine *waitLine = nullptr);

// The import dialog and, when a checked document is imported, back to the first screen.
QCoro::Task<> startConfigImport(QWidget *context, ConfigTransferServices services,
                                Core::SharedBusinessSession session);

} // namespace Business::Ui
