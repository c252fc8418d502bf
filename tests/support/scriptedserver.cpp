/*
 * Plays the HTTP server in client tests over real loopback sockets. Bytes arriving on a connection
 * gather in that socket's buffer until a whole request is there; it is then recorded and answered
 * from the queue, else by the handler, else with a 500. Everything runs on the Qt event loop, so a
 * test has to keep that loop turning for requests to be read and for delayed or chunked replies to
 * go out.
 */
#include "scriptedserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace TestSupport {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

// Splits on the raw separators before any decoding, so an encoded %26 or %3D stays inside its
// value. For example "a=1=2&&b" gives a with "1=2" and b with an empty value, and the empty part
// between the ampersands is skipped.
static std::vector<std::pair<QByteArray, QByteArray>> splitQuery(const QByteArray &query)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray &part : query.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        out.emplace_back(eq < 0 ? part : part.left(eq), eq < 0 ? QByteArray() : part.mid(eq + 1));
    }
    return out;
}

// The first match wins. A key sent without a value also gives an empty string, so hasQueryKey is
// needed to tell it from an absent one.
QString RecordedRequest::queryValue(const QString &key) const
{
    for (const auto &[k, v] : splitQuery(query))
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
    return {};
}

bool RecordedRequest::hasQueryKey(const QString &key) const
{
    for (const auto &[k, v] : splitQuery(query))
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
            return true;
    return false;
}

ScriptedServer::ScriptedServer(std::vector<ScriptedReply> replies) : m_server(new QTcpServer(this))
{
    for (auto &r : replies)
        m_queue.push_back(std::move(r));
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::onConnection);
    // Port 0 lets the system pick a free port, so several servers can run side by side; port()
    // reads the choice back.
    m_server->listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::close()
{
    m_server->close();
    // Closing the listener leaves accepted sockets open, so each is aborted here; the disconnected
    // handler then updates m_open and m_buffers.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

quint16 ScriptedServer::port() const
{
    return m_server->serverPort();
}

// Take the address while the server is listening: after close() the port reads as 0.
QUrl ScriptedServer::url() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(port()));
}

void ScriptedServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        ++m_open;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            m_buffers.erase(socket);
            // Deferred because the signal can come from inside a call on this same socket, such as
            // the abort() in close().
            socket->deleteLater();
        });
    }
}

void ScriptedServer::onReadable(QTcpSocket *socket)
{
    m_buffers[socket] += socket->readAll();
    for (;;) {
        // Looked up again each round: an answer may close the socket and drop its buffer.
        const auto found = m_buffers.find(socket);
        if (found == m_buffers.end())
            return;
        QByteArray &buffer = found->second;
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const qsizetype q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        // Stays 0 without a Content-Length header, so such a request is complete at its blank
        // line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers[name] = value;
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 covers the blank line's own bytes. With the headers ending at 50 and a length of
        // 10, the request needs 64 bytes; until they are there nothing is consumed, and the next
        // read parses it again from the start.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // Removes just this request, so the bytes of a following one on the same connection stay
        // for the next round.
        buffer.remove(0, end + 4 + length);
        // Recorded before the answer is chosen, so requests() lists it even while its reply is
        // still delayed.
        m_requests.push_back(request);
        respond(socket, request);
    }
}

void ScriptedServer::respond(QTcpSocket *socket, const RecordedRequest &request)
{
    ScriptedReply reply;
    if (!m_queue.empty()) {
        reply = std::move(m_queue.front());
        m_queue.pop_front();
    } else if (m_handler) {
        reply = m_handler(request);
    } else {
        reply = ScriptedReply::json(500, R"({"message":"no scripted reply left"})");
    }
    // A delayed reply can come due after the client has hung up and the socket is deleted; the
    // guard is then null and nothing is sent.
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, reply] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        // Connections dropped without a reply count as answered too.
        ++m_answered;
        if (reply.closeWithoutReply) {
            // Not from inside the read handler: aborting there would free the buffer it is reading.
            QTimer::singleShot(0, guard, [guard] {
                if (guard)
                    guard->abort();
            });
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " +
               QByteArray::number(reply.announcedLength.value_or(reply.body.size())) + "\r\n\r\n";
        if (reply.chunkSize <= 0) {
            out += reply.body;
            guard->write(out);
        } else {
            guard->write(out);
            // Piece n is due n pauses from now: 10 bytes in chunks of 4 with a 5 ms pause go out
            // at 0, 5 and 10 ms.
            for (qsizetype at = 0, n = 0; at < reply.body.size(); at += reply.chunkSize, ++n) {
                const QByteArray piece = reply.body.mid(at, reply.chunkSize);
                QTimer::singleShot(reply.chunkPause * n, guard, [guard, piece] {
                    if (guard)
                        guard->write(piece);
                });
            }
        }
        if (reply.announcedLength) {
            // The added 1 puts the close after the last piece: in the same example 10 / 4 + 1 = 3
            // pauses, so 15 ms.
            const std::chrono::milliseconds last(reply.chunkSize > 0
                                                     ? reply.chunkPause.count() *
                                                           (reply.body.size() / reply.chunkSize + 1)
                                                     : 0);
            // Unlike abort(), disconnectFromHost() first sends what is still waiting to be
            // written.
            QTimer::singleShot(last, guard, [guard] {
                if (guard)
                    guard->disconnectFromHost();
            });
        }
    };
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, this, send);
    else
        send();
}

} // namespace TestSupport
