#pragma once

#include "core/async/withtimeout.h"
#include "core/backend/auth.h"
#include "core/backend/functions.h"
#include "core/backend/query.h"
#include "core/backend/realtime.h"
#include "core/backend/restclient.h"
#include "core/backend/settings.h"
#include "core/backend/storage.h"
#include "core/backend/transport.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Backend {

struct BackendOptions
{
    AuthOptions auth;
    RealtimeOptions realtime;
};

// The one backend client of the run (held by the AppContext): base URL, public key, the sign-in
// session and the sub-clients. Every request goes through one transport that adds the credentials.
class BackendClient final : public QObject
{
    Q_OBJECT
public:
    // `transport` is the raw HTTP transport; by default one over the client's own
    // QNetworkAccessManager. Requests of its network transport still open when the client goes are
    // aborted first, while every sub-client still exists: each waiting caller fails with
    // Core::NetworkError before the destructor ends.
    BackendClient(BackendSettings settings, Core::LocalStore &store, Core::Clock &clock,
                  std::unique_ptr<Transport> transport = nullptr, BackendOptions options = {},
                  QObject *parent = nullptr);
    ~BackendClient() override;

    const BackendSettings &settings() const { return m_settings; }
    Core::LocalStore &store() { return m_store; }

    RestClient &rest() { return *m_rest; }
    AuthClient &auth() { return *m_auth; }
    StorageClient &storage() { return *m_storage; }
    FunctionsClient &functions() { return *m_functions; }
    RealtimeClient &realtime() { return *m_realtime; }

    // Shortcuts for the REST interface. Each call ends by itself: after `limit` (by default the
    // settings' callLimit) its request is aborted and it fails with Core::TimeoutError. Awaited
    // under withTimeout, a call is given up sooner the same way; a late answer is never read.
    Query from(const QString &table) const { return Query(table); }
    AbortableTask<Core::Json> run(Query query,
                                  std::optional<std::chrono::milliseconds> limit = std::nullopt);
    AbortableTask<Core::Json> rpc(QString function, Core::Json params = Core::Json::object(),
                                  std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Reads the stored session (see AuthClient::restoreSession); failures are logged, never passed
    // on, so the program then starts signed out.
    QCoro::Task<> restoreSession();

    // Requests of the client's network transport still open (0 with another kind of transport).
    int requestsInFlight() const { return m_network ? m_network->inFlight() : 0; }

private:
    BackendSettings m_settings;
    Core::LocalStore &m_store;
    Core::Clock &m_clock;
    std::unique_ptr<Transport> m_raw;
    NetworkTransport *m_network = nullptr; // m_raw when it is a network transport
    std::unique_ptr<KeyedTransport> m_keyed;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<RestClient> m_rest;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<FunctionsClient> m_functions;
    std::unique_ptr<RealtimeClient> m_realtime;
};

// Start-up: opens the local store, builds the client from the settings and restores a stored
// session.
QCoro::Task<std::unique_ptr<BackendClient>>
initBackendClient(BackendSettings settings, Core::LocalStore &store, Core::Clock &clock);

} // namespace Backend
