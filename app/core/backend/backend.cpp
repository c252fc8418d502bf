/*
 * Builds the backend's sub-clients on a shared transport and gives REST calls a time limit.
 * Requests go from a sub-client through m_keyed, which has m_auth as its token source, to m_raw.
 * Each change m_auth reports passes the new access token, or none, on to m_realtime.
 * initBackendClient() loads the store, builds the client and restores the session, in that order.
 */
#include "core/backend/backend.h"

#include "core/backend/limitedcall.h"

#include "core/clock/clock.h"
#include "core/store/localstore.h"

#include <QLoggingCategory>

namespace Backend {

Q_LOGGING_CATEGORY(lcBackend, "vendalia.backend")

BackendClient::BackendClient(BackendSettings settings, Core::LocalStore &store, Core::Clock &clock,
                             std::unique_ptr<Transport> transport, BackendOptions options,
                             QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_store(store), m_clock(clock),
      m_raw(transport ? std::move(transport) : std::make_unique<NetworkTransport>())
{
    m_network = dynamic_cast<NetworkTransport *>(m_raw.get());
    m_keyed = std::make_unique<KeyedTransport>(*m_raw, m_settings.apiKey);
    m_auth = std::make_unique<AuthClient>(*m_keyed, m_settings, store, clock, options.auth);
    // The two need each other: m_auth sends through m_keyed, and m_keyed asks m_auth for tokens.
    // So the source is set once both exist.
    m_keyed->setTokenSource(m_auth.get());
    m_rest = std::make_unique<RestClient>(*m_keyed, m_settings.restUrl(), m_auth.get());
    m_storage = std::make_unique<StorageClient>(*m_keyed, m_settings.storageUrl(),
                                                m_settings.callLimit, clock);
    m_functions = std::make_unique<FunctionsClient>(*m_keyed, m_settings.functionsUrl(),
                                                    m_settings.callLimit, clock);
    m_realtime = std::make_unique<RealtimeClient>(m_settings.realtimeUrl(), m_settings.apiKey,
                                                  options.realtime, clock);
    connect(m_auth.get(), &AuthClient::changed, this, [this](const AuthChange &change) {
        m_realtime->setAccessToken(
            change.session ? std::optional<QString>(change.session->accessToken) : std::nullopt);
    });
}

BackendClient::~BackendClient()
{
    // First, while everything the resumed callers may use still exists.
    if (m_network)
        m_network->abortAll();
    // Members are destroyed in reverse order, m_realtime before m_auth, so a late change must no
    // longer reach the lambda that uses m_realtime.
    m_auth->disconnect(this);
}

AbortableTask<Core::Json> BackendClient::run(Query query,
                                             std::optional<std::chrono::milliseconds> limit)
{
    // Shared by the request and limitedCall(), so that reaching the limit can abort the request
    // itself.
    auto abort = std::make_shared<RequestAbort>();
    return limitedCall(m_rest->run(std::move(query), abort), abort,
                       limit.value_or(m_settings.callLimit), m_clock);
}

AbortableTask<Core::Json> BackendClient::rpc(QString function, Core::Json params,
                                             std::optional<std::chrono::milliseconds> limit)
{
    auto abort = std::make_shared<RequestAbort>();
    return limitedCall(m_rest->rpc(std::move(function), std::move(params), abort), abort,
                       limit.value_or(m_settings.callLimit), m_clock);
}

QCoro::Task<> BackendClient::restoreSession()
{
    try {
        co_await m_auth->restoreSession();
    } catch (const std::exception &e) {
        qCWarning(lcBackend) << "the stored session could not be restored:" << e.what();
    }
}

QCoro::Task<std::unique_ptr<BackendClient>>
initBackendClient(BackendSettings settings, Core::LocalStore &store, Core::Clock &clock)
{
    co_await store.load();
    auto backend = std::make_unique<BackendClient>(std::move(settings), store, clock);
    // InitialSession is emitted in here, before the caller has the client; whoever connects to
    // changed() later has to read session() instead.
    co_await backend->restoreSession();
    co_return backend;
}

} // namespace Backend
