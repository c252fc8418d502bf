/*
 * Signs users in and out, keeps their session in the local store and renews its access token
 * before it runs out. Sign-ins and refreshes send a request through call() and hand the answer to
 * adoptSession(), which saves the session before it puts it in m_session. The timer, accessToken()
 * and restoreSession() renew through refreshSession(), where m_refreshing lets one refresh run at
 * a time. Other code may change m_session during a co_await, so several steps check it again after
 * waiting.
 */
#include "core/backend/auth.h"

#include "core/async/withtimeout.h"
#include "core/backend/replyfailure.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

namespace Backend {

Q_LOGGING_CATEGORY(lcAuth, "vendalia.backend.auth")

namespace {

// A missing key, a value that is no string and a body that is no object all give an empty string,
// so callers test a required field with isEmpty() alone.
QString str(const Core::Json &obj, const char *key)
{
    if (!obj.is_object())
        return {};
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get_ref<const std::string &>());
}

// Unlike str(), this keeps a missing value apart from 0. A fraction is cut (3600.9 gives 3600) and
// a number sent as a string counts as missing.
std::optional<qint64> integer(const Core::Json &obj, const char *key)
{
    if (!obj.is_object())
        return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

QString AuthUser::nombre() const
{
    return str(metadata, "nombre");
}

std::optional<AuthUser> AuthUser::fromJson(const Core::Json &user)
{
    if (!user.is_object() || str(user, "id").isEmpty())
        return std::nullopt;
    AuthUser u;
    u.id = str(user, "id");
    u.email = str(user, "email");
    const auto meta = user.find("user_metadata");
    if (meta != user.end() && meta->is_object())
        u.metadata = *meta;
    u.raw = user;
    return u;
}

std::optional<AuthSession> AuthSession::fromReply(const Core::Json &body, qint64 nowSeconds)
{
    if (!body.is_object() || str(body, "access_token").isEmpty() ||
        str(body, "refresh_token").isEmpty())
        return std::nullopt;
    const std::optional<qint64> expiresIn = integer(body, "expires_in");
    std::optional<qint64> expiresAt = integer(body, "expires_at");
    if (!expiresIn && !expiresAt)
        return std::nullopt;
    // The service's own expires_at wins; otherwise it is worked out from the device's clock: at
    // 1000 with expires_in 3600 the session expires at 4600.
    if (!expiresAt)
        expiresAt = nowSeconds + *expiresIn;
    // The absolute time is written into the kept JSON because fromStored() accepts nothing without
    // it, and a relative expires_in would mean nothing after a restart.
    Core::Json raw = body;
    raw["expires_at"] = *expiresAt;
    return fromStored(raw);
}

std::optional<AuthSession> AuthSession::fromStored(const Core::Json &stored)
{
    if (!stored.is_object())
        return std::nullopt;
    AuthSession s;
    s.accessToken = str(stored, "access_token");
    s.refreshToken = str(stored, "refresh_token");
    const std::optional<qint64> expiresAt = integer(stored, "expires_at");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || !expiresAt)
        return std::nullopt;
    s.expiresAt = *expiresAt;
    const auto user = stored.find("user");
    if (user != stored.end())
        if (auto u = AuthUser::fromJson(*user))
            s.user = *u;
    s.raw = stored;
    return s;
}

namespace detail {

QString newCodeVerifier()
{
    QString out;
    out.reserve(112);
    // Each turn takes the low byte of a system random number and pads it to two digits, so 10
    // becomes "0a" and the length is 112 for any bytes.
    for (int i = 0; i < 56; ++i)
        out += u"%1"_s.arg(QRandomGenerator::system()->generate() & 0xFF, 2, 16, QLatin1Char('0'));
    return out;
}

QString codeChallenge(const QString &verifier)
{
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace detail

AuthClient::AuthClient(Transport &keyed, BackendSettings settings, Core::LocalStore &store,
                       Core::Clock &clock, AuthOptions options, QObject *parent)
    : QObject(parent), m_transport(keyed), m_settings(std::move(settings)), m_store(store),
      m_clock(clock), m_options(options)
{
    qRegisterMetaType<Backend::AuthChange>();
    m_tick.setInterval(m_options.tickInterval);
    connect(&m_tick, &QTimer::timeout, this, &AuthClient::onTick);
}

AuthClient::~AuthClient() = default;

std::optional<AuthUser> AuthClient::currentUser() const
{
    if (!m_session || m_session->user.id.isEmpty())
        return std::nullopt;
    return m_session->user;
}

void AuthClient::emitChange(AuthEvent event, bool byUser)
{
    AuthChange change;
    change.event = event;
    change.session = m_session;
    change.signedOutByUser = byUser;
    Q_EMIT changed(change);
}

// A network failure becomes an AuthError with status 0 marked unreachable, and a reply that is not
// ok() becomes the error authFromReply() builds. Other exceptions pass through.
QCoro::Task<HttpResponse> AuthClient::call(QByteArray method, QString pathAndQuery, Core::Json body,
                                           QString bearer)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(m_settings.authUrl().toString() + pathAndQuery);
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    request.setHeader("Accept", "application/json");
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    request.bearer = bearer.isEmpty() ? m_settings.apiKey : bearer;
    // A null body sends none, as at sign-out. The replace handler substitutes invalid UTF-8, where
    // the default would throw.
    if (!body.is_null())
        request.body = QByteArray::fromStdString(
            body.dump(-1, ' ', false, Core::Json::error_handler_t::replace));
    std::optional<HttpResponse> response;
    QString unreachable;
    try {
        response = co_await m_transport.send(std::move(request));
    } catch (const Core::NetworkError &e) {
        unreachable = e.text();
    }
    if (!response)
        throw Core::AuthError(unreachable, 0, QString(), true);
    if (!response->ok())
        throw authFromReply(response->status, response->body);
    co_return std::move(*response);
}

namespace {
// A refresh answer that arrived for a session that has ended or was replaced meanwhile.
struct StaleRefresh
{
};
} // namespace

// Writes raw, not the separate fields, so keys of the reply that this client does not read survive
// a restart. A change to a session must therefore also be made in raw, as updatePassword() does.
QCoro::Task<> AuthClient::saveSession(AuthSession session)
{
    co_await m_store.setText(m_settings.sessionStoreKey(), Core::dumpJson(session.raw));
}

// The answer is checked, written to the store and only then taken into m_session. If the check or
// the first write throws, m_session is left as it was and no event goes out. A sign-in leaves
// replacing unset and takes over whatever session is there.
QCoro::Task<AuthSession> AuthClient::adoptSession(HttpResponse response, AuthEvent event,
                                                  std::optional<QString> replacing)
{
    const std::optional<Core::Json> body = Core::parseJson(response.body);
    std::optional<AuthSession> session =
        body ? AuthSession::fromReply(*body, m_clock.nowMs() / 1000) : std::optional<AuthSession>();
    if (!session)
        throw Core::AuthError(u"El servicio de acceso respondió sin una sesión."_s, response.status,
                              u"invalid_session"_s);
    // Kept before it is used, so a crash never leaves a rotated-away refresh token on the device.
    co_await saveSession(*session);
    if (replacing && (!m_session || m_session->refreshToken != *replacing)) {
        // Signed out or signed in anew while this was written: the store keeps what is current now.
        if (m_session)
            co_await saveSession(*m_session);
        else
            co_await m_store.remove(m_settings.sessionStoreKey());
        throw StaleRefresh{};
    }
    if (m_store.contains(QString::fromLatin1(kCodeVerifierKey)))
        co_await m_store.remove(QString::fromLatin1(kCodeVerifierKey));
    m_session = *session;
    // Also set by a plain sign-in, which lifts the pause accessToken() keeps after a failed
    // refresh.
    m_lastRefreshOk = true;
    if (m_options.autoRefresh)
        m_tick.start();
    // A refresh while the stored session is being restored is part of the initial session, not
    // news.
    if (m_initialised || event != AuthEvent::TokenRefreshed)
        emitChange(event);
    // The local copy is returned, since a slot of changed() may already have reset m_session.
    co_return *session;
}

QCoro::Task<> AuthClient::restoreSession()
{
    co_await m_store.load();
    const QString key = m_settings.sessionStoreKey();
    if (const std::optional<QString> stored = m_store.getText(key)) {
        const std::optional<Core::Json> json = Core::parseJson(*stored);
        std::optional<AuthSession> session = json ? AuthSession::fromStored(*json) : std::nullopt;
        if (session) {
            m_session = session;
        } else {
            qCWarning(lcAuth) << "the stored sign-in session cannot be read; starting signed out";
            try {
                co_await m_store.remove(key);
            } catch (const std::exception &e) {
                qCWarning(lcAuth) << "cannot remove the unreadable session:" << e.what();
            }
        }
    }
    // m_initialised is still false, so neither a renewal nor a refusal emits its own event;
    // InitialSession below reports the outcome. The result is ignored because an unanswered
    // refresh leaves m_session in place.
    if (m_session && refreshDue())
        co_await refreshSession();
    if (m_session && m_options.autoRefresh)
        m_tick.start();
    m_initialised = true;
    emitChange(AuthEvent::InitialSession);
}

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password)
{
    Core::Json body = Core::Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    HttpResponse response =
        co_await call("POST", u"/token?grant_type=password"_s, std::move(body), {});
    co_return co_await adoptSession(std::move(response), AuthEvent::SignedIn);
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, Core::Json metadata)
{
    // The verifier is stored before the request goes out, since exchangeCodeForSession() has to
    // find it later, possibly after a restart. The service gets only its hash now and the verifier
    // itself at the exchange.
    const QString verifier = detail::newCodeVerifier();
    co_await m_store.setText(QString::fromLatin1(kCodeVerifierKey), verifier);
    Core::Json body = Core::Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["data"] = metadata.is_object() ? metadata : Core::Json::object();
    body["code_challenge"] = detail::codeChallenge(verifier).toStdString();
    body["code_challenge_method"] = "s256";
    HttpResponse response = co_await call("POST", u"/signup"_s, std::move(body), {});
    const std::optional<Core::Json> reply = Core::parseJson(response.body);
    SignUpResult result;
    // The reply is tested first because adoptSession() would throw on one without a session, which
    // is no failure here. The user is then read from the user key or, without that key, from the
    // whole reply.
    if (reply && AuthSession::fromReply(*reply, m_clock.nowMs() / 1000)) {
        result.session = co_await adoptSession(std::move(response), AuthEvent::SignedIn);
        result.user = result.session->user;
    } else if (reply) {
        const auto nested = reply->find("user");
        result.user = AuthUser::fromJson(nested != reply->end() ? *nested : *reply);
    }
    co_return result;
}

QCoro::Task<AuthSession> AuthClient::verifyTokenHash(QString tokenHash, QString type)
{
    Core::Json body = Core::Json::object();
    body["type"] = type.toStdString();
    body["token_hash"] = tokenHash.toStdString();
    HttpResponse response = co_await call("POST", u"/verify"_s, std::move(body), {});
    co_return co_await adoptSession(std::move(response), AuthEvent::SignedIn);
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString authCode)
{
    const QString key = QString::fromLatin1(kCodeVerifierKey);
    const QString verifier =
        m_store.getText(key).value_or(QString()).section(QLatin1Char('/'), 0, 0);
    if (verifier.isEmpty())
        throw Core::AuthError(u"No hay un inicio de sesión pendiente en este equipo."_s, 0,
                              u"pkce_verifier_missing"_s);
    Core::Json body = Core::Json::object();
    body["auth_code"] = authCode.toStdString();
    body["code_verifier"] = verifier.toStdString();
    // co_await is not allowed inside a catch block, so the exception is held until the verifier
    // has been removed and is then thrown again. On success adoptSession() removes the verifier.
    std::exception_ptr failure;
    std::optional<HttpResponse> response;
    try {
        response = co_await call("POST", u"/token?grant_type=pkce"_s, std::move(body), {});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await m_store.remove(key); // single use, also when the exchange fails
        std::rethrow_exception(failure);
    }
    co_return co_await adoptSession(std::move(*response), AuthEvent::SignedIn);
}

QCoro::Task<AuthUser> AuthClient::updatePassword(QString newPassword)
{
    const std::optional<QString> token = co_await accessToken();
    if (!token)
        throw Core::AuthError(u"No hay una sesión iniciada."_s, 401, u"session_missing"_s);
    Core::Json body = Core::Json::object();
    body["password"] = newPassword.toStdString();
    HttpResponse response = co_await call("PUT", u"/user"_s, std::move(body), *token);
    const std::optional<Core::Json> reply = Core::parseJson(response.body);
    std::optional<AuthUser> user = reply ? AuthUser::fromJson(*reply) : std::nullopt;
    if (!user)
        throw Core::AuthError(u"El servicio de acceso respondió sin el usuario."_s, response.status,
                              u"invalid_user"_s);
    // The session may have ended during the request; the user is then returned without a save or
    // an event. Otherwise the user goes into raw as well, because raw is what gets stored.
    if (m_session) {
        m_session->user = *user;
        m_session->raw["user"] = user->raw;
        co_await saveSession(*m_session);
        emitChange(AuthEvent::UserUpdated);
    }
    co_return *user;
}

QCoro::Task<> AuthClient::signOut()
{
    if (m_session) {
        const QString token = m_session->accessToken;
        try {
            auto logout = call("POST", u"/logout?scope=local"_s, Core::Json(), token);
            co_await withTimeout(std::move(logout), m_options.signOutLimit, m_clock);
        } catch (const std::exception &e) {
            // Unreachable, refused or slow: this device's session ends anyway.
            qCInfo(lcAuth) << "sign-out not confirmed by the service:" << e.what();
        }
    }
    co_await dropSession(true, true);
}

QCoro::Task<> AuthClient::dropSession(bool emitSignedOut, bool byUser)
{
    // The client may go while the store writes (a sign-out whose request ended as the program
    // closed); the store outlives it.
    QPointer<AuthClient> self(this);
    Core::LocalStore &store = m_store;
    // Done before the first wait, so code that runs while the store writes already sees a
    // signed-out client and no tick starts a refresh.
    m_session.reset();
    m_tick.stop();
    try {
        co_await store.remove(m_settings.sessionStoreKey());
        if (store.contains(QString::fromLatin1(kCodeVerifierKey)))
            co_await store.remove(QString::fromLatin1(kCodeVerifierKey));
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "cannot remove the stored session:" << e.what();
    }
    // self is tested first because m_session must not be read once the client is gone. A session
    // here means someone signed in during the removal; a SignedOut now would contradict it.
    if (self && emitSignedOut && !m_session)
        emitChange(AuthEvent::SignedOut, byUser);
}

QCoro::Task<AuthClient::RefreshOutcome> AuthClient::doRefresh(QString refreshToken)
{
    Core::Json body = Core::Json::object();
    body["refresh_token"] = refreshToken.toStdString();
    std::optional<HttpResponse> response;
    // Noted rather than returned at once, so that the stale check below comes first: a refusal of
    // an old token must not drop a session signed in since.
    bool refused = false;
    try {
        // A network that stalls instead of refusing must not hold up the start (or any later
        // request): past the limit the refresh counts as unanswered and the stored session goes on,
        // offline.
        auto sending = call("POST", u"/token?grant_type=refresh_token"_s, std::move(body), {});
        response = co_await withTimeout(std::move(sending), m_options.refreshLimit, m_clock);
    } catch (const Core::TimeoutError &) {
        qCWarning(lcAuth) << "the refresh got no answer in time; the session is kept";
        co_return RefreshOutcome::Unreachable;
    } catch (const Core::AuthError &e) {
        if (e.unreachable())
            co_return RefreshOutcome::Unreachable;
        qCInfo(lcAuth) << "the refresh was refused:" << e.code();
        refused = true;
    }
    if (!m_session || m_session->refreshToken != refreshToken)
        co_return RefreshOutcome::Gone; // signed out or replaced meanwhile: this answer is stale
    if (refused)
        co_return RefreshOutcome::Refused;
    try {
        co_await adoptSession(std::move(*response), AuthEvent::TokenRefreshed, refreshToken);
    } catch (const Core::AuthError &) {
        co_return RefreshOutcome::Unreachable; // a malformed answer: keep the session and try later
    } catch (const StaleRefresh &) {
        co_return RefreshOutcome::Gone;
    }
    co_return RefreshOutcome::Refreshed;
}

QCoro::Task<bool> AuthClient::refreshSession()
{
    // Waiters share the running refresh's result. A second request with the same refresh token
    // could be refused once the first has rotated it.
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshFinished);
        co_return m_lastRefreshOk;
    }
    if (!m_session)
        co_return false;
    m_refreshing = true;
    // The starting value also covers an exception: a store that fails counts as unanswered, and
    // the session is not dropped for it.
    RefreshOutcome outcome = RefreshOutcome::Unreachable;
    try {
        outcome = co_await doRefresh(m_session->refreshToken);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "refresh failed:" << e.what(); // e.g. the store could not be written
    }
    if (outcome == RefreshOutcome::Refused)
        co_await dropSession(m_initialised, false);
    m_lastRefreshOk = outcome == RefreshOutcome::Refreshed;
    if (!m_lastRefreshOk)
        m_lastFailedRefreshMs = m_clock.nowMs();
    // Waiters read m_lastRefreshOk when the signal resumes them, so the result is set first; the
    // flag is cleared before the signal so that they can start another refresh.
    m_refreshing = false;
    Q_EMIT refreshFinished();
    co_return m_lastRefreshOk;
}

