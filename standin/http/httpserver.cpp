#include "http/httpserver.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>

namespace StandIn {

HttpServer::HttpServer(QObject *parent) : QAbstractHttpServer(parent) {}

static QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest r;
    r.method = methodName(request.method());
    const QUrl url = request.url();
    r.path = url.path(QUrl::FullyDecoded);
    r.query = decodeQuery(url.query(QUrl::FullyEncoded).toUtf8());
    for (const auto &[k, v] : request.headers())
        r.headers[k.toLower()] = v;
    r.body = request.body();
    r.remoteAddress = request.remoteAddress().toString();
    QPointer<QTcpSocket> guard(socket);
    if (r.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return m_upgrade && m_upgrade(r, guard);
    if (m_handler)
        m_handler(std::move(r), guard);
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    if (socket)
        socket->disconnectFromHost();
}

void HttpServer::respond(const QPointer<QTcpSocket> &socket, const HttpResponse &response,
                         bool headOnly)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(serialize(response, headOnly));
}

void HttpServer::drop(const QPointer<QTcpSocket> &socket)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->abort();
}

} // namespace StandIn
