/*
 * Answers the requests under /auth/v1 from the auth tables: sign-up, password sign-in, refresh,
 * code exchange, one-time links, the user record and sign-out. handle wraps dispatch, which parses
 * the body once and picks a method by path and verb; methods refuse by throwing, and handle turns
 * that into an answer. New sessions come from issueSession, which runs inside the caller's
 * transaction. Refresh tokens, one-time tokens and auth codes are stored only as hashes. Where a
 * refusal must still use up a token, the method commits before it throws.
 */
#include "auth/authservice.h"
#include "gateway/jsontext.h"

#include "auth/jwt.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace StandIn {

namespace {

// In seconds. The exp claim and the expires_in given to clients both come from it, so they agree.
constexpr int kAccessTokenLifetime = 3600;

GatewayError authError(int status, const char *code, const QString &message)
{
    return GatewayError(QString::fromLatin1(code), status, message);
}

// 24 random bytes become 32 base64url characters, with no padding needed as 24 divides by three.
QString newRefreshToken()
{
    return QString::fromLatin1(Jwt::base64Url(Jwt::randomBytes(24)));
}

// Tokens are found by comparing hashes for equality, so the same token must always give the same
// text; a salted hash would break those lookups.
std::string hashOf(const QString &token)
{
    return Jwt::sha256Hex(token.toUtf8()).toStdString();
}

// The signed-in user of a request's "Authorization: Bearer" token; refuses a missing or bad token
// and the project's own keys.
Caller signedInCaller(const Context &ctx, const HttpRequest &r)
{
    const QByteArray auth = r.header("authorization");
    // Only these two spellings are accepted. Both are seven bytes long, which is what mid(7) below
    // cuts off.
    if (!auth.startsWith("Bearer ") && !auth.startsWith("bearer "))
        throw authError(401, "no_authorization",
                        QStringLiteral("This endpoint requires a valid Bearer token"));
    const CallerResult who = ctx.callerFromToken(auth.mid(7).trimmed());
    if (who.failure != CallerFailure::None)
        throw callerError(who, Service::Auth);
    // A token can pass the check above and still belong to no user, as the project's keys do; such
    // a caller is refused with 403 rather than 401.
    if (!who.caller.userToken)
        throw authError(403, "bad_jwt", QStringLiteral("invalid claim: missing sub claim"));
    return who.caller;
}

// The caller's session id as a query parameter (NULL when the token names none).
std::optional<std::string> sessionParam(const Caller &caller)
{
    // NULL matters in the queries that use it: id = NULL matches no row, so user() refuses and a
    // local sign-out deletes nothing, while IS DISTINCT FROM NULL holds for every session, so the
    // scope "others" ends them all.
    return caller.sessionId.isEmpty() ? std::optional<std::string>()
                                      : caller.sessionId.toStdString();
}

} // namespace

bool AuthService::plausibleEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// An empty list means the password is accepted. "abc1" gives length, "abcdefghij" gives characters
// and "abc" gives both. Letters of other alphabets count as letters, but only 0 to 9 count as
// digits.
QStringList AuthService::weakPasswordReasons(const QString &password)
{
    QStringList reasons;
    if (password.size() < 10)
        reasons << QStringLiteral("length");
    bool letter = false, digit = false;
    for (const QChar ch : password) {
        letter = letter || ch.isLetter();
        digit = digit || (ch >= u'0' && ch <= u'9');
    }
    if (!letter || !digit)
        reasons << QStringLiteral("characters");
    return reasons;
}

// The message states the whole rule, while the list under weak_password tells the client which
// parts of it failed.
static GatewayError weakPassword(const QStringList &reasons)
{
    GatewayError e(QStringLiteral("weak_password"), 422,
                   QStringLiteral("Password should be at least 10 characters and contain at least "
                                  "one letter and one digit."));
    Json r = Json::array();
    for (const QString &x : reasons)
        r.push_back(x.toStdString());
    e.extra["weak_password"] = {{"reasons", r}};
    return e;
}

