/*
 * Accepts TCP connections, frames HTTP requests out of their byte streams and writes the answers.
 * Each admitted socket gets an HttpConnection child, a state machine that reads a head, then a
 * sized or chunked body, and then stays Busy while the handler works. The handler may answer at
 * once or later: respond() finds the connection through its socket, and finish() writes the bytes
 * and returns to reading heads or closes. An allowed WebSocket upgrade puts its bytes back,
 * detaches the connection object and passes the socket to QWebSocketServer. Connection slots, in
 * total and per address, are taken on accept and given back once per socket.
 */
#include "http/httpserver.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcHttp, "standin.http", QtInfoMsg)

namespace StandIn {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(const QByteArray &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// An IPv4-mapped IPv6 address is reduced to its plain IPv4 form, so a client counts under one key
// whichever way its connection came in.
QString addressKey(const QHostAddress &a)
{
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : a.toString();
}

// A descriptor limit of 1024 gives 768 connections, 200 gives 100, and 100000 is capped at 8192.
// An unlimited or unreadable limit gives 4096.
int derivedConnectionCap()
{
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return 4096;
    // descriptors stay free for the database connections, the change feed and stored files
    return int(
        std::clamp<rlim_t>(rl.rlim_cur > 256 ? rl.rlim_cur - 256 : rl.rlim_cur / 2, 16, 8192));
}

// The message goes into the JSON text unescaped, so it must hold no quotes, backslashes or control
// characters; the callers here pass fixed texts.
HttpResponse plainError(int status, const char *message)
{
    HttpResponse r = HttpResponse::json(status, QByteArray(R"({"message":")") + message + "\"}");
    r.setHeader("Connection", "close");
    return r;
}

} // namespace

// The state of one client connection: reads a request, hands it on, waits for its answer, then
// reads the next.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    // The socket is the parent, so this object dies with it. The header timer starts on accept,
    // which also cuts off a client that connects and sends nothing.
    HttpConnection(HttpServer &server, QTcpSocket *socket)
        : QObject(socket), m_server(&server), m_socket(socket), m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        armHeaderTimer();
    }

    // Yields nullptr once upgrade() has detached the connection object from its socket.
    static HttpConnection *of(QTcpSocket *socket)
    {
        return socket ? socket->findChild<HttpConnection *>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
    }

    // The answer to the request being served.
    void finish(const QByteArray &bytes)
    {
        if (m_state != State::Busy) {
            // an answer nobody asked for (a second answer to one request) is not written
            return;
        }
        m_socket->write(bytes);
        if (m_closeAfter) {
            startClosing();
            return;
        }
        m_state = State::Head;
        // Bytes left in m_buf already belong to the next request, so its header time starts now;
        // with an empty buffer the connection counts as idle.
        m_timer->start(m_buf.isEmpty() ? limits().idleTimeoutMs : limits().headerTimeoutMs);
        // Queued, not called directly: a handler may answer inside dispatch(), and a direct call
        // would nest one level deeper for each pipelined request. The call is needed because bytes
        // that came in while Busy were left in the socket and may bring no further readyRead.
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
    }

