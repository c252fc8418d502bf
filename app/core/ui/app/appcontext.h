#pragma once

#include "core/session/businesssession.h"
#include "core/session/hometabs.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <map>

class QWidget;

namespace Backend {
class BackendClient;
}
namespace Sale {
class Cart;
}

namespace Core {
class Clock;
class LocalStore;
class PasswordChangeFlag;
class InactivityLock;
} // namespace Core

namespace Core::Ui {

// What the home shell hands a tab's screen besides the business session.
struct HomeShellActions
{
    // Selects the sale tab ("Vender") and redraws the shell; returns at once.
    std::function<void()> showSaleTab;
    // Refreshes the shell's count of queued sales.
    std::function<void()> refreshPendingSales;
};

// Builds the screen of one home-shell tab. The shell builds it afresh each time the tab is shown.
using TabScreenFactory = std::function<QWidget *(const SharedBusinessSession &session,
                                                 Sale::Cart &cart, HomeShellActions actions)>;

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
    // Tab screens by tab; a missing factory shows the tab's empty state until its screen exists.
    std::map<Core::HomeTabKey, TabScreenFactory> tabScreens;
    // Delivers the offline sale queue (the shell calls it at opening and every 30 seconds, passing
    // itself for the notices and dialogs of the run); empty until the queue exists.
    std::function<QCoro::Task<>(QWidget *shell)> deliverOfflineQueue;
    // How many sales wait in the offline queue; empty until the queue exists (the shell then counts
    // the stored entries itself).
    std::function<int()> pendingOfflineSales = {};
    // After the shell's first frame: asks for the business's payment methods when it never chose
    // them.
    std::function<QCoro::Task<>(QWidget *shell, SharedBusinessSession session)>
        promptPaymentMethods = {};
};

// Opens the business's home shell as a full page above `context`'s page and completes when the
// shell is closed (the user changed business, signed out, or the navigator returned to its first
// page).
QCoro::Task<> openHomeShell(AppContext &app, SharedBusinessSession session, QWidget *context);

} // namespace Core::Ui
