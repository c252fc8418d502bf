#pragma once

#include "core/backend/auth.h"
#include "core/backend/settings.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/app/rootview.h"
#include "core/ui/platform/platformservices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class InactivityLock;
class LocalStore;
class PasswordChangeFlag;
class SingleInstance;
} // namespace Core

namespace Core::Ui {

class AuthEventNotifier;
class RootView;

// What the launch asked for: the operator console ("--admin", or the key "admin" in the launch
// address) and the public booking page of a tenant (the key "reservar").
struct LaunchOptions
{
    bool operatorConsoleRequested = false;
    std::optional<QString> bookingTenantId;
    // The launch address when it is a link of the program's own scheme (a sign-in callback opened
    // from an e-mail or the browser); empty otherwise.
    QString ownLink;
};

// The launch address stands in for the platform's: "--url=<address>" or a link of the program's
// own scheme among the arguments (the desktop opens a link with it as the argument), else
// `environmentUrl` (VENDALIA_LAUNCH_URL). "--admin" counts only exactly so.
LaunchOptions readLaunchOptions(const QStringList &arguments, const QString &environmentUrl);
// What a start hands over when the program is already open on this device's store: the launch
// address ("--url=<address>", from the arguments or else `environmentUrl`) and "--admin". Empty:
// nothing to hand over.
QStringList launchArgumentsToForward(const QStringList &arguments, const QString &environmentUrl);

// The local-store key that keeps "must change the password" for a signed-in user across restarts.
QString pendingPasswordChangeKey(const QString &userId);

// Builds and holds the whole-run objects (store, backend client, flags, lock, AppContext) and runs
// the start-up: theme and locale, store and backend client, the listener of sign-in events, the
// image-cache limit, the first housekeeping timer, then the root view with the account screens.
// One program per store: when another program holds the store, this start hands its launch over
// to it (or says that the program is already open) and ends the program.
class AppRun final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString storePath;
        Backend::BackendSettings settings;
        LaunchOptions launch;
        Core::Clock *clock = nullptr; // the system clock when not given
        std::chrono::milliseconds housekeepingDelay = std::chrono::minutes(2);
        // Builds the public booking page; nothing shows an empty page until it exists.
        std::function<QWidget *(AppContext &, const QString &tenantId)> bookingPage;
        // Fills the whole-run context's tab factories and services once it exists.
        std::function<void(AppContext &)> wireContext;
        // Handed to the program already open on the store (launchArgumentsToForward).
        QStringList forwardArguments;
        // Ends the program with an exit code (the event loop's end when not given).
        std::function<void(int)> end;
        // The native services' registration entries.
        PlatformServices::Entries platform = PlatformServices::desktop();
    };

    explicit AppRun(Options options, QObject *parent = nullptr);
    ~AppRun() override;

    // Runs the start-up and puts the root view into `host` (its layout, or a new one).
    QCoro::Task<> start(QWidget *host);

    bool started() const { return m_context != nullptr; }
    AppContext &context() { return *m_context; }
    AccountsContext &accounts() { return m_accounts; }
    // Registered when start() begins, before anything is put into the host.
    PlatformServices &platform() { return m_platform; }
    RootView *rootView() const { return m_root; }
    Core::LocalStore &store() { return *m_store; }
    Backend::BackendClient &backend() { return *m_backend; }
    const QTimer &housekeepingTimer() const { return m_housekeeping; }

    // The listener of the backend client's sign-in events: a sign-out clears the password flag,
    // disables the lock, purges the kept copies and returns to the first page.
    void handleAuthEvent(const Backend::AuthChange &change);
    // Enables the inactivity lock exactly when a session exists.
    void updateLockEnabled();

    // Local housekeeping's entry; it does nothing until housekeeping exists.
    std::function<void()> runHousekeepingWhenIdle = [] {};

signals:
    // A later start on this store handed over its launch arguments (the window was brought to the
    // front, and an operator-console request noted).
    void launchReceived(const QStringList &arguments);

private:
    void keepPasswordChangeFlag(bool value);
    void takeLaunch(const QStringList &arguments);
    QCoro::Task<> handOver(QWidget *host);
    void showStartFailure(QWidget *host, const QString &text);
    QCoro::Task<> tellRecovery();

    Options m_options;
    PlatformServices m_platform;
    std::unique_ptr<Core::LocalStore> m_store;
    std::unique_ptr<Core::SingleInstance> m_instance;
    QPointer<QWidget> m_host;
    std::unique_ptr<Backend::BackendClient> m_backend;
    std::unique_ptr<Core::PasswordChangeFlag> m_passwordChange;
    std::unique_ptr<Core::InactivityLock> m_lock;
    std::unique_ptr<AppContext> m_context;
    AccountsContext m_accounts;
    AuthEventNotifier *m_authEvents = nullptr;
    QPointer<RootView> m_root;
    QTimer m_housekeeping;
    QString m_lastUserId;
};

} // namespace Core::Ui