HttpResponse AuthService::handle(const HttpRequest &request, PgConnection &c)
{
    // The presence of the header, whatever its value, picks the form in which errors are rendered,
    // and a successful answer then names the API version too.
    const Service shape =
        request.hasHeader("x-supabase-api-version") ? Service::Auth : Service::AuthLegacy;
    try {
        HttpResponse r = dispatch(request, c);
        if (shape == Service::Auth)
            r.setHeader("X-Supabase-Api-Version", "2024-01-01");
        return r;
    } catch (const GatewayError &e) {
        return render(e, shape);
    } catch (const PgError &e) {
        // After an error inside a transaction PostgreSQL refuses every command until a rollback,
        // so the connection would be useless to the next request without this.
        if (c.inFailedState())
            c.exec("ROLLBACK");
        // Only the SQLSTATE is logged and the client gets a general text, so no detail of the
        // database error leaves through the answer.
        qWarning("auth: database refusal %s", qPrintable(e.sqlstate));
        // Class 08 covers connection errors and class 57 operator intervention such as a shutdown;
        // those answer 503, since a retry may work. Anything else, such as 23505 for a duplicate
        // key, answers 500.
        const bool transient = e.connectionLost || e.sqlstate.startsWith(QStringLiteral("08")) ||
                               e.sqlstate.startsWith(QStringLiteral("57"));
        return render(GatewayError(QStringLiteral("unexpected_failure"), transient ? 503 : 500,
                                   QStringLiteral("Unexpected failure")),
                      shape);
    }
}

HttpResponse AuthService::dispatch(const HttpRequest &r, PgConnection &c)
{
    // The path must begin with the prefix, which is cut by length: /auth/v1/token becomes /token.
    const QString route = r.path.mid(QStringLiteral("/auth/v1").size());
    // An absent or blank body becomes an empty object, so the methods can look up members without
    // checking for it. Arrays and plain values are refused, and that happens before the route is
    // looked at.
    Json body = Json::object();
    if (!r.body.trimmed().isEmpty()) {
        body = parseClientJson(r.body.toStdString());
        if (!body.is_object())
            throw authError(400, "bad_json",
                            QStringLiteral("Could not parse request body as JSON"));
    }
    if (route == QStringLiteral("/signup") && r.method == "POST")
        return signUp(r, body, c);
    if (route == QStringLiteral("/token") && r.method == "POST")
        return token(r, body, c);
    if (route == QStringLiteral("/verify") && r.method == "POST")
        return verifyPost(body, c);
    if (route == QStringLiteral("/verify") && r.method == "GET")
        return verifyLink(r, c);
    if (route == QStringLiteral("/user") && (r.method == "GET" || r.method == "PUT"))
        return user(r, body, c);
    if (route == QStringLiteral("/logout") && r.method == "POST")
        return logout(r, c);
    // These two answer the same text to any verb.
    if (route == QStringLiteral("/health") || route == QStringLiteral("/settings"))
        return HttpResponse::json(200, R"({"name":"standin-auth"})");
    throw authError(404, "not_found", QStringLiteral("Not found"));
}

// The database builds the JSON itself, including the format of the timestamps. In app_metadata the
// stored object stands on the right of ||, so its keys win over the defaults.
Json AuthService::userJson(PgConnection &c, const QString &userId)
{
    PgResult res = c.exec(R"(
SELECT json_build_object(
  'id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', u.email, 'phone', '',
  'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at,
  'last_sign_in_at', u.last_sign_in_at,
  'app_metadata', jsonb_build_object('provider', 'email', 'providers', jsonb_build_array('email'))
                  || coalesce(u.raw_app_meta_data, '{}'::jsonb),
  'user_metadata', coalesce(u.raw_user_meta_data, '{}'::jsonb),
  'identities', '[]'::json, 'created_at', u.created_at, 'updated_at', u.updated_at,
  'is_anonymous', false)::text
FROM auth.users u WHERE u.id = $1::uuid)",
                          {userId.toStdString()});
    // A token can outlive its user: the signature still holds, but the row is gone.
    if (res.rows() == 0)
        throw authError(403, "user_not_found",
                        QStringLiteral("User from sub claim in JWT does not exist"));
    return Json::parse(res.text(0, 0));
}