// With expiresAt 4600 and the default margin of 90 seconds the refresh is due from 4511 (89 left),
// not yet at 4510 (90 left). Without a session it is never due.
bool AuthClient::refreshDue() const
{
    return m_session &&
           m_session->expiresAt - m_clock.nowMs() / 1000 < m_options.refreshMargin.count();
}

QCoro::Task<> AuthClient::refreshIfDue()
{
    if (refreshDue())
        co_await refreshSession();
}

// The lambda gets the client as a parameter, not a capture: parameters live in the coroutine's
// frame, while captures would die with the lambda object at the end of the statement.
void AuthClient::onTick()
{
    // Not awaited by anyone: it catches everything itself.
    [](AuthClient *self) -> QCoro::Task<> {
        try {
            co_await self->refreshIfDue();
        } catch (const std::exception &e) {
            qCWarning(lcAuth) << "automatic refresh failed:" << e.what();
        }
    }(this);
}

QCoro::Task<std::optional<QString>> AuthClient::accessToken()
{
    if (m_session && refreshDue()) {
        // Keeps each request from waiting on a service that just failed. After a failure at 20000
        // ms and with the default 10 seconds, calls up to 29999 ms get the current token as it
        // stands and one at 30000 tries again. A refresh already running is joined instead.
        const bool pausing =
            !m_refreshing && !m_lastRefreshOk && m_lastFailedRefreshMs != 0 &&
            m_clock.nowMs() - m_lastFailedRefreshMs < qint64(m_options.retryPause.count()) * 1000;
        if (!pausing)
            co_await refreshSession();
    }
    if (!m_session)
        co_return std::nullopt;
    // A copy made here: QCoro 0.8 moves from an lvalue given to co_return when its type differs
    // from the task's (it would empty the session's token).
    co_return std::optional<QString>(m_session->accessToken);
}

} // namespace Backend
