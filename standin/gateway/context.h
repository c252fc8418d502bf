#pragma once

#include "gateway/gatewayerror.h"
#include "gateway/mailbox.h"
#include "gateway/ratelimiter.h"
#include "http/httptypes.h"
#include "pg/pgconnection.h"
#include "plan/schemacache.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace StandIn {

// Who a request runs as, from its `apikey` and `Authorization` headers.
struct Caller
{
    QString role = QStringLiteral("anon");
    Json claims = Json::object();
    bool userToken = false; // a user's access token (not one of the project keys)
    QString userId;
    QString sessionId;
};

enum class CallerFailure { None, NoApiKey, BadApiKey, Malformed, BadSignature, Expired };

struct CallerResult
{
    Caller caller;
    CallerFailure failure = CallerFailure::None;
    QString message;
};

// State shared by the services; read from the worker threads.
struct Context
{
    Context(QString dataFolder) : dataDir(dataFolder), mail(dataFolder + QStringLiteral("/mail")) {}
    QString dataDir;
    QByteArray jwtSecret;
    QString anonKey;
    QString serviceKey;
    QString baseUrl;
    SchemaCache schema;
    RateLimiter limits;
    Mailbox mail;
    // Sign-ups are confirmed at once (no mail); when off, the account waits for its e-mailed link.
    std::atomic<bool> signUpsConfirmedAtOnce{true};

    qint64 now() const;
    CallerResult resolveCaller(const HttpRequest &request, bool apikeyFromQuery = false) const;
    CallerResult callerFromToken(const QByteArray &token) const;
    // Applies the caller to the open transaction: role, JWT claims, request facts, UTC.
    void applyCaller(PgConnection &c, const Caller &caller, const HttpRequest *request) const;
};

// The 401 of a failed caller check in the shape of `service`.
GatewayError callerError(const CallerResult &r, Service service);

} // namespace StandIn
