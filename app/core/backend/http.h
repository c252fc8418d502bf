#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Backend {

using HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

// Gives up the requests sent with it: abort() ends each one still open (the transport drops its
// connection and its send() fails with Core::NetworkError; an answer that already came is not read)
// and every later send with it fails at once without reaching the network.
class RequestAbort
{
public:
    void abort()
    {
        if (m_aborted)
            return;
        m_aborted = true;
        const auto watches = std::exchange(m_watches, {});
        for (const auto &[id, onAbort] : watches)
            onAbort();
    }
    bool aborted() const { return m_aborted; }

    // For transports: `onAbort` runs at abort() while the request is open (until unwatch).
    int watch(std::function<void()> onAbort)
    {
        m_watches.emplace(++m_lastId, std::move(onAbort));
        return m_lastId;
    }
    void unwatch(int id) { m_watches.erase(id); }

private:
    bool m_aborted = false;
    int m_lastId = 0;
    std::map<int, std::function<void()>> m_watches;
};

// One HTTP exchange as plain values, so requests can be built and checked without a network.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    QByteArray body;
    // The token for the Authorization header when the caller must choose it (the auth service's
    // user endpoints); otherwise the transport decides (the session's token or the public key).
    std::optional<QString> bearer;
    // When set, the caller may give the request up through it (see RequestAbort).
    std::shared_ptr<RequestAbort> abort;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HttpResponse
{
    int status = 0;
    HeaderList headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    bool ok() const { return status >= 200 && status < 300; }
};

} // namespace Backend
