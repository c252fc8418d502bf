#include "core/ui/run/apprun.h"

#include "core/housekeeping/localhousekeeping.h"
#include "core/ui/update/updatebanner.h"

#include "core/backend/backend.h"
#include "core/backend/signinlink.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/instance/singleinstance.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/signinscreen.h"
#include "core/ui/app/rootview.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/platform/deeplinks.h"
#include "core/ui/run/accountscreenservices.h"

#if __has_include("core/ui/lockscreen.h")
#include "core/ui/lock/lockscreenhost.h"
#else
namespace Core::Ui {
void installInactivityLock(AppContext &app, MainFrame *frame);
}
#endif

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPixmapCache>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Core::Ui {

LaunchOptions readLaunchOptions(const QStringList &arguments, const QString &environmentUrl)
{
    LaunchOptions launch;
    QString address = environmentUrl;
    for (const QString &argument : arguments) {
        if (argument == u"--admin")
            launch.operatorConsoleRequested = true;
        else if (argument.startsWith(u"--url="))
            address = argument.mid(6);
        else if (Backend::SignInLink::isOwnLink(argument))
            address = argument;
    }
    if (Backend::SignInLink::isOwnLink(address))
        launch.ownLink = address;
    const QUrlQuery query(QUrl(address).query());
    if (query.hasQueryItem(u"admin"_s))
        launch.operatorConsoleRequested = true;
    if (query.hasQueryItem(u"reservar"_s)) {
        const QString tenant = query.queryItemValue(u"reservar"_s, QUrl::FullyDecoded).trimmed();
        if (!tenant.isEmpty()) // an empty value names no booking page
            launch.bookingTenantId = tenant;
    }
    return launch;
}

QStringList launchArgumentsToForward(const QStringList &arguments, const QString &environmentUrl)
{
    QStringList forwarded;
    QString address = environmentUrl;
    for (const QString &argument : arguments) {
        if (argument == u"--admin")
            forwarded << argument;
        else if (argument.startsWith(u"--url="))
            address = argument.mid(6);
        else if (Backend::SignInLink::isOwnLink(argument))
            address = argument;
    }
    if (!address.isEmpty())
        forwarded.prepend(u"--url="_s + address);
    return forwarded;
}

QString pendingPasswordChangeKey(const QString &userId)
{
    return u"cambio_contrasena:"_s + userId;
}

namespace {

// The offline sale queue's key: what a damaged store gave back is told by the sales it holds.
constexpr auto kPendingSalesKey = "outbox:pendientes";

QString recoveryText(qsizetype pendingSales)
{
    const QString damaged = u"Los datos de este equipo estaban dañados y se recuperó lo que aún se "
                            u"podía leer"_s;
    if (pendingSales == 0)
        return damaged + u'.';
    if (pendingSales == 1)
        return damaged + u", con 1 venta por enviar."_s;
    return damaged + u", con %1 ventas por enviar."_s.arg(pendingSales);
}

// Started and not waited for: the value is in memory at once, on disk shortly after.
QCoro::Task<> keepFlagInStore(Core::LocalStore &store, QString key, bool keep)
{
    try {
        if (keep)
            co_await store.setInteger(key, 1);
        else if (store.contains(key))
            co_await store.remove(key);
    } catch (const std::exception &error) {
        qWarning("password change flag: %s", error.what());
    }
}

} // namespace

AppRun::AppRun(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = &Core::systemClock();
    if (!m_options.end) {
        m_options.end = [](int code) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                Qt::QueuedConnection);
        };
    }
    m_housekeeping.setSingleShot(true);
    connect(&m_housekeeping, &QTimer::timeout, this, [this] {
        if (runHousekeepingWhenIdle)
            runHousekeepingWhenIdle();
    });
}

AppRun::~AppRun()
{
    // The screens go before the objects they refer to. Then the store ends its work while the
    // backend and the services still exist: a task resumed by its last write (a catalog load that
    // kept its copy) goes on to use them.
    delete m_root.data();
    if (m_store)
        m_store->close();
}

