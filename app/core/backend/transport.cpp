#include "core/backend/transport.h"

#include "core/errors/failures.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

#include <algorithm>
#include <coroutine>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace Backend {

namespace {

// The body of a request that must reach the server at most once. The HTTP stack sends a request
// again on its own when a connection closes before the answer's status line (a keep-alive
// connection the server dropped, or a server that went away after reading the request); for that it
// rewinds the body. This body cannot be rewound, so the stack ends the reply with
// ContentReSendError instead, and a sale or a token refresh is never applied twice behind the
// caller's back.
class SendOnceBody final : public QIODevice
{
public:
    explicit SendOnceBody(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 pos) override { return pos == QIODevice::pos() && QIODevice::seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_read);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

bool mayBeResent(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

} // namespace

// Waits for one reply. The end of the reply resumes the waiting send() from the event loop (a
// queued hop, so callers never run inside the network stack's signal); abortAll() resumes it at
// once instead. While it waits it is listed in the transport's m_waiting.
class NetworkTransport::ReplyEnd
{
public:
    ReplyEnd(NetworkTransport &transport, QNetworkReply *reply)
        : m_transport(transport), m_reply(reply)
    {
    }
    ReplyEnd(const ReplyEnd &) = delete;
    ReplyEnd &operator=(const ReplyEnd &) = delete;
    ~ReplyEnd() { std::erase(m_transport.m_waiting, this); }

    struct Awaiter
    {
        ReplyEnd &end;
        bool await_ready() const noexcept { return end.m_reply->isFinished(); }
        void await_suspend(std::coroutine_handle<> waiter) { end.suspend(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return Awaiter{*this}; }

    QNetworkReply *reply() const { return m_reply; }
    // Resumes the waiting send() once; it may destroy this awaiter before returning.
    void wake()
    {
        std::erase(m_transport.m_waiting, this);
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

private:
    void suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_transport.m_waiting.push_back(this);
        // Queued to m_context: a wake-up still queued when this is gone is dropped with it.
        QObject::connect(
            m_reply, &QNetworkReply::finished, &m_context, [this] { wake(); },
            Qt::QueuedConnection);
    }

    NetworkTransport &m_transport;
    QNetworkReply *m_reply;
    std::coroutine_handle<> m_waiter;
    QObject m_context;
};

NetworkTransport::NetworkTransport() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

NetworkTransport::~NetworkTransport()
{
    abortAll();
}

void NetworkTransport::abortAll()
{
    m_closed = true;
    // One at a time, taken afresh each round: a resumed caller may end other requests meanwhile.
    while (!m_waiting.empty()) {
        ReplyEnd *waiting = m_waiting.front();
        waiting->reply()->abort(); // finished now; its queued wake-up goes with the awaiter
        waiting->wake();
    }
}

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request)
{
    if (m_closed || (request.abort && request.abort->aborted()))
        throw Core::NetworkError(u"Operation canceled"_s);
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    QNetworkReply *raw = nullptr;
    if (mayBeResent(request.method)) {
        raw = m_manager->sendCustomRequest(req, request.method, request.body);
    } else {
        // Streamed from the body as it is (not from the stack's own rewindable copy).
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        req.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto *body = new SendOnceBody(request.body);
        raw = m_manager->sendCustomRequest(req, request.method, body);
        body->setParent(raw); // read until the reply ends; deleted with it
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    ReplyEnd ended(*this, reply.get());
    // Given up: the connection is dropped at once (finished now, its queued wake-up resumes this).
    const int watch = request.abort ? request.abort->watch([r = reply.get()] { r->abort(); }) : 0;
    co_await ended;
    if (request.abort) {
        request.abort->unwatch(watch);
        if (request.abort->aborted()) // also an answer that came before the abort: never read
            throw Core::NetworkError(u"Operation canceled"_s);
    }
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw Core::NetworkError(reply->errorString());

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
    if (m_apiKey.isEmpty()) {
        // A build without its public key reaches no backend: say so in words, before the backend
        // answers in its own.
        throw Core::PlainMessage(QStringLiteral("El programa no está configurado para conectarse "
                                                "al servidor: falta su clave de acceso."));
    }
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
