/*
 * A small blocking HTTP client on a plain TCP socket, for tests that need control over the exact
 * bytes and the source address. The constructor connects, send() writes, and read() and
 * closedWithin() both draw on fill(), which adds arriving bytes to a shared buffer and notes the
 * end of the stream. Bytes beyond one answer stay in the buffer for the next read().
 */
#include "rawclient.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace StandInTests {

RawClient::RawClient(quint16 port, const char *fromAddress)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, fromAddress, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Binding first fixes the source address the server sees; port 0 lets the kernel choose a free
    // one.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(m_fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawClient::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. One call may take only part of the bytes, hence the
        // loop.
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return m_fd >= 0;
}

bool RawClient::fill(int timeoutMs)
{
    if (m_fd < 0 || m_eof)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_buf.append(chunk, n);
    return true;
}

RawResponse RawClient::read(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return std::max<int>(0, timeoutMs - int(timer.elapsed())); };
    RawResponse r;
    qsizetype end = -1;
    while ((end = m_buf.indexOf("\r\n\r\n")) < 0)
        if (!fill(left()))
            return r;
    const QList<QByteArray> lines = m_buf.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // An answer without this header counts as having no body, which suits a 204.
    const qsizetype length = r.headers["content-length"].toLongLong();
    while (m_buf.size() < end + 4 + length)
        if (!fill(left()))
            return r;
    r.body = m_buf.mid(end + 4, length);
    m_buf.remove(0, end + 4 + length);
    // Set last, so an answer cut short by a time-out or a close carries no status from its head.
    r.status = statusLine.value(1).toInt();
    return r;
}

bool RawClient::closedWithin(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_eof) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0)
            return false;
        fill(left);
        // Late bytes are dropped, as only the closing matters here.
        m_buf.clear();
    }
    return true;
}

} // namespace StandInTests
