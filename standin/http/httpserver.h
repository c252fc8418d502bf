#pragma once

#include "http/httptypes.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

namespace StandIn {

// Thin adapter over Qt's HTTP server: hands every request to one callback with a handle to answer
// later, and writes raw responses only while the client is still connected.
class HttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // The callback gets the request and the socket; it answers through respond()/drop().
    using Handler = std::function<void(HttpRequest, QPointer<QTcpSocket>)>;
    // Decides whether an Upgrade: websocket request on this path may proceed (no bytes written then).
    using UpgradeFilter = std::function<bool(const HttpRequest &, QPointer<QTcpSocket>)>;

    explicit HttpServer(QObject *parent = nullptr);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setUpgradeFilter(UpgradeFilter filter) { m_upgrade = std::move(filter); }

    static void respond(const QPointer<QTcpSocket> &socket, const HttpResponse &response,
                        bool headOnly = false);
    static void drop(const QPointer<QTcpSocket> &socket);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
    UpgradeFilter m_upgrade;
};

} // namespace StandIn