// Pass the object userJson returns: user is const, and operator[] on a const object requires the
// key to be there. The expiry is handed back so that the session reports the very value that was
// signed; now = 1000 gives 4600.
QString AuthService::accessToken(const Json &user, const QString &sessionId, const Json &amr,
                                 qint64 *expiresAt)
{
    const qint64 now = m_ctx.now();
    *expiresAt = now + kAccessTokenLifetime;
    Json claims = {{"iss", (m_ctx.baseUrl + QStringLiteral("/auth/v1")).toStdString()},
                   {"sub", user["id"]},
                   {"aud", "authenticated"},
                   {"exp", *expiresAt},
                   {"iat", now},
                   {"email", user["email"]},
                   {"phone", ""},
                   {"app_metadata", user["app_metadata"]},
                   {"user_metadata", user["user_metadata"]},
                   {"role", "authenticated"},
                   {"aal", "aal1"},
                   {"amr", amr},
                   {"session_id", sessionId.toStdString()},
                   {"is_anonymous", false}};
    return QString::fromLatin1(Jwt::sign(claims, m_ctx.jwtSecret));
}

// Writes nothing, so new sessions and refreshed ones can share it. The user is read again each
// time, so a refresh carries metadata changed since sign-in into the new access token.
Json AuthService::sessionFor(PgConnection &c, const QString &userId, const QString &sessionId,
                             const QString &refreshToken, const Json &amr)
{
    const Json u = userJson(c, userId);
    qint64 expiresAt = 0;
    const QString access = accessToken(u, sessionId, amr, &expiresAt);
    return Json{{"access_token", access.toStdString()},        {"token_type", "bearer"},
                {"expires_in", kAccessTokenLifetime},          {"expires_at", expiresAt},
                {"refresh_token", refreshToken.toStdString()}, {"user", u}};
}

// Three writes belong together here (session, first refresh token, sign-in time), so the caller
// must hold a transaction and commit it afterwards.
Json AuthService::issueSession(PgConnection &c, const QString &userId, const QString &method)
{
    // The method and time are stored with the session, so that later refreshes repeat how the user
    // first signed in.
    const Json amr = Json::array({{{"method", method.toStdString()}, {"timestamp", m_ctx.now()}}});
    PgResult s =
        c.exec("INSERT INTO auth.sessions (user_id, amr) VALUES ($1::uuid, $2::jsonb) RETURNING id",
               {userId.toStdString(), amr.dump()});
    const QString sessionId = s.qtext(0, 0);
    const QString refresh = newRefreshToken();
    c.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, "
           "$2::uuid, $3::uuid)",
           {hashOf(refresh), sessionId.toStdString(), userId.toStdString()});
    // Done before sessionFor reads the user, so the returned record already shows this sign-in.
    c.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid",
           {userId.toStdString()});
    return sessionFor(c, userId, sessionId, refresh, amr);
}

// The plain token, 56 hex characters, exists only in the return value; the table keeps its hash.
// Expiry is set on the database's clock, the same one that later checks it. A flow state id makes
// verifyLink hand out an auth code in place of a session.
QString AuthService::makeOneTimeToken(PgConnection &c, const QString &userId, const QString &type,
                                      int lifetimeSeconds,
                                      const std::optional<QString> &flowStateId)
{
    const QString token = QString::fromLatin1(Jwt::randomBytes(28).toHex());
    c.exec("INSERT INTO auth.one_time_tokens (user_id, token_type, token_hash, flow_state_id, "
           "expires_at) "
           "VALUES ($1::uuid, $2, $3, $4::uuid, now() + make_interval(secs => $5::int))",
           {userId.toStdString(), type.toStdString(), hashOf(token),
            flowStateId ? std::optional<std::string>(flowStateId->toStdString()) : std::nullopt,
            std::to_string(lifetimeSeconds)});
    return token;
}