private:
    // Busy lasts until finish() is called and Closing until the socket ends; pump() parses nothing
    // in either.
    enum class State { Head, Body, Chunked, Busy, Closing };

    const HttpLimits &limits() const { return m_server->m_limits; }

    void armHeaderTimer() { m_timer->start(limits().headerTimeoutMs); }

    // A time-out cuts the connection without an answer. Busy is exempt, so this timer sets no
    // bound on how long a handler may take.
    void onTimeout()
    {
        if (m_state == State::Busy)
            return;
        if (m_state == State::Closing) {
            m_socket->abort();
            return;
        }
        m_socket->abort();
    }

    void onReadyRead()
    {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_state == State::Closing) {
            // Bytes that arrive after the closing answer are thrown away but counted, so a client
            // that keeps sending is cut off at lingerBytes.
            m_drained += m_socket->skip(m_socket->bytesAvailable());
            if (m_drained > limits().lingerBytes)
                m_socket->abort();
            return;
        }
        if (m_state == State::Busy)
            return; // the next request waits in the socket until this one is answered
        // While a partial head sits in m_buf, later bytes do not restart the timer, so a head sent
        // one byte at a time still has to be complete within the header time.
        const bool wasIdle = m_buf.isEmpty() && m_state == State::Head;
        m_buf += m_socket->readAll();
        if (wasIdle && !m_buf.isEmpty())
            armHeaderTimer();
        pump();
    }

    // Runs the states until more bytes are needed or a request has been dispatched. It returns
    // after dispatch() even if the answer is already written, because finish() has then queued the
    // next round.
    void pump()
    {
        for (;;) {
            if (m_state == State::Head) {
                if (!readHead())
                    return;
            } else if (m_state == State::Body) {
                if (m_buf.size() < m_remaining) {
                    // Restarted on each arrival: a slow body may go on, a stalled one is cut off.
                    m_timer->start(limits().idleTimeoutMs);
                    return;
                }
                m_request.body = m_buf.left(m_remaining);
                m_buf.remove(0, m_remaining);
                dispatch();
                return;
            } else if (m_state == State::Chunked) {
                if (!readChunks())
                    return;
            } else {
                return;
            }
        }
    }

    // Parses the head when it is complete; false when more bytes are needed or the connection ends.
    bool readHead()
    {
        // empty lines before a request line are ignored
        while (m_buf.startsWith("\r\n"))
            m_buf.remove(0, 2);
        // The search resumes three bytes before the old end because the terminator may be split
        // between reads: if one read ends in \r\n\r and the next starts with \n, a search from the
        // old end would miss it.
        const qsizetype end = m_buf.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_scanned - 3));
        if (end < 0) {
            m_scanned = m_buf.size();
            if (m_buf.size() > limits().maxHead)
                fail(431, "Request header fields too large");
            return false;
        }
        m_scanned = 0;
        // Needed besides the check above, since a single read can bring an overlong head together
        // with its terminator.
        if (end > limits().maxHead) {
            fail(431, "Request header fields too large");
            return false;
        }
        const QByteArray head = m_buf.left(end);
        // Counts the four terminator bytes too. The head stays in m_buf until the upgrade test is
        // done, because upgrade() has to give it back to the socket.
        m_headBytes = end + 4;
        m_request = HttpRequest();
        m_closeAfter = false;
        const char *refusal = parseHead(head);
        if (refusal) {
            fail(400, refusal);
            return false;
        }
        if (m_request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            upgrade();
            return false;
        }
        m_buf.remove(0, m_headBytes);
        const bool expectsContinue =
            m_request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0;
        // Continue is sent only when the body will be read; a declared length over maxBody gets
        // the final answer straight away.
        if (expectsContinue && (m_chunked || (m_remaining > 0 && m_remaining <= limits().maxBody)))
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        if (m_chunked) {
            m_state = State::Chunked;
            m_chunkLeft = -1;
            return true;
        }
        if (m_remaining > limits().maxBody) {
            // the body is never read: the answer closes the connection
            m_request.bodyTooLarge = true;
            m_closeAfter = true;
            m_buf.clear();
            dispatch();
            return false;
        }
        if (m_remaining == 0) {
            dispatch();
            return false;
        }
        m_state = State::Body;
        return true;
    }

    // Fills m_request from the head; yields the reason of a refusal or nullptr.
    const char *parseHead(const QByteArray &head)
    {
        // Splitting at \n alone exposes a bare line feed, as such a line lacks its \r. The last
        // line is exempt because the head was cut just before its final CRLF.
        const QList<QByteArray> lines = head.split('\n');
        for (const QByteArray &l : lines)
            if (!l.endsWith('\r') && &l != &lines.back())
                return "Bad line ending";
        auto stripped = [](QByteArray l) {
            if (l.endsWith('\r'))
                l.chop(1);
            return l;
        };
        const QByteArray requestLine = stripped(lines.front());
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
            return "Malformed request line";
        if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
            return "Unsupported HTTP version";
        const bool http10 = parts[2] == "HTTP/1.0";
        m_request.method = parts[0];
        const QByteArray target = parts[1];
        if (!target.startsWith('/'))
            return "Malformed request target";
        for (const char c : target)
            if (uchar(c) <= 0x20 || uchar(c) == 0x7f)
                return "Malformed request target";
        // The query is split off before percent-decoding, so an encoded %3F stays part of the
        // path.
        const qsizetype q = target.indexOf('?');
        const QByteArray rawPath = q < 0 ? target : target.left(q);
        m_request.path = QUrl::fromPercentEncoding(rawPath);
        m_request.query = decodeQuery(q < 0 ? QByteArray() : target.mid(q + 1));

        std::vector<QByteArray> lengths;
        bool hasTransferEncoding = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = stripped(lines[i]);
            if (line.startsWith(' ') || line.startsWith('\t'))
                return "Folded header lines are not accepted";
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return "Malformed header line";
            const QByteArray name = line.left(colon).toLower();
            // Also refuses a blank before the colon: "Host : x" gives the name "host " with a
            // trailing space, which is no token.
            if (!isToken(name))
                return "Malformed header name";
            const QByteArray value = line.mid(colon + 1).trimmed();
            for (const char c : value)
                if (c == '\r' || c == '\n' || c == '\0')
                    return "Malformed header value";
            // Lengths are collected apart from the other headers, so "5, 5" on one line and two
            // lines of 5 are treated alike: equal values count as one, while 5 and 6 are refused
            // below.
            if (name == "content-length") {
                for (const QByteArray &item : value.split(','))
                    lengths.push_back(item.trimmed());
                continue;
            }
            if (name == "transfer-encoding")
                hasTransferEncoding = true;
            // Repeated headers are joined into one comma-separated value, in the order received.
            auto it = m_request.headers.find(name);
            if (it == m_request.headers.end())
                m_request.headers.emplace(name, value);
            else
                it->second += ", " + value;
        }
        m_remaining = 0;
        m_chunked = false;
        if (hasTransferEncoding) {
            // a body framed two ways is a smuggling attempt: the connection is not trusted further
            if (!lengths.empty())
                return "Both Content-Length and Transfer-Encoding";
            // The whole joined value must be "chunked", so "gzip, chunked" and a repeated header
            // are refused too; readChunks() undoes no other coding.
            if (http10 || m_request.header("transfer-encoding").toLower() != "chunked")
                return "Unsupported Transfer-Encoding";
            m_chunked = true;
        } else if (!lengths.empty()) {
            for (const QByteArray &l : lengths)
                if (l != lengths.front())
                    return "Conflicting Content-Length values";
            const QByteArray &l = lengths.front();
            // Eighteen digits at most keep the value below 10^18, so the conversion to qint64
            // cannot overflow.
            if (l.isEmpty() || l.size() > 18 ||
                !std::all_of(l.begin(), l.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return "Malformed Content-Length";
            m_remaining = l.toLongLong();
            m_request.headers["content-length"] = l;
        }
        const QByteArray connection = m_request.header("connection").toLower();
        // HTTP/1.1 stays open unless the client asks to close; HTTP/1.0 closes unless it asks for
        // keep-alive.
        m_closeAfter =
            connection.contains("close") || (http10 && !connection.contains("keep-alive"));
        m_request.remoteAddress = addressKey(m_socket->peerAddress());
        return nullptr;
    }

    // Decodes a chunked body as it arrives; false when more bytes are needed or the connection
    // ends.
    bool readChunks()
    {
        for (;;) {
            if (m_chunkLeft < 0) {
                const qsizetype eol = m_buf.indexOf("\r\n");
                if (eol < 0) {
                    // Bounds a size line that never ends, extensions included.
                    if (m_buf.size() > 1024)
                        fail(400, "Malformed chunk");
                    else
                        m_timer->start(limits().idleTimeoutMs);
                    return false;
                }
                QByteArray sizeText = m_buf.left(eol);
                const qsizetype semi = sizeText.indexOf(';');
                if (semi >= 0)
                    sizeText.truncate(semi);
                sizeText = sizeText.trimmed();
                bool ok = false;
                // Fifteen hex digits are 60 bits and fit a qint64. "1a;name=x" has lost its
                // extension by now and gives 26.
                const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : -1;
                // The digit check is needed as well because toLongLong() takes forms such as "+5"
                // and "0x10", which are not valid chunk sizes.
                if (!ok || size < 0 || !std::all_of(sizeText.begin(), sizeText.end(), [](char c) {
                        return std::isxdigit(uchar(c));
                    })) {
                    fail(400, "Malformed chunk");
                    return false;
                }
                m_buf.remove(0, eol + 2);
                if (size == 0) {
                    m_chunkLeft = 0;
                    m_inTrailer = true;
                } else {
                    // The announced size is counted before its data is awaited, so the decoded
                    // body never grows past maxBody. The handler still gets the request, with an
                    // empty body and bodyTooLarge set, and writes the answer.
                    if (m_request.body.size() + size > limits().maxBody) {
                        m_request.body.clear();
                        m_request.bodyTooLarge = true;
                        m_closeAfter = true;
                        m_buf.clear();
                        dispatch();
                        return false;
                    }
                    m_chunkLeft = size;
                }
            }
            if (m_inTrailer) {
                const qsizetype eol = m_buf.indexOf("\r\n");
                if (eol < 0) {
                    if (m_buf.size() > limits().maxHead)
                        fail(400, "Malformed chunk trailer");
                    return false;
                }
                // Trailer lines are dropped and never reach the request's headers; the empty line
                // ends the request.
                m_buf.remove(0, eol + 2);
                if (eol == 0) {
                    m_inTrailer = false;
                    m_chunkLeft = -1;
                    dispatch();
                    return false;
                }
                continue;
            }
            // chunk data followed by CRLF
            if (m_buf.size() < m_chunkLeft + 2) {
                m_timer->start(limits().idleTimeoutMs);
                return false;
            }
            // For size 5 the code waits for 7 bytes and expects CRLF at offset 5. Anything else
            // means that size and data disagree, and all later bytes would be framed wrongly.
            if (m_buf.mid(m_chunkLeft, 2) != "\r\n") {
                fail(400, "Malformed chunk");
                return false;
            }
            m_request.body += m_buf.left(m_chunkLeft);
            m_buf.remove(0, m_chunkLeft + 2);
            m_chunkLeft = -1;
        }
    }

    // Busy must be set before the handler runs, because it may answer at once and finish() ignores
    // answers in other states. The request is moved out, so m_request must not be read again until
    // readHead() resets it.
    void dispatch()
    {
        m_state = State::Busy;
        m_timer->stop();
        if (m_request.remoteAddress.isEmpty())
            m_request.remoteAddress = addressKey(m_socket->peerAddress());
        if (m_server->m_handler)
            m_server->m_handler(std::move(m_request), QPointer<QTcpSocket>(m_socket));
        else
            finish(serialize(plainError(404, "Not found")));
    }

    void upgrade()
    {
        m_state = State::Busy;
        m_timer->stop();
        m_request.remoteAddress = addressKey(m_socket->peerAddress());
        QPointer<QTcpSocket> guard(m_socket);
        // The guard is null if the socket, and this object with it, was destroyed during the
        // filter call; members must not be touched then.
        if (!m_server->m_upgrade || !m_server->m_upgrade(m_request, guard)) {
            if (guard)
                startClosing();
            return;
        }
        // the WebSocket server reads the handshake itself: the bytes go back into the socket
        for (qsizetype i = m_buf.size() - 1; i >= 0; --i)
            m_socket->ungetChar(m_buf.at(i));
        m_buf.clear();
        QTcpSocket *socket = m_socket;
        HttpServer *server = m_server;
        // Detaching comes before the hand-over, or onReadyRead() would consume the handshake.
        // Without a parent this object is no longer found by of(), and deleteLater() is used
        // because its own methods are still on the call stack.
        socket->disconnect(this);
        deleteLater();
        setParent(nullptr);
        server->handOver(socket);
    }

    // Busy is set only so that finish() accepts the answer. The connection must close, since after
    // a framing error there is no telling where the next request starts.
    void fail(int status, const char *message)
    {
        m_state = State::Busy;
        m_closeAfter = true;
        finish(serialize(plainError(status, message)));
    }

    // Answers that end the connection: the write side is shut once the answer is out, unread bytes
    // are drained for a while so that the client can read the answer instead of a reset.
    void startClosing()
    {
        m_state = State::Closing;
        m_buf.clear();
        m_timer->start(limits().lingerMs);
        auto shutWrite = [this] {
            // shutdown() acts on the descriptor and would cut off bytes Qt still holds in its own
            // buffer, so that buffer must be empty first.
            if (m_socket->bytesToWrite() == 0 &&
                m_socket->state() == QAbstractSocket::ConnectedState)
                ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, shutWrite);
        m_socket->flush();
        // Called once directly as well, for the case that nothing is left to write and no
        // bytesWritten signal follows.
        shutWrite();
        // Drains what is already waiting in the socket, for which no new readyRead may come.
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
    }

    HttpServer *m_server;
    QTcpSocket *m_socket;
    QTimer *m_timer;
    State m_state = State::Head;
    // Bytes taken from the socket but not yet used; while Busy it can hold the start of the next
    // request.
    QByteArray m_buf;
    // Length of the part of m_buf already searched for the end of the head.
    qsizetype m_scanned = 0;
    qsizetype m_headBytes = 0;
    HttpRequest m_request;
    // The declared body length; it is not counted down as bytes arrive.
    qint64 m_remaining = 0;
    bool m_chunked = false;
    // -1 while a size line is due, otherwise the full size of the awaited chunk, or 0 in the
    // trailer.
    qint64 m_chunkLeft = -1;
    bool m_inTrailer = false;
    bool m_closeAfter = false;
    qint64 m_drained = 0;
};

