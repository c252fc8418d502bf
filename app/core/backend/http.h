#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace Backend {

using HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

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
