#include "core/backend/transport.h"

#include "core/errors/failures.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

namespace Backend {

NetworkTransport::NetworkTransport() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

NetworkTransport::~NetworkTransport() = default;

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request)
{
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    QNetworkReply *raw = m_manager->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 0) {
        // No HTTP answer at all: refused, reset, unknown host, broken mid-way, cancelled.
        throw Core::NetworkError(reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.emplace_back(pair.first, pair.second);
    response.body = reply->readAll();
    if (reply->error() == QNetworkReply::RemoteHostClosedError ||
        reply->error() == QNetworkReply::NetworkSessionFailedError ||
        reply->error() == QNetworkReply::UnknownNetworkError) {
        // The status line came but the body broke off.
        throw Core::NetworkError(reply->errorString());
    }
    co_return response;
}

KeyedTransport::KeyedTransport(Transport &inner, QString apiKey, TokenSource *tokens)
    : m_inner(inner), m_apiKey(std::move(apiKey)), m_tokens(tokens)
{
}

QCoro::Task<HttpResponse> KeyedTransport::send(HttpRequest request)
{
    QString token;
    if (request.bearer) {
        token = *request.bearer;
    } else if (m_tokens) {
        const std::optional<QString> user = co_await m_tokens->accessToken();
        token = user.value_or(m_apiKey);
    } else {
        token = m_apiKey;
    }
    request.setHeader("apikey", m_apiKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    co_return co_await m_inner.send(std::move(request));
}

} // namespace Backend
