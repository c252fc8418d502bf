#include "core/ui/run/apprun.h"

#include "core/housekeeping/localhousekeeping.h"
#include "core/ui/update/updatebanner.h"

#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/signinscreen.h"
#include "core/ui/app/rootview.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/theme/theme.h"

#if __has_include("core/ui/lockscreen.h")
#include "core/ui/lock/lockscreenhost.h"
#else
namespace Core::Ui {
void installInactivityLock(AppContext &app, MainFrame *frame);
}
#endif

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
    }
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

QString pendingPasswordChangeKey(const QString &userId)
{
    return u"cambio_contrasena:"_s + userId;
}

namespace {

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

    m_store = std::make_unique<Core::LocalStore>(m_options.storePath);
    std::unique_ptr<Backend::BackendClient> backend;
    try {
        auto initialising =
            Backend::initBackendClient(m_options.settings, *m_store, *m_options.clock);
        backend = co_await initialising;
    } catch (const std::exception &error) {
        qCritical("start-up: the local data could not be opened: %s", error.what());
    }
    if (!self)
        co_return;
    if (!backend) {
        if (hostGuard) {
            auto *layout = host->layout() ? host->layout() : new QVBoxLayout(host);
            auto *message =
                new QLabel(u"No se pudieron abrir los datos de este equipo. Cierra el programa y "
                           u"vuelve a abrirlo."_s,
                           host);
            message->setObjectName(u"startFailure"_s);
            message->setAlignment(Qt::AlignCenter);
            message->setWordWrap(true);
            layout->addWidget(message);
        }
        co_return;
    }
    m_backend = std::move(backend);
    m_passwordChange = std::make_unique<Core::PasswordChangeFlag>();
    m_lock = std::make_unique<Core::InactivityLock>(*m_options.clock);
    m_context.reset(new AppContext{
        *m_options.clock, *m_store, *m_backend, *m_passwordChange, *m_lock, false, {}, {}});
    m_context->operatorConsoleRequested = m_options.launch.operatorConsoleRequested;
    if (m_options.wireContext)
        m_options.wireContext(*m_context);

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
    pages.signIn = [app, accounts] { return new SignInScreen(*app, *accounts); };
    pages.passwordChange = [app] { return new ForcedPasswordChangeScreen(*app); };
    pages.businesses = [app, accounts] { return new MyBusinessesScreen(*app, *accounts); };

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