HttpServer::HttpServer(QObject *parent)
    : QObject(parent), m_tcp(new QTcpServer(this)),
      m_ws(new QWebSocketServer(QStringLiteral("standin"), QWebSocketServer::NonSecureMode, this))
{
    m_limits.maxConnections = derivedConnectionCap();
    connect(m_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    connect(m_tcp, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        // out of descriptors: stop accepting for a moment instead of spinning on the listening
        // socket
        qCWarning(lcHttp) << "cannot accept a connection:" << e;
        m_tcp->pauseAccepting();
        QTimer::singleShot(200, m_tcp, [tcp = m_tcp] { tcp->resumeAccepting(); });
    });
    connect(m_ws, &QWebSocketServer::newConnection, this, &HttpServer::newWebSocketConnection);
}

HttpServer::~HttpServer() = default;

// Open connections read the limits through the server, so new values apply to them from their next
// check or timer start. A maxConnections of zero or less is replaced by the derived cap.
void HttpServer::setLimits(const HttpLimits &limits)
{
    m_limits = limits;
    if (m_limits.maxConnections <= 0)
        m_limits.maxConnections = derivedConnectionCap();
}

// With port 0 the system picks a free port, and the result tells which.
quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_tcp->listen(address, port) ? m_tcp->serverPort() : 0;
}

