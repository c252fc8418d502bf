/*
 * Works out who a request runs as and carries that identity into the database. resolveCaller
 * checks the project key, picks the token that names the caller and hands it to callerFromToken,
 * which verifies it and fills a Caller. A service then passes that Caller to applyCaller inside
 * its transaction, while a failed check goes to callerError, whose GatewayError is shaped for the
 * service that answers. The methods only read the context, so the secret and both keys must be set
 * before the first request.
 */
#include "gateway/context.h"

#include "auth/jwt.h"

#include <QDateTime>

namespace StandIn {

qint64 Context::now() const
{
    return QDateTime::currentSecsSinceEpoch();
}

// Collects the differing bits of all bytes in d instead of stopping at the first mismatch, so for
// equal lengths the time taken does not tell how much of a key matched. One differing pair is
// enough: 'a' ^ 'b' is 3, and later ORs cannot clear it.
static bool sameKey(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// The caller is filled in only after signature, dates and role have passed; on failure it keeps
// the defaults (role anon, no claims), so test failure before using it.
CallerResult Context::callerFromToken(const QByteArray &token) const
{
    CallerResult r;
    const Jwt::Result v = Jwt::verify(token, jwtSecret, now());
    switch (v.verdict) {
    case Jwt::Verdict::Ok:
        break;
    case Jwt::Verdict::Malformed:
        r.failure = CallerFailure::Malformed;
        break;
    case Jwt::Verdict::BadSignature:
        r.failure = CallerFailure::BadSignature;
        break;
    // Both date failures share one value; only the message can tell them apart.
    case Jwt::Verdict::Expired:
    case Jwt::Verdict::NotYetValid:
        r.failure = CallerFailure::Expired;
        break;
    }
    r.message = v.message;
    if (r.failure != CallerFailure::None)
        return r;
    // A missing or non-string role reads as empty and is refused below. The list matters because
    // applyCaller makes this text the database role.
    const QString role = jsonString(v.claims, "role");
    if (role != QStringLiteral("anon") && role != QStringLiteral("authenticated") &&
        role != QStringLiteral("service_role")) {
        r.failure = CallerFailure::BadSignature;
        r.message = QStringLiteral("JWT role is not allowed");
        return r;
    }
    r.caller.role = role;
    r.caller.claims = v.claims;
    r.caller.userId = jsonString(v.claims, "sub");
    r.caller.sessionId = jsonString(v.claims, "session_id");
    // False for the two project keys, whose roles are anon and service_role, and for an
    // authenticated token without a sub.
    r.caller.userToken = role == QStringLiteral("authenticated") && !r.caller.userId.isEmpty();
    return r;
}

// The apikey must equal one of the project keys even when a bearer token is sent. The token then
// decides the identity: the anon key with a user's token runs as authenticated.
CallerResult Context::resolveCaller(const HttpRequest &request, bool apikeyFromQuery) const
{
    CallerResult r;
    QByteArray apikey = request.header("apikey");
    if (apikey.isEmpty() && apikeyFromQuery)
        apikey = request.queryValue(QStringLiteral("apikey")).value_or(QString()).toUtf8();
    if (apikey.isEmpty()) {
        r.failure = CallerFailure::NoApiKey;
        return r;
    }
    if (!sameKey(apikey, anonKey.toUtf8()) && !sameKey(apikey, serviceKey.toUtf8())) {
        r.failure = CallerFailure::BadApiKey;
        return r;
    }
    const QByteArray auth = request.header("authorization");
    // Without an Authorization header the key itself is the token. That works because the project
    // keys are JWTs signed with the same secret.
    QByteArray token = apikey;
    if (!auth.isEmpty()) {
        if (!auth.startsWith("Bearer ") && !auth.startsWith("bearer ")) {
            r.failure = CallerFailure::Malformed;
            r.message = QStringLiteral("Expected 3 parts in JWT; got 1");
            return r;
        }
        token = auth.mid(7).trimmed();
    }
    return callerFromToken(token);
}

// Needs an open transaction: the `true` arguments make each setting local to it, so a pooled
// connection does not carry one caller's role or claims into the next request. With a null request
// the headers become {} and method and path are empty.
void Context::applyCaller(PgConnection &c, const Caller &caller, const HttpRequest *request) const
{
    Json headers = Json::object();
    QString method, path;
    if (request) {
        for (const auto &[k, v] : request->headers) {
            // Credentials stay out of the database session.
            if (k == "authorization" || k == "apikey" || k == "cookie")
                continue;
            headers[k.toStdString()] = v.toStdString();
        }
        // The client's address as seen by the gateway; a header the client sent cannot override it.
        headers["x-forwarded-for"] = request->remoteAddress.toStdString();
        headers["x-real-ip"] = request->remoteAddress.toStdString();
        method = QString::fromLatin1(request->method);
        path = request->path;
    }
    c.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
           "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', "
           "$1, true), "
           "set_config('request.headers', $4, true), set_config('request.method', $5, true), "
           "set_config('request.path', $6, true), set_config('TimeZone', 'UTC', true)",
           {caller.role.toStdString(), caller.claims.dump(), caller.userId.toStdString(),
            headers.dump(), method.toStdString(), path.toStdString()});
}

// Expects a failed result. Key failures look the same for every service; token failures differ
// below in status, code and wording.
GatewayError callerError(const CallerResult &r, Service service)
{
    if (r.failure == CallerFailure::NoApiKey)
        return GatewayError({}, 401, QStringLiteral("No API key found in request"), std::nullopt,
                            QStringLiteral("No `apikey` request header or url param was found."));
    if (r.failure == CallerFailure::BadApiKey)
        return GatewayError({}, 401, QStringLiteral("Invalid API key"), std::nullopt,
                            QStringLiteral("Double check your project API key."));
    GatewayError e;
    e.status = 401;
    e.message = r.message;
    switch (service) {
    case Service::Rest:
        e.code = r.failure == CallerFailure::Expired ? u"PGRST303"_qs : u"PGRST301"_qs;
        e.headers.emplace_back("WWW-Authenticate",
                               "Bearer error=\"invalid_token\", error_description=\"" +
                                   r.message.toUtf8() + "\"");
        break;
    case Service::Auth:
    case Service::AuthLegacy:
        e.status = 403;
        e.code = QStringLiteral("bad_jwt");
        e.message =
            QStringLiteral("invalid JWT: unable to parse or verify signature, ") + r.message;
        break;
    case Service::Storage:
        // With this 403, render writes "403" into the body's statusCode but sends HTTP 400, and
        // the extra "error" replaces the code in the body's error field.
        e.status = 403;
        e.code = QStringLiteral("AccessDenied");
        e.extra["error"] = "Unauthorized";
        e.message = r.message.toLower();
        break;
    case Service::Functions:
    case Service::Gateway:
        e.code = QStringLiteral("401");
        e.message = QStringLiteral("Invalid JWT");
        break;
    }
    return e;
}

} // namespace StandIn
