#pragma once

#include "core/session/businesssession.h"
#include "core/session/objectsbytype.h"
#include "core/ui/app/hometabregistry.h"

#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class LocalStore;
class PasswordChangeFlag;
class InactivityLock;
} // namespace Core

namespace Core::Ui {

class PlatformServices;

// The whole-run objects of the program, built once at start-up and passed down (never behind an
// instance() accessor). Reset at sign-out where their owners say so.
struct AppContext
{
    Core::Clock &clock;
    Core::LocalStore &store;
    Backend::BackendClient &backend;
    Core::PasswordChangeFlag &passwordChange;
    Core::InactivityLock &inactivityLock;
    // Set from "--admin" or the launch address's "admin" key; the businesses screen clears it once
    // used.
    bool operatorConsoleRequested = false;
    // The home shell's tabs, each registered by its module.
    HomeTabRegistry tabs;
    // The services the modules lend each other, by type: the module that uses them declares a
    // struct of them, the modules that lend fill its members when they register, and the user
    // reads the struct when it builds its screens.
    Core::ObjectsByType lent = {};
    // The run's native services (file dialogs, printing, opening addresses…), registered before
    // the context exists; null only in tests that build a context without a run.
    PlatformServices *platform = nullptr;
};

// Opens the business's home shell as a full page above `context`'s page and completes when the
// shell is closed (the user changed business, signed out, or the navigator returned to its first
// page).
QCoro::Task<> openHomeShell(AppContext &app, SharedBusinessSession session, QWidget *context);

} // namespace Core::Ui
