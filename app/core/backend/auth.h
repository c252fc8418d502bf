#pragma once

#include "core/backend/settings.h"
#include "core/backend/transport.h"
#include "core/json/row.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Backend {

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };

struct AuthUser
{
    QString id;
    QString email;
    Core::Json metadata = Core::Json::object(); // user_metadata
    Core::Json raw = Core::Json::object();      // the whole user object as the service sent it

    // The user's display name from the metadata ("nombre"), empty when there is none.
    QString nombre() const;
    static std::optional<AuthUser> fromJson(const Core::Json &user);
};

struct AuthSession
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // unix seconds
    AuthUser user;
    Core::Json raw = Core::Json::object(); // what is kept in the local store

    // A session from a reply of the service (needs access_token, refresh_token and expires_in or
    // expires_at).
    static std::optional<AuthSession> fromReply(const Core::Json &body, qint64 nowSeconds);
    // A session read back from the local store (needs access_token, refresh_token and expires_at).
    static std::optional<AuthSession> fromStored(const Core::Json &stored);
};

struct AuthChange
{
    AuthEvent event = AuthEvent::InitialSession;
    std::optional<AuthSession> session;
    // On SignedOut: the user asked for it (false when the service ended the session).
    bool signedOutByUser = false;
};

struct SignUpResult
{
    std::optional<AuthSession> session; // present when the account was confirmed at once
    std::optional<AuthUser> user;
};

struct AuthOptions
{
    std::chrono::milliseconds tickInterval =
        std::chrono::seconds(30); // how often the expiry is checked
    std::chrono::seconds refreshMargin = std::chrono::seconds(90); // refresh when less is left
    std::chrono::seconds retryPause =
        std::chrono::seconds(10); // after a refresh that got no answer
    std::chrono::milliseconds signOutLimit =
        std::chrono::seconds(5); // waiting for the service at sign-out
    std::chrono::milliseconds refreshLimit =
        std::chrono::seconds(10); // waiting for a refresh's answer
    bool autoRefresh = true;
};

// The authentication service's client: password sign-in, sign-up with PKCE, one-time token hash,
// code exchange, password change, local sign-out, automatic refresh (one at a time; the rotated
// refresh token is saved before the new access token is used) and the ordered stream of
// authentication events. The session is kept in the local store under "sb-<project
// reference>-auth-token". A refresh that gets no answer keeps the session and is tried again later,
// so a stored session survives a start without network.
class AuthClient final : public QObject, public TokenSource
{
    Q_OBJECT
public:
    AuthClient(Transport &keyed, BackendSettings settings, Core::LocalStore &store,
               Core::Clock &clock, AuthOptions options = {}, QObject *parent = nullptr);
    ~AuthClient() override;

    const std::optional<AuthSession> &session() const { return m_session; }
    std::optional<AuthUser> currentUser() const;

    // Reads the stored session; refreshes it when due (an unreachable service keeps it, a refusal
    // drops it); then emits InitialSession (with or without a session). A stored value that cannot
    // be read is dropped.
    QCoro::Task<> restoreSession();

    // Each fails with Core::AuthError (unreachable() when the service could not be reached or gave
    // >= 500).
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    QCoro::Task<SignUpResult> signUp(QString email, QString password,
                                     Core::Json metadata = Core::Json::object());
    // A one-time token hash from an e-mailed link (kind "magiclink" unless given).
    QCoro::Task<AuthSession> verifyTokenHash(QString tokenHash,
                                             QString type = QStringLiteral("magiclink"));
    // The "?code=" of a sign-in link opened after signUp (uses and then deletes the stored PKCE
    // verifier).
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    QCoro::Task<AuthUser> updatePassword(QString newPassword);
    // Ends this device's session (scope local). The local session is dropped even when the service
    // cannot be reached or refuses; emits SignedOut marked as asked for by the user.
    QCoro::Task<> signOut();

    // Refreshes now (single flight: a call during a refresh waits for it). True when a new session
    // came.
    QCoro::Task<bool> refreshSession();
    // What the timer runs: refresh when the access token expires within the margin.
    QCoro::Task<> refreshIfDue();

    // TokenSource: the access token, refreshed first when it is due; nothing while signed out.
    QCoro::Task<std::optional<QString>> accessToken() override;

Q_SIGNALS:
    void changed(const Backend::AuthChange &change);
    void refreshFinished();

private:
    enum class RefreshOutcome { Refreshed, Unreachable, Refused, Gone };
    QCoro::Task<RefreshOutcome> doRefresh(QString refreshToken);
    QCoro::Task<HttpResponse> call(QByteArray method, QString pathAndQuery, Core::Json body,
                                   QString bearer);
    // `replacing`: the refresh token of the session a refresh renews; when that session ended or
    // was replaced while the new one was being written, the new one is not taken (StaleRefresh).
    QCoro::Task<AuthSession> adoptSession(HttpResponse response, AuthEvent event,
                                          std::optional<QString> replacing = std::nullopt);
    QCoro::Task<> saveSession(AuthSession session);
    QCoro::Task<> dropSession(bool emitSignedOut, bool byUser);
    bool refreshDue() const;
    void onTick();
    void emitChange(AuthEvent event, bool byUser = false);

    Transport &m_transport;
    BackendSettings m_settings;
    Core::LocalStore &m_store;
    Core::Clock &m_clock;
    AuthOptions m_options;
    std::optional<AuthSession> m_session;
    QTimer m_tick;
    bool m_refreshing = false;
    bool m_lastRefreshOk = false;
    bool m_initialised = false;
    qint64 m_lastFailedRefreshMs = 0;
};

namespace detail {
// 112 lower-case hex characters (56 random bytes).
QString newCodeVerifier();
// base64url(SHA-256(verifier)) without padding.
QString codeChallenge(const QString &verifier);
} // namespace detail

} // namespace Backend

Q_DECLARE_METATYPE(Backend::AuthChange)