bool HttpServer::hasPendingWebSocketConnections() const
{
    return m_ws->hasPendingConnections();
}

std::unique_ptr<QWebSocket> HttpServer::nextPendingWebSocketConnection()
{
    std::unique_ptr<QWebSocket> ws(m_ws->nextPendingConnection());
    // The WebSocket does not delete the connection it was made from; it takes it with it.
    std::erase_if(m_handedOver, [&](const QPointer<QTcpSocket> &socket) {
        if (!socket)
            return true;
        // A WebSocket is matched to its TCP socket by peer address and port. Entries whose socket
        // is gone are removed on the way, and without a WebSocket nothing matches.
        if (!ws || socket->peerPort() != ws->peerPort() ||
            socket->peerAddress() != ws->peerAddress())
            return false;
        // As a child the TCP socket is destroyed with the WebSocket, which gives back the
        // connection slot at the latest then.
        socket->setParent(ws.get());
        return true;
    });
    return ws;
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        const QString address = addressKey(socket->peerAddress());
        // The lookup creates an entry of 0 for a new address; the refusal below removes it again
        // if nothing was counted.
        int &mine = m_perAddress[address];
        if (mine >= m_limits.perAddress) {
            socket->write(serialize(plainError(503, "Too many connections from this address")));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // If the socket has already ended, its disconnected signal came before the connect
            // above and will not delete it.
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            if (mine == 0)
                m_perAddress.erase(address);
            continue;
        }
        ++mine;
        ++m_open;
        // bytes wait in the kernel, not in memory, while a request is being served
        socket->setReadBufferSize(1024 * 1024);
        // The slot is given back once, when the connection ends or its socket goes, whichever
        // comes first: a socket handed to the WebSocket server may outlive its connection.
        auto released = std::make_shared<bool>(false);
        const auto giveBack = [this, address, released] {
            if (!std::exchange(*released, true))
                release(address);
        };
        connect(socket, &QObject::destroyed, this, giveBack);
        connect(socket, &QTcpSocket::disconnected, this, giveBack);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Owned by the socket, so no pointer is kept here.
        new HttpConnection(*this, socket);
        if (m_open >= m_limits.maxConnections)
            m_tcp->pauseAccepting();
    }
}