// A SHA-256 digest in unpadded base64url is exactly 43 characters, the lower bound; with the plain
// method the challenge is the verifier itself and may be longer.
static bool validChallenge(const QString &challenge)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    return re.match(challenge).hasMatch();
}

HttpResponse AuthService::signUp(const HttpRequest &r, const Json &body, PgConnection &c)
{
    // token() trims and lowers the address in the same way; both must agree, because accounts are
    // found by plain equality.
    const QString email = jsonString(body, "email").trimmed().toLower();
    const QString password = jsonString(body, "password");
    if (!plausibleEmail(email))
        throw authError(400, "validation_failed",
                        QStringLiteral("Unable to validate email address: invalid format"));
    if (password.isEmpty())
        throw authError(422, "validation_failed",
                        QStringLiteral("Signup requires a valid password"));
    const QStringList reasons = weakPasswordReasons(password);
    if (!reasons.isEmpty())
        throw weakPassword(reasons);
    const QString challenge = jsonString(body, "code_challenge");
    QString method = jsonString(body, "code_challenge_method").toLower();
    // The challenge is optional. When it is given without a method, s256 is assumed; a bad one is
    // refused before anything is written.
    if (!challenge.isEmpty()) {
        if (method.isEmpty())
            method = QStringLiteral("s256");
        if (!validChallenge(challenge) ||
            (method != QStringLiteral("s256") && method != QStringLiteral("plain")))
            throw authError(400, "validation_failed",
                            QStringLiteral("Invalid code challenge or method"));
    }
    // User data that is not an object is replaced by an empty one, not refused.
    const Json data =
        body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
    const bool confirmed = m_ctx.signUpsConfirmedAtOnce;
    Transaction tx(c);
    // CASE without ELSE gives NULL, which leaves the address unconfirmed. A conflict with an
    // existing account returns no row instead of raising an error, so two sign-ups at the same
    // moment need no prior lookup: one gets the id and the other the refusal below.
    PgResult ins = c.exec(
        "INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data, "
        "email_confirmed_at) "
        "VALUES ($1, crypt($2, gen_salt('bf', 8)), $3::jsonb, "
        "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, "
        "CASE WHEN $4::boolean THEN now() END) "
        "ON CONFLICT DO NOTHING RETURNING id",
        {email.toStdString(), password.toStdString(), data.dump(), confirmed ? "true" : "false"});
    if (ins.rows() == 0)
        throw authError(422, "user_already_exists", QStringLiteral("User already registered"));
    const QString userId = ins.qtext(0, 0);
    // an account confirmed at once has nothing to confirm: no link is mailed
    if (!challenge.isEmpty() && !confirmed) {
        // The confirmation link of a PKCE sign-up returns to the program with an auth code.
        PgResult fs = c.exec("INSERT INTO auth.flow_state (user_id, code_challenge, "
                             "code_challenge_method, authentication_method) "
                             "VALUES ($1::uuid, $2, $3, 'email/signup') RETURNING id",
                             {userId.toStdString(), challenge.toStdString(), method.toStdString()});
        // The link lasts 86400 seconds, one day, and is tied to the flow state just made.
        const QString token =
            makeOneTimeToken(c, userId, QStringLiteral("signup"), 86400, fs.qtext(0, 0));
        QString redirect = r.queryValue(QStringLiteral("redirect_to")).value_or(QString());
        QUrl link(m_ctx.baseUrl + QStringLiteral("/auth/v1/verify"));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), token);
        q.addQueryItem(QStringLiteral("type"), QStringLiteral("signup"));
        // The address is encoded before it becomes a query value; otherwise its own & would split
        // the link's query. For example a=1&b=2 becomes a%3D1%26b%3D2.
        if (!redirect.isEmpty())
            q.addQueryItem(QStringLiteral("redirect_to"),
                           QString::fromUtf8(QUrl::toPercentEncoding(redirect)));
        link.setQuery(q);
        m_ctx.mail.send(email, QStringLiteral("Confirma tu correo"),
                        QStringLiteral("Confirma tu cuenta abriendo este enlace:\n%1\n")
                            .arg(link.toString(QUrl::FullyEncoded)));
    }
    const Json session = issueSession(c, userId, QStringLiteral("password"));
    tx.commit();
    return HttpResponse::json(200, toBytes(session));
}