QCoro::Task<> AppRun::start(QWidget *host)
{
    QPointer<AppRun> self(this);
    QPointer<QWidget> hostGuard(host);
    installTheme(); // style, es_MX and the toolkit's Spanish texts
    // The native services exist before any view is put into the host and before its first frame.
    m_platform.registerAll(m_options.platform);

    m_host = host;
    m_store = std::make_unique<Core::LocalStore>(m_options.storePath,
                                                 Core::LocalStore::Seams{nullptr, m_options.clock});
    bool inUse = false;
    bool opened = false;
    try {
        auto loading = m_store->load();
        co_await loading;
        opened = true;
    } catch (const Core::StoreInUseError &) {
        inUse = true;
    } catch (const std::exception &error) {
        qCritical("start-up: the local data could not be opened: %s", error.what());
    }
    if (!self)
        co_return;
    if (inUse) {
        co_await handOver(host);
        co_return;
    }
    const QString cannotOpen =
        u"No se pudieron abrir los datos de este equipo: revisa los permisos de la carpeta %1 o "
        u"pide ayuda."_s.arg(QDir::toNativeSeparators(m_store->folder()));
    if (!opened) {
        showStartFailure(hostGuard, cannotOpen);
        co_return;
    }
    m_instance = std::make_unique<Core::SingleInstance>(m_options.storePath);
    connect(m_instance.get(), &Core::SingleInstance::argumentsReceived, this,
            [this](const QStringList &arguments) { takeLaunch(arguments); });
    m_instance->listen();

    std::unique_ptr<Backend::BackendClient> backend;
    try {
        auto initialising =
            Backend::initBackendClient(m_options.settings, *m_store, *m_options.clock);
        backend = co_await initialising;
    } catch (const std::exception &error) {
        qCritical("start-up: the backend client could not start: %s", error.what());
    }
    if (!self)
        co_return;
    if (!backend) {
        showStartFailure(hostGuard, cannotOpen);
        co_return;
    }
    m_backend = std::move(backend);
    m_passwordChange = std::make_unique<Core::PasswordChangeFlag>();
    m_lock = std::make_unique<Core::InactivityLock>(*m_options.clock);
    m_context.reset(new AppContext{
        *m_options.clock, *m_store, *m_backend, *m_passwordChange, *m_lock, false, {}, {}});
    m_context->operatorConsoleRequested = m_options.launch.operatorConsoleRequested;
    m_context->platform = &m_platform;
    // The backend client's sign-in link handling listens to the incoming links, from the launch's
    // own on.
    connect(&m_platform.deepLinks(), &DeepLinks::received, this, [this](const QString &link) {
        if (m_backend)
            Backend::SignInLink::take(m_backend->auth(), link); // runs on
    });
    m_platform.deepLinks().deliver(m_options.launch.ownLink);
    if (m_options.wireContext)
        m_options.wireContext(*m_context);
    // The screens the modules lent the businesses screen.
    const AccountsContext *lent = m_context->lent.find<AccountsContext>();
    if (lent && lent->balancePanel)
        m_accounts.balancePanel = lent->balancePanel;
    if (lent && lent->monthlyNetPanel)
        m_accounts.monthlyNetPanel = lent->monthlyNetPanel;
    if (lent && lent->usersAndPermissions)
        m_accounts.usersAndPermissions = lent->usersAndPermissions;
    if (lent && lent->operatorConsole)
        m_accounts.operatorConsole = lent->operatorConsole;

    // A required change outlives a restart of the program for the same signed-in session.
    if (const std::optional<Backend::AuthUser> user = m_backend->auth().currentUser()) {
        m_lastUserId = user->id;
        if (m_store->getInteger(pendingPasswordChangeKey(user->id)).value_or(0) != 0)
            m_passwordChange->set(true);
    }
    connect(m_passwordChange.get(), &Core::PasswordChangeFlag::changed, this,
            [this](bool value) { keepPasswordChangeFlag(value); });

    m_authEvents = new AuthEventNotifier(this);
    connect(&m_backend->auth(), &Backend::AuthClient::changed, this,
            [this](const Backend::AuthChange &change) {
                handleAuthEvent(change);
                Q_EMIT m_authEvents
                    ->authEvent(); // the root view follows after the listener did its part
            });

    QPixmapCache::setCacheLimit(40 * 1024); // in KiB: 40 MiB
    m_housekeeping.start(m_options.housekeepingDelay);

    if (!hostGuard)
        co_return;
    RootInputs inputs;
    inputs.bookingTenantId = m_options.launch.bookingTenantId;
    Backend::BackendClient *client = m_backend.get();
    inputs.hasSession = [client] { return client->auth().session().has_value(); };
    inputs.authEvents = m_authEvents;
    inputs.passwordChange = m_passwordChange.get();
    inputs.signedInShown = [this] { updateLockEnabled(); };
    RootPages pages;
    AppContext *app = m_context.get();
    AccountsContext *accounts = &m_accounts;
    auto booking = m_options.bookingPage;
    pages.booking = [app, booking](const QString &tenant) -> QWidget * {
        return booking ? booking(*app, tenant) : nullptr;
    };
    pages.signIn = [app, accounts] {
        return new SignInScreen(Core::PasswordSignIn(app->backend, app->passwordChange), *accounts,
                                signInServices(*app));
    };
    pages.passwordChange = [app] {
        return new ForcedPasswordChangeScreen(Core::PasswordChange(app->backend, app->clock),
                                              passwordChangeServices(*app));
    };
    pages.businesses = [app, accounts] {
        return new MyBusinessesScreen(Core::BusinessDirectory(app->backend, app->store),
                                      myBusinessesServices(*app, *accounts));
    };

    auto *layout = qobject_cast<QBoxLayout *>(host->layout());
    if (!layout) {
        delete host->layout();
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_root = new RootView(std::move(inputs), std::move(pages), host);
    m_root->frame()->setUpdateBanner(new UpdateBanner({}, m_root->frame()));
    layout->addWidget(m_root);
    installInactivityLock(*m_context, m_root->frame());
    if (m_store->recoveredFromDamage())
        tellRecovery();
}

void AppRun::showStartFailure(QWidget *host, const QString &text)
{
    if (!host)
        return;
    auto *layout = host->layout() ? host->layout() : new QVBoxLayout(host);
    auto *message = new QLabel(text, host);
    message->setObjectName(u"startFailure"_s);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
}

// Told once, at the start that found the damage: the store writes what it gave back as a whole
// document, so the next start finds nothing to tell.
QCoro::Task<> AppRun::tellRecovery()
{
    try {
        const qsizetype pending = m_store->getTextList(QString::fromLatin1(kPendingSalesKey))
                                      .value_or(QStringList())
                                      .size();
        auto shown =
            showMessageDialog(m_root->frame(), u"Datos recuperados"_s, recoveryText(pending));
        co_await shown;
    } catch (const std::exception &error) {
        qWarning("start-up: the recovery notice failed: %s", error.what());
    }
}

// Another program holds the store: this start hands its launch over and ends, or says that the
// program is already open (also when the other program did not take the launch) and ends once the
// user has read it.
QCoro::Task<> AppRun::handOver(QWidget *host)
{
    QPointer<AppRun> self(this);
    QPointer<QWidget> hostGuard(host);
    const std::function<void(int)> end = m_options.end;
    if (!m_options.forwardArguments.isEmpty()) {
        auto forwarding =
            Core::SingleInstance::forward(m_options.storePath, m_options.forwardArguments);
        const bool taken = co_await forwarding;
        if (taken) {
            end(0);
            co_return;
        }
    }
    if (!self || !hostGuard) {
        end(0);
        co_return;
    }
    auto *layout = qobject_cast<QBoxLayout *>(host->layout());
    if (!layout) {
        delete host->layout();
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *frame = new MainFrame(host);
    frame->setObjectName(u"alreadyOpenFrame"_s);
    layout->addWidget(frame);
    auto shown = showMessageDialog(frame, RootView::title(),
                                   u"El programa ya está abierto en este equipo."_s, u"Cerrar"_s);
    co_await shown;
    end(0);
}

void AppRun::takeLaunch(const QStringList &arguments)
{
    const LaunchOptions launch = readLaunchOptions(arguments, {});
    if (launch.operatorConsoleRequested && m_context)
        m_context->operatorConsoleRequested = true;
    // Only a link of the program's own scheme is a sign-in callback; any other address is not.
    m_platform.deepLinks().deliver(launch.ownLink);
    if (m_host) {
        QWidget *window = m_host->window();
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    emit launchReceived(arguments);
}

void AppRun::keepPasswordChangeFlag(bool value)
{
    const std::optional<Backend::AuthUser> user = m_backend->auth().currentUser();
    const QString userId = user ? user->id : m_lastUserId;
    if (userId.isEmpty())
        return;
    // Only a signed-in user's flag is kept; the one raised before a sign-in is kept at SIGNED_IN.
    if (value && !user)
        return;
    keepFlagInStore(*m_store, pendingPasswordChangeKey(userId), value);
}

void AppRun::handleAuthEvent(const Backend::AuthChange &change)
{
    switch (change.event) {
    case Backend::AuthEvent::SignedIn:
        if (change.session) {
            m_lastUserId = change.session->user.id;
            if (m_passwordChange->value())
                keepPasswordChangeFlag(true);
        }
        return;
    case Backend::AuthEvent::SignedOut: {
        const QString userId = m_lastUserId;
        m_passwordChange->set(false);
        if (!userId.isEmpty())
            keepFlagInStore(*m_store, pendingPasswordChangeKey(userId), false);
        m_lock->setEnabled(false);
        Core::purgeCachedData(*m_store); // the root view closes the user's pages and dialogs
        return;
    }
    default:
        return;
    }
}

void AppRun::updateLockEnabled()
{
    m_lock->setEnabled(m_backend->auth().session().has_value());
}

} // namespace Core::Ui
