/*
 * Puts the services behind one HTTP server and carries each request from the server to a pool
 * worker and back. onRequest applies a matching test fault, serve queues the request with a
 * fairness key, and route, on a worker with its own database connection, checks the key and picks
 * the service by path. The response then returns to the gateway's thread to be written. All
 * services share the one Context, whose secrets are loaded before any of them is built.
 */
#include "gateway/gateway.h"

#include "auth/authservice.h"
#include "auth/jwt.h"
#include "functions/functionsservice.h"
#include "gateway/context.h"
#include "http/httpserver.h"
#include "pg/workerpool.h"
#include "plan/restservice.h"
#include "realtime/realtimeservice.h"
#include "storage/storageservice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <malloc.h>

// The threshold is info, so the debug line written for each request stays hidden unless a logging
// rule turns it on.
Q_LOGGING_CATEGORY(lcGateway, "standin.gateway", QtInfoMsg)

namespace StandIn {

namespace {

// A missing, unreadable or blank file yields an empty array, which loadSecrets takes as a reason
// to generate a new value. Trimming keeps a trailing newline out of the secret.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Replaces the whole file. The permissions are set while it is still empty, before the data goes
// in. False means it could not be opened or not all bytes were accepted.
bool writePrivateFile(const QString &path, const QByteArray &data, bool ownerOnly)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(
        ownerOnly ? (QFile::ReadOwner | QFile::WriteOwner)
                  : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    return f.write(data) == data.size();
}
} // namespace

// The order of construction matters: m_options is declared before m_ctx, so the data folder is
// already in place when the context is built from it, and later steps use what earlier ones made.
Gateway::Gateway(GatewayOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_ctx(std::make_unique<Context>(m_options.dataFolder))
{
    // Large buffers (bodies, refused uploads being drained) are mapped on their own and go back to
    // the system when freed, instead of staying in the heap after a burst of big requests.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // loadSecrets writes into this folder, so it has to exist first.
    QDir().mkpath(m_options.dataFolder);
    loadSecrets();
    // A worker count of 0 or less still gives one worker; with none, no request would be served.
    m_pool = std::make_unique<WorkerPool>(m_options.conninfo.toStdString(),
                                          std::max(1, m_options.workers));
    m_rest = std::make_unique<RestService>(*m_ctx);
    m_auth = std::make_unique<AuthService>(*m_ctx);
    m_storage = std::make_unique<StorageService>(*m_ctx);
    // Takes a reference to the auth service, which therefore must be created first and outlive it.
    m_functions = std::make_unique<FunctionsService>(*m_ctx, *m_auth);
    m_server = new HttpServer(this);
    m_server->setLimits(m_options.http);
    m_realtime = std::make_unique<RealtimeService>(*m_ctx, m_options.conninfo, 2, this);
    m_server->setHandler(
        [this](HttpRequest r, QPointer<QTcpSocket> s) { onRequest(std::move(r), s); });
    m_server->setUpgradeFilter([this](const HttpRequest &r, QPointer<QTcpSocket> s) {
        return m_realtime->acceptUpgrade(r, s);
    });
    // The first run comes one hour after construction, not at start. It goes through the pool so
    // the query does not block the event loop, and a failure is only logged, leaving the next hour
    // to try again.
    auto *jobs = new QTimer(this);
    jobs->setInterval(std::chrono::hours(1));
    connect(jobs, &QTimer::timeout, this, [this] {
        m_pool->post([](PgConnection &c) {
            try {
                c.exec("SELECT privado.correr_trabajos()");
            } catch (const std::exception &e) {
                qCWarning(lcGateway) << "periodic jobs failed:" << e.what();
            }
        });
    });
    jobs->start();
    connect(m_server, &HttpServer::newWebSocketConnection, this, [this] {
        // Takes everything that is pending, so a later signal that finds the queue empty does
        // nothing.
        while (m_server->hasPendingWebSocketConnections())
            m_realtime->adopt(m_server->nextPendingWebSocketConnection());
    });
}

// The pool stops first because its jobs use the services through `this`, and members are destroyed
// in reverse order of declaration: the services would go before the pool. Realtime is then
// released while the context and the server it works with still exist.
Gateway::~Gateway()
{
    m_pool->stop();
    m_realtime.reset();
}

// Keeps the stored values across restarts as long as they are usable. The secret comes first
// because both keys are checked against it and signed with it.
void Gateway::loadSecrets()
{
    const QString dir = m_options.dataFolder;
    QByteArray secret = readFile(dir + QStringLiteral("/jwt_secret"));
    // A missing or too short secret is replaced. 48 random bytes become 64 base64url characters,
    // and that text, not the decoded bytes, is the signing secret. If it cannot be saved, this run
    // still uses it, but the next start makes another and the old tokens stop verifying.
    if (secret.size() < 43) {
        secret = Jwt::base64Url(Jwt::randomBytes(48));
        if (!writePrivateFile(dir + QStringLiteral("/jwt_secret"), secret, true))
            qCWarning(lcGateway) << "cannot write the JWT secret file in" << dir;
    }
    m_ctx->jwtSecret = secret;
    // Reuses a stored key only if it verifies under the current secret and carries the expected
    // role. A new secret, an expired key or swapped files therefore lead to a new key without
    // further handling.
    auto keyFor = [&](const QString &file, const char *role, bool ownerOnly) {
        const QByteArray existing = readFile(dir + u'/' + file);
        if (!existing.isEmpty()) {
            const Jwt::Result v = Jwt::verify(existing, secret, m_ctx->now());
            if (v.verdict == Jwt::Verdict::Ok &&
                jsonString(v.claims, "role") == QLatin1String(role))
                return QString::fromLatin1(existing);
        }
        const qint64 now = m_ctx->now();
        // The key lasts ten years of 365 days, 315360000 seconds from now.
        const QByteArray key = Jwt::sign({{"iss", "vendalia-standin"},
                                          {"role", role},
                                          {"iat", now},
                                          {"exp", now + 10LL * 365 * 24 * 3600}},
                                         secret);
        writePrivateFile(dir + u'/' + file, key, ownerOnly);
        return QString::fromLatin1(key);
    };
    // The anon key file may be read by other users of the machine; the service key file only by
    // its owner.
    m_ctx->anonKey = keyFor(QStringLiteral("anon_key"), "anon", false);
    m_ctx->serviceKey = keyFor(QStringLiteral("service_role_key"), "service_role", true);
}

// On failure the base URL stays as it was and realtime is not started. The URL is built from the
// port the server returns, since the requested one may be 0.
quint16 Gateway::listen(const QHostAddress &address, quint16 port)
{
    const quint16 p = m_server->listen(address, port);
    if (p) {
        // Any means all interfaces and is no address to connect to, so the URL names the loopback
        // address instead.
        const QString host = address == QHostAddress::LocalHost || address == QHostAddress::Any
                                 ? u"127.0.0.1"_qs
                                 : address.toString();
        m_ctx->baseUrl = QStringLiteral("http://%1:%2").arg(host).arg(p);
        m_realtime->start();
    }
    return p;
}

QString Gateway::baseUrl() const
{
    return m_ctx->baseUrl;
}
QString Gateway::anonKey() const
{
    return m_ctx->anonKey;
}
QString Gateway::serviceRoleKey() const
{
    return m_ctx->serviceKey;
}
QString Gateway::lastMailBody(const QString &email) const
{
    return m_ctx->mail.lastBody(email);
}
// A second fault for the same prefix replaces the first.
void Gateway::injectFault(const QString &pathPrefix, const Fault &fault)
{
    m_faults[pathPrefix] = fault;
}
// Requests already waiting out a latency keep their own copy of the fault and still follow it.
void Gateway::clearFaults()
{
    m_faults.clear();
}
void Gateway::dropRealtimeConnections()
{
    m_realtime->dropAll();
}
void Gateway::setHttpLimits(const HttpLimits &limits)
{
    m_server->setLimits(limits);
}
HttpLimits Gateway::httpLimits() const
{
    return m_server->limits();
}
int Gateway::openConnections() const
{
    return m_server->openConnections();
}
// The flag is atomic because workers may read it while this changes it.
void Gateway::setSignUpsConfirmedAtOnce(bool atOnce)
{
    m_ctx->signUpsConfirmedAtOnce = atOnce;
}

// Runs on a connection of its own and returns when the jobs are done. Unlike in the hourly run, an
// error reaches the caller.
void Gateway::runPeriodicJobs()
{
    PgConnection c(m_options.conninfo.toStdString());
    c.exec("SELECT privado.correr_trabajos()");
}

void Gateway::setClockOffset(qint64 seconds)
{
    PgConnection c(m_options.conninfo.toStdString());
    c.exec("SELECT privado.fijar_desfase_reloj(make_interval(secs => $1::double precision))",
           {std::to_string(seconds)});
}

// The longest matching prefix wins: with faults on /rest/v1 (8 characters) and /rest/v1/rpc (12),
// a call to /rest/v1/rpc/x takes the second. Starting best at -1 lets an empty prefix match every
// path.
void Gateway::onRequest(HttpRequest request, QPointer<QTcpSocket> socket)
{
    const Fault *fault = nullptr;
    qsizetype best = -1;
    for (const auto &[prefix, f] : m_faults)
        if (request.path.startsWith(prefix) && prefix.size() > best) {
            fault = &f;
            best = prefix.size();
        }
    if (!fault) {
        serve(std::move(request), socket);
        return;
    }
    // Copied because the map may change while the request waits.
    const Fault f = *fault;
    // Dropping the connection outranks a fixed status, and a fault with neither serves the request
    // normally after its delay. The lambda is mutable so that it can move the request on.
    auto act = [this, f, socket, request = std::move(request)]() mutable {
        if (f.dropConnection) {
            HttpServer::drop(socket);
            return;
        }
        if (f.status) {
            HttpResponse r;
            r.status = *f.status;
            r.body = f.body;
            if (!f.body.isEmpty())
                r.setHeader("Content-Type", f.contentType);
            HttpServer::respond(socket, r);
            return;
        }
        serve(std::move(request), socket);
    };
    // With `this` as context the delayed call is cancelled if the gateway is destroyed first. The
    // socket may close meanwhile, in which case its QPointer turns null.
    if (f.latencyMs > 0)
        QTimer::singleShot(f.latencyMs, this, std::move(act));
    else
        act();
}

void Gateway::serve(HttpRequest request, QPointer<QTcpSocket> socket)
{
    // Answered here without taking a worker. The storage shape is chosen by path because route has
    // not run yet.
    if (request.bodyTooLarge) {
        const GatewayError e(QStringLiteral("EntityTooLarge"), 413,
                             QStringLiteral("Payload too large"));
        HttpServer::respond(socket, render(e, request.path.startsWith(QStringLiteral("/storage/v1"))
                                                  ? Service::Storage
                                                  : Service::Gateway));
        return;
    }
    // The method and the fairness key must be read before the request is moved from below.
    const bool head = request.method == "HEAD";
    const std::string key = fairnessKey(request);
    auto shared = std::make_shared<HttpRequest>(std::move(request));
    m_pool->post(
        [this, shared, socket, head](PgConnection &c) {
            QElapsedTimer timer;
            timer.start();
            HttpResponse response;
            // An exception must not escape into the worker, so whatever a service lets through
            // becomes a 503 that does not reveal its text.
            try {
                response = route(*shared, c);
            } catch (const std::exception &) {
                response = render(GatewayError(QStringLiteral("PGRST000"), 503,
                                               QStringLiteral("The service is unavailable")),
                                  Service::Gateway);
            }
            qCDebug(lcGateway) << shared->method << shared->path << response.status
                               << timer.elapsed() << "ms";
            // Sockets belong to the thread they live in, so the worker queues the response to the
            // gateway's thread instead of writing it.
            QMetaObject::invokeMethod(
                this,
                [socket, response = std::move(response), head] {
                    HttpServer::respond(socket, response, head);
                },
                Qt::QueuedConnection);
        },
        key);
}

// The token is verified here, so a forged one cannot use up another user's turn; it falls back to
// the address. One user on two devices shares a turn, while clients with only a project key are
// told apart by address. The "user:" and "address:" prefixes keep the two kinds from colliding.
std::string Gateway::fairnessKey(const HttpRequest &r) const
{
    const QByteArray auth = r.header("authorization");
    if (auth.size() > 7 && auth.left(7).compare("bearer ", Qt::CaseInsensitive) == 0) {
        const CallerResult who = m_ctx->callerFromToken(auth.mid(7).trimmed());
        if (who.failure == CallerFailure::None && who.caller.userToken)
            return "user:" + who.caller.userId.toStdString();
    }
    return "address:" + r.remoteAddress.toStdString();
}

// Runs on a worker thread. An unknown path gets its 404 before any key check.
HttpResponse Gateway::route(const HttpRequest &r, PgConnection &c)
{
    auto serviceOf = [&]() {
        // The prefixes end in a slash, so /rest/v1 alone matches no service.
        if (r.path.startsWith(QStringLiteral("/rest/v1/")))
            return Service::Rest;
        if (r.path.startsWith(QStringLiteral("/auth/v1/")))
            return Service::Auth;
        if (r.path.startsWith(QStringLiteral("/storage/v1/")))
            return Service::Storage;
        if (r.path.startsWith(QStringLiteral("/functions/v1/")))
            return Service::Functions;
        return Service::Gateway;
    };
    const Service service = serviceOf();
    if (service == Service::Gateway)
        return render(GatewayError({}, 404, QStringLiteral("no Route matched with those values")),
                      Service::Gateway);
    // Browsers send preflight requests without the apikey header, so these must be answered before
    // the key is checked.
    if (r.method == "OPTIONS") {
        HttpResponse ok = HttpResponse::empty(200);
        ok.setHeader("Access-Control-Allow-Origin", "*");
        ok.setHeader("Access-Control-Allow-Headers",
                     "authorization, x-client-info, apikey, content-type, prefer, range, "
                     "accept-profile, content-profile, x-upsert");
        ok.setHeader("Access-Control-Allow-Methods",
                     "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS");
        return ok;
    }
    const CallerResult who = m_ctx->resolveCaller(r);
    // Only key failures end here for all services. A bad token is refused below for REST, while
    // storage and functions receive the whole result and have to look at its failure themselves;
    // auth gets just the request.
    if (who.failure == CallerFailure::NoApiKey || who.failure == CallerFailure::BadApiKey)
        return render(callerError(who, Service::Gateway), Service::Gateway);
    switch (service) {
    case Service::Rest:
        if (who.failure != CallerFailure::None)
            return render(callerError(who, Service::Rest), Service::Rest);
        return m_rest->handle(r, who.caller, c);
    case Service::Auth:
        return m_auth->handle(r, c);
    case Service::Storage:
        return m_storage->handle(r, who, c);
    case Service::Functions:
        return m_functions->handle(r, who, c);
    default:
        break;
    }
    return HttpResponse::empty(404);
}

} // namespace StandIn