HttpResponse AuthService::token(const HttpRequest &r, const Json &body, PgConnection &c)
{
    // The grant type comes from the query string, while the credentials come from the body.
    const QString grant = r.queryValue(QStringLiteral("grant_type")).value_or(QString());
    if (grant == QStringLiteral("password")) {
        const QString email = jsonString(body, "email").trimmed().toLower();
        const QString password = jsonString(body, "password");
        // Counted before the database is asked, so a caller over the limit costs no slow hash. The
        // key joins address and email, so attempts from one machine do not use up the allowance of
        // the same account elsewhere.
        if (m_ctx.limits.hit(QStringLiteral("signin:") + r.remoteAddress + u':' + email, 30, 300))
            throw authError(429, "over_request_rate_limit",
                            QStringLiteral("Request rate limit reached"));
        if (email.isEmpty() || password.isEmpty())
            throw authError(400, "invalid_credentials",
                            QStringLiteral("Invalid login credentials"));
        Transaction tx(c);
        // crypt takes its salt and cost from the stored hash, so the right password reproduces
        // that hash exactly. An account without a password gives false, not NULL.
        PgResult u = c.exec("SELECT id, encrypted_password IS NOT NULL AND encrypted_password = "
                            "crypt($2, encrypted_password), "
                            "email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1",
                            {email.toStdString(), password.toStdString()});
        if (u.rows() == 0) {
            // the same slow hash as for a real account, so timing does not tell accounts apart
            c.exec("SELECT crypt($1, gen_salt('bf', 8))", {password.toStdString()});
            throw authError(400, "invalid_credentials",
                            QStringLiteral("Invalid login credentials"));
        }
        if (u.text(0, 1) != "t")
            throw authError(400, "invalid_credentials",
                            QStringLiteral("Invalid login credentials"));
        // Looked at only after the password matched, so nobody else learns whether the address is
        // confirmed.
        if (u.text(0, 2) != "t")
            throw authError(400, "email_not_confirmed", QStringLiteral("Email not confirmed"));
        const Json session = issueSession(c, u.qtext(0, 0), QStringLiteral("password"));
        tx.commit();
        return HttpResponse::json(200, toBytes(session));
    }
    if (grant == QStringLiteral("refresh_token")) {
        const QString refresh = jsonString(body, "refresh_token");
        if (refresh.isEmpty()) {
            HttpResponse resp = HttpResponse::json(
                400, R"({"error":"invalid_request","error_description":"refresh_token required"})");
            return resp;
        }
        Transaction tx(c);
        // The left join tells a token whose session is gone from an unknown one. The row lock
        // makes two uses of the same token queue up: the second waits and then sees it revoked.
        // The lock names rt because PostgreSQL cannot lock the nullable side of an outer join.
        PgResult t = c.exec(
            "SELECT rt.id, rt.revoked, rt.session_id, rt.user_id, s.amr::text, s.id IS NOT NULL "
            "FROM auth.refresh_tokens rt LEFT JOIN auth.sessions s ON s.id = rt.session_id "
            "WHERE rt.token_hash = $1 FOR UPDATE OF rt",
            {hashOf(refresh)});
        if (t.rows() == 0)
            throw authError(400, "refresh_token_not_found",
                            QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        if (t.text(0, 5) != "t")
            throw authError(400, "session_not_found",
                            QStringLiteral("Invalid Refresh Token: Session Not Found"));
        if (t.text(0, 1) == "t") {
            // A revoked token used again: the whole session is treated as stolen and ends.
            c.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {t.text(0, 2)});
            // Without this commit the exception would leave the deletion undone.
            tx.commit();
            throw authError(400, "refresh_token_already_used",
                            QStringLiteral("Invalid Refresh Token: Already Used"));
        }
        // The old token is marked, not deleted; that mark is how a second use is recognised.
        c.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = "
               "$1::bigint",
               {t.text(0, 0)});
        const QString next = newRefreshToken();
        // The new token stays in the same session and points to the one it replaces.
        c.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id, parent_id) "
               "VALUES ($1, $2::uuid, $3::uuid, $4::bigint)",
               {hashOf(next), t.text(0, 2), t.text(0, 3), t.text(0, 0)});
        c.exec("UPDATE auth.sessions SET updated_at = now() WHERE id = $1::uuid", {t.text(0, 2)});
        // The authentication methods come from the session row, so a refresh does not look like a
        // new sign-in.
        const Json session =
            sessionFor(c, t.qtext(0, 3), t.qtext(0, 2), next, Json::parse(t.text(0, 4)));
        tx.commit();
        return HttpResponse::json(200, toBytes(session));
    }
    if (grant == QStringLiteral("pkce")) {
        const QString code = jsonString(body, "auth_code");
        const QString verifier = jsonString(body, "code_verifier");
        if (code.isEmpty() || verifier.isEmpty())
            throw authError(
                400, "validation_failed",
                QStringLiteral(
                    "invalid request: both auth code and code verifier should be non-empty"));
        Transaction tx(c);
        // Deleting and reading in one statement makes the code work once, even when two exchanges
        // arrive together. updated_at was set when verifyLink made the code, so the ten minutes
        // run from the opening of the link, not from the sign-up.
        PgResult f = c.exec("DELETE FROM auth.flow_state WHERE auth_code_hash = $1 "
                            "RETURNING user_id, code_challenge, code_challenge_method, updated_at "
                            "< now() - interval '10 minutes'",
                            {hashOf(code)});
        if (f.rows() == 0)
            throw authError(404, "flow_state_not_found",
                            QStringLiteral("invalid flow state, no valid flow state found"));
        if (f.text(0, 3) == "t") {
            // Keeps the deletion, so the expired flow is gone for good.
            tx.commit();
            throw authError(422, "flow_state_expired",
                            QStringLiteral("invalid flow state, flow state has expired"));
        }
        const QString expected = f.qtext(0, 1);
        // With plain the verifier is compared as it is; otherwise its SHA-256 digest in base64url
        // must equal the challenge stored at sign-up.
        const QString computed = f.text(0, 2) == "plain"
                                     ? verifier
                                     : QString::fromLatin1(Jwt::base64Url(QCryptographicHash::hash(
                                           verifier.toUtf8(), QCryptographicHash::Sha256)));
        if (computed != expected) {
            // A wrong verifier uses up the code as well: the deletion is committed, and a second
            // guess finds no flow state.
            tx.commit();
            throw authError(
                400, "bad_code_verifier",
                QStringLiteral("code challenge does not match previously saved code verifier"));
        }
        const Json session = issueSession(c, f.qtext(0, 0), QStringLiteral("email/signup"));
        tx.commit();
        return HttpResponse::json(200, toBytes(session));
    }
    throw authError(400, "invalid_credentials", QStringLiteral("unsupported_grant_type"));
}

