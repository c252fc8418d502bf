#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <future>
#include <map>
#include <utility>

namespace StandInTests {

struct RawResponse
{
    int status = 0;                           // 0: no complete answer (closed or timed out)
    std::map<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// A blocking HTTP/1.1 client over a plain socket, for byte-exact requests. It blocks, so it runs on
// a thread of its own (offThread) while the gateway's event loop keeps running.
class RawClient
{
public:
    explicit RawClient(quint16 port, const char *fromAddress = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_fd >= 0; }
    bool send(const QByteArray &bytes);
    // Reads one answer (framed by Content-Length).
    RawResponse read(int timeoutMs = 10000);
    // Whether the server closes the connection within the time (all bytes up to then are
    // discarded).
    bool closedWithin(int timeoutMs);

private:
    bool fill(int timeoutMs);
    int m_fd = -1;
    QByteArray m_buf;
    bool m_eof = false;
};

// Runs `f` on a new thread while this thread's event loop runs; yields its result.
template <class F>
auto offThread(F f) -> decltype(f())
{
    QEventLoop loop;
    auto done = std::async(std::launch::async, [&] {
        struct Quit
        {
            QEventLoop &l;
            ~Quit() { QMetaObject::invokeMethod(&l, &QEventLoop::quit, Qt::QueuedConnection); }
        } quit{loop};
        return f();
    });
    loop.exec();
    return done.get();
}

} // namespace StandInTests
