#pragma once

#include "core/backend/http.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace Backend {

// Sends one HTTP request. An answer of any status completes the task; no answer (connection
// refused, reset, host not found, broken) fails it with Core::NetworkError.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// The production transport over the client's one QNetworkAccessManager (lives for the whole run).
// No request outlives it: what is still open when it goes (or at abortAll) is aborted, and the
// send() waiting for it fails with Core::NetworkError before that call returns.
class NetworkTransport final : public Transport
{
public:
    NetworkTransport();
    ~NetworkTransport() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // Requests sent whose send() has not resumed yet.
    int inFlight() const { return int(m_waiting.size()); }
    // Aborts every open request and resumes its send() at once (each fails with
    // Core::NetworkError); a send() after this fails at once without reaching the network.
    void abortAll();

private:
    class ReplyEnd;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<ReplyEnd *> m_waiting;
    bool m_closed = false;
};

// Where the Authorization header's token comes from: the signed-in user's access token (refreshed
// when due), or nothing while nobody is signed in.
class TokenSource
{
public:
    virtual ~TokenSource() = default;
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
};

// The one place that adds the credentials: `apikey` on every request and `Authorization: Bearer`
// with the request's own bearer, else the session's access token, else the public key.
class KeyedTransport final : public Transport
{
public:
    KeyedTransport(Transport &inner, QString apiKey, TokenSource *tokens = nullptr);
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void setTokenSource(TokenSource *tokens) { m_tokens = tokens; }

private:
    Transport &m_inner;
    QString m_apiKey;
    TokenSource *m_tokens = nullptr;
};

} // namespace Backend