HttpResponse AuthService::verifyPost(const Json &body, PgConnection &c)
{
    const QString type = jsonString(body, "type");
    // The value is hashed again for the lookup, so this field must carry the token as
    // makeOneTimeToken returned it.
    const QString tokenHash = jsonString(body, "token_hash");
    static const QStringList types = {u"magiclink"_qs, u"signup"_qs, u"email"_qs, u"recovery"_qs};
    if (!types.contains(type))
        throw authError(400, "validation_failed",
                        QStringLiteral("Verify requires a verification type"));
    if (tokenHash.isEmpty())
        throw authError(403, "otp_expired", QStringLiteral("Token has expired or is invalid"));
    Transaction tx(c);
    // "email" is looked up as "magiclink", and that kind also accepts sign-up tokens. "signup" and
    // "recovery" match only their own kind.
    const std::string wanted = type == QStringLiteral("email") ? "magiclink" : type.toStdString();
    // A token of another type is not matched and so stays usable. One that matches is deleted even
    // when expired, and the returned flag tells which it was.
    PgResult t = c.exec("DELETE FROM auth.one_time_tokens WHERE token_hash = $1 AND (token_type = "
                        "$2 OR ($2 = 'magiclink' AND token_type = 'signup')) "
                        "RETURNING user_id, expires_at > now()",
                        {hashOf(tokenHash), wanted});
    if (t.rows() == 0 || t.text(0, 1) != "t") {
        // An expired token has just been deleted; the commit makes that last despite the refusal.
        tx.commit();
        throw authError(403, "otp_expired", QStringLiteral("Token has expired or is invalid"));
    }
    // coalesce keeps the first confirmation time when the address was confirmed earlier.
    c.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) WHERE "
           "id = $1::uuid",
           {t.text(0, 0)});
    const Json session = issueSession(c, t.qtext(0, 0), QStringLiteral("otp"));
    tx.commit();
    return HttpResponse::json(200, toBytes(session));
}

