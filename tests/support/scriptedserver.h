#pragma once

#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace TestSupport {

// One scripted answer: status, headers, body, an optional delay, or a connection closed without any
// reply.
struct ScriptedReply
{
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers{};
    QByteArray body{};
    std::chrono::milliseconds delay{0};
    bool closeWithoutReply = false;
    // When set, sent as Content-Length instead of the body's size (then the connection closes after
    // the body).
    std::optional<qint64> announcedLength = std::nullopt;
    // When above 0, the body goes out in pieces of this size, `chunkPause` apart.
    int chunkSize = 0;
    std::chrono::milliseconds chunkPause{0};

    static ScriptedReply json(int status, QByteArray body)
    {
        ScriptedReply reply;
        reply.status = status;
        reply.headers = {{"Content-Type", "application/json"}};
        reply.body = std::move(body);
        return reply;
    }
};

// A request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                        // raw request target: path and query exactly as sent
    QByteArray path;                          // before '?', still percent-encoded
    QByteArray query;                         // after '?', still percent-encoded
    std::map<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // The percent-decoded value of a query key ("" when absent); '+' is kept as '+'.
    QString queryValue(const QString &key) const;
    bool hasQueryKey(const QString &key) const;
};

// A loopback HTTP/1.1 server for client tests: answers requests from a queue of scripted replies
// (then from a handler, when one is set) and records every request it got.
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit ScriptedServer(std::vector<ScriptedReply> replies = {});
    explicit ScriptedServer(ScriptedReply reply)
        : ScriptedServer(std::vector<ScriptedReply>{std::move(reply)})
    {
    }
    ~ScriptedServer() override;

    void enqueue(ScriptedReply reply) { m_queue.push_back(std::move(reply)); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Stops listening and drops every open connection: requests still waiting fail as unanswered.
    void close();

    QUrl url() const;
    quint16 port() const;
    const std::vector<RecordedRequest> &requests() const { return m_requests; }
    int answered() const { return m_answered; }
    // Connections from clients that neither side has closed yet.
    int openConnections() const { return m_open; }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request);

    QTcpServer *m_server = nullptr;
    std::deque<ScriptedReply> m_queue;
    Handler m_handler;
    std::vector<RecordedRequest> m_requests;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    int m_answered = 0;
    int m_open = 0;
};

} // namespace TestSupport