// Runs once per counted socket. An entry is erased when it reaches 0, so the map does not grow
// with every address ever seen.
void HttpServer::release(const QString &address)
{
    auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it->second <= 0)
        m_perAddress.erase(it);
    --m_open;
    if (m_open < m_limits.maxConnections)
        m_tcp->resumeAccepting();
}

void HttpServer::handOver(QTcpSocket *socket)
{
    // From here a disconnect must not delete the socket, as the WebSocket side still uses it. The
    // signals that give back the slot stay connected, so upgraded connections go on counting
    // towards the limits.
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Recorded before handleConnection(), because nextPendingWebSocketConnection() looks the
    // socket up in this list.
    m_handedOver.emplace_back(socket);
    // 0 lifts the read buffer limit that was set on accept.
    socket->setReadBufferSize(0);
    m_ws->handleConnection(socket);
}

void HttpServer::respond(const QPointer<QTcpSocket> &socket, const HttpResponse &response,
                         bool headOnly)
{
    // An answer that comes after the client has gone is dropped silently, so handlers may respond
    // late.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (HttpConnection *c = HttpConnection::of(socket))
        c->finish(serialize(response, headOnly));
    else
        socket->write(serialize(response, headOnly));
}

// Ends the connection at once without an answer and discards unsent bytes; the disconnect gives
// back its slot.
void HttpServer::drop(const QPointer<QTcpSocket> &socket)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->abort();
}

} // namespace StandIn

#include "httpserver.moc"