// Only addresses of this machine are accepted as a place to return to; anything else goes to the
// base URL.
static QString safeRedirect(const QString &requested, const QString &base)
{
    const QUrl u(requested);
    // The parsed host is compared whole, so a name that merely begins with localhost does not
    // pass. Port and path are free, and an empty request falls through to the base.
    if (u.isValid() &&
        (u.scheme() == QStringLiteral("http") || u.scheme() == QStringLiteral("https")) &&
        (u.host() == QStringLiteral("localhost") || u.host() == QStringLiteral("127.0.0.1") ||
         u.host() == QStringLiteral("::1")))
        return requested;
    return base;
}

// Meant for a link opened in a browser, so a used or expired token also answers with a redirect,
// its error in the fragment, and not with JSON.
HttpResponse AuthService::verifyLink(const HttpRequest &r, PgConnection &c)
{
    const QString token = r.queryValue(QStringLiteral("token")).value_or(QString());
    const QString redirect = safeRedirect(
        r.queryValue(QStringLiteral("redirect_to")).value_or(QString()), m_ctx.baseUrl);
    Transaction tx(c);
    // The token works once; opening the link again ends in the error redirect.
    PgResult t = c.exec("DELETE FROM auth.one_time_tokens WHERE token_hash = $1 RETURNING user_id, "
                        "expires_at > now(), flow_state_id",
                        {hashOf(token)});
    HttpResponse resp = HttpResponse::empty(303);
    if (t.rows() == 0 || t.text(0, 1) != "t") {
        tx.commit();
        resp.setHeader(
            "Location",
            (redirect + QStringLiteral("#error=access_denied&error_code=otp_expired")).toUtf8());
        return resp;
    }
    c.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) WHERE "
           "id = $1::uuid",
           {t.text(0, 0)});
    // With a flow state no session is made here. The browser carries only a short code back, and
    // the program trades it for tokens through the pkce grant with its verifier.
    if (!t.isNull(0, 2)) {
        const QString code = QString::fromLatin1(Jwt::randomBytes(16).toHex());
        // Setting updated_at starts the ten minutes that the exchange allows.
        c.exec("UPDATE auth.flow_state SET auth_code_hash = $1, updated_at = now() WHERE id = "
               "$2::uuid",
               {hashOf(code), t.text(0, 2)});
        tx.commit();
        QUrl target(redirect);
        // Starting from the target's own query keeps the parameters it already had.
        QUrlQuery q(target);
        q.addQueryItem(QStringLiteral("code"), code);
        target.setQuery(q);
        resp.setHeader("Location", target.toString(QUrl::FullyEncoded).toUtf8());
        return resp;
    }
    // Without a flow state the tokens travel in the fragment, which browsers do not send to the
    // server of the page they open.
    const Json s = issueSession(c, t.qtext(0, 0), QStringLiteral("otp"));
    tx.commit();
    resp.setHeader(
        "Location",
        QStringLiteral(
            "%1#access_token=%2&expires_in=%3&refresh_token=%4&token_type=bearer&type=signup")
            .arg(redirect, QString::fromStdString(s["access_token"].get<std::string>()))
            .arg(kAccessTokenLifetime)
            .arg(QString::fromStdString(s["refresh_token"].get<std::string>()))
            .toUtf8());
    return resp;
}

