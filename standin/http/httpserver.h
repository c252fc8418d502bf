#pragma once

#include "http/httptypes.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <vector>

class QTcpServer;
#include <QWebSocket>
class QWebSocketServer;

namespace StandIn {

// What one client may take of the server: sizes, times and connections.
struct HttpLimits
{
    qsizetype maxHead = 64 * 1024;        // request line and headers
    qsizetype maxBody = 10 * 1024 * 1024; // larger bodies are answered 413 without being read
    int headerTimeoutMs = 10000; // from the first byte of a request to the end of its headers
    int idleTimeoutMs = 30000;   // a kept-alive connection without a request; a body that stalls
    int perAddress = 128;        // open connections of one client address (WebSockets included)
    int maxConnections = 0;      // all open connections; 0 = derived from the descriptor limit
    int lingerMs = 2000;         // after an answer that closes: unread bytes are drained this long
    qsizetype lingerBytes = 32 * 1024 * 1024; // ... or up to this many
};

// HTTP/1.1 server of the gateway: strict framing (RFC 9112), one request at a time per connection
// (so pipelined answers keep their order), bounded heads and bodies, time-outs and connection caps.
// Upgrade requests for WebSockets are handed to a WebSocket server after the upgrade filter allows
// them.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    // The callback gets the request and the socket; it answers through respond()/drop().
    using Handler = std::function<void(HttpRequest, QPointer<QTcpSocket>)>;
    // Decides whether an Upgrade: websocket request may proceed; when it refuses it writes its own
    // answer.
    using UpgradeFilter = std::function<bool(const HttpRequest &, QPointer<QTcpSocket>)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setUpgradeFilter(UpgradeFilter filter) { m_upgrade = std::move(filter); }
    void setLimits(const HttpLimits &limits);
    const HttpLimits &limits() const { return m_limits; }

    // Yields the port (0 when it could not listen).
    quint16 listen(const QHostAddress &address, quint16 port);
    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();
    int openConnections() const { return m_open; }

    static void respond(const QPointer<QTcpSocket> &socket, const HttpResponse &response,
                        bool headOnly = false);
    static void drop(const QPointer<QTcpSocket> &socket);

signals:
    void newWebSocketConnection();

private:
    friend class HttpConnection;
    void onNewConnection();
    void release(const QString &address);
    void handOver(QTcpSocket *socket);

    Handler m_handler;
    UpgradeFilter m_upgrade;
    HttpLimits m_limits;
    QTcpServer *m_tcp = nullptr;
    QWebSocketServer *m_ws = nullptr;
    std::map<QString, int> m_perAddress;
    std::vector<QPointer<QTcpSocket>> m_handedOver; // upgraded, not yet taken by their WebSocket
    int m_open = 0;
};

} // namespace StandIn
