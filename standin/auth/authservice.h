#pragma once

#include "gateway/context.h"
#include "http/httptypes.h"
#include "pg/pgconnection.h"

namespace StandIn {

// /auth/v1: sign-up, password / refresh / PKCE grants, one-time tokens, user, sign-out.
class AuthService
{
public:
    explicit AuthService(Context &context) : m_ctx(context) {}
    HttpResponse handle(const HttpRequest &request, PgConnection &c);

    // A session for `userId` as the session JSON (used by /verify and the edge functions).
    Json issueSession(PgConnection &c, const QString &userId, const QString &method);
    // A one-time token of `type` for the user; yields the token (only its hash is stored).
    QString makeOneTimeToken(PgConnection &c, const QString &userId, const QString &type,
                             int lifetimeSeconds,
                             const std::optional<QString> &flowStateId = std::nullopt);
    Json userJson(PgConnection &c, const QString &userId);

    // The client's password rules; empty when the password passes, else the broken rules' reasons.
    static QStringList weakPasswordReasons(const QString &password);
    static bool plausibleEmail(const QString &email);

private:
    HttpResponse dispatch(const HttpRequest &request, PgConnection &c);
    HttpResponse signUp(const HttpRequest &request, const Json &body, PgConnection &c);
    HttpResponse token(const HttpRequest &request, const Json &body, PgConnection &c);
    HttpResponse verifyPost(const Json &body, PgConnection &c);
    HttpResponse verifyLink(const HttpRequest &request, PgConnection &c);
    HttpResponse user(const HttpRequest &request, const Json &body, PgConnection &c);
    HttpResponse logout(const HttpRequest &request, PgConnection &c);
    QString accessToken(const Json &user, const QString &sessionId, const Json &amr,
                        qint64 *expiresAt);
    Json sessionFor(PgConnection &c, const QString &userId, const QString &sessionId,
                    const QString &refreshToken, const Json &amr);
    Context &m_ctx;
};

} // namespace StandIn