HttpResponse AuthService::user(const HttpRequest &r, const Json &body, PgConnection &c)
{
    const Caller who = signedInCaller(m_ctx, r);
    Transaction tx(c);
    // An access token stays valid by its signature until it expires; this lookup is what refuses
    // it at once after a sign-out has deleted its session.
    PgResult s = c.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid",
                        {sessionParam(who), who.userId.toStdString()});
    if (s.rows() == 0)
        throw authError(403, "session_not_found",
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
    if (r.method == "PUT") {
        if (body.contains("password")) {
            // jsonString is called only once the member is known to be a string, so another type
            // gets its own message.
            if (!body["password"].is_string())
                throw authError(400, "validation_failed",
                                QStringLiteral("Password must be a string"));
            const QString password = jsonString(body, "password");
            const QStringList reasons = weakPasswordReasons(password);
            if (!reasons.isEmpty())
                throw weakPassword(reasons);
            // The new password is hashed with the old salt: an equal result means it is the same
            // password.
            PgResult same = c.exec("SELECT encrypted_password IS NOT NULL AND encrypted_password = "
                                   "crypt($2, encrypted_password) "
                                   "FROM auth.users WHERE id = $1::uuid",
                                   {who.userId.toStdString(), password.toStdString()});
            if (same.rows() && same.text(0, 0) == "t")
                throw authError(
                    422, "same_password",
                    QStringLiteral("New password should be different from the old password."));
            c.exec("UPDATE auth.users SET encrypted_password = crypt($2, gen_salt('bf', 8)), "
                   "updated_at = now() WHERE id = $1::uuid",
                   {who.userId.toStdString(), password.toStdString()});
        }
        // The merge works on top-level keys: {"a":1} with {"b":2} keeps both, while a repeated key
        // takes the new value.
        if (body.contains("data") && body["data"].is_object())
            c.exec("UPDATE auth.users SET raw_user_meta_data = coalesce(raw_user_meta_data, "
                   "'{}'::jsonb) || $2::jsonb, "
                   "updated_at = now() WHERE id = $1::uuid",
                   {who.userId.toStdString(), body["data"].dump()});
        // Refused after the other changes were written, yet none of them lasts, because the
        // transaction has not been committed.
        if (body.contains("email"))
            throw authError(422, "email_change_not_supported",
                            QStringLiteral("Email changes are not available"));
    }
    // Read inside the transaction, so a PUT answers with its own changes; a GET comes straight
    // here.
    const Json u = userJson(c, who.userId);
    tx.commit();
    return HttpResponse::json(200, toBytes(u));
}

HttpResponse AuthService::logout(const HttpRequest &r, PgConnection &c)
{
    // The session itself is not looked up, so signing out twice with the same token answers 204
    // both times.
    const Caller who = signedInCaller(m_ctx, r);
    // Without a scope every session of the user ends, on all devices.
    const QString scope = r.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("global"));
    const std::string user = who.userId.toStdString();
    const std::optional<std::string> session = sessionParam(who);
    // Each scope is a single statement and needs no explicit transaction. The user id is part of
    // every condition, so a session id alone cannot end someone else's session.
    if (scope == QStringLiteral("local"))
        c.exec("DELETE FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid",
               {session, user});
    else if (scope == QStringLiteral("others"))
        c.exec(
            "DELETE FROM auth.sessions WHERE user_id = $2::uuid AND id IS DISTINCT FROM $1::uuid",
            {session, user});
    else if (scope == QStringLiteral("global"))
        c.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {user});
    else
        throw authError(400, "validation_failed", QStringLiteral("Unsupported logout scope"));
    return HttpResponse::empty(204);
}

} // namespace StandIn
