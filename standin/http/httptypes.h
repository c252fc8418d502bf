#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace StandIn {

// One HTTP request as the services see it: decoded path and query, lower-case header names.
struct HttpRequest
{
    QByteArray method;
    QString path;                                   // percent-decoded
    std::vector<std::pair<QString, QString>> query; // decoded, '+' read as a space
    std::map<QByteArray, QByteArray> headers;       // lower-case names
    QByteArray body;
    QString remoteAddress;
    bool bodyTooLarge = false; // announced or sent beyond the limit; `body` stays empty

    QByteArray header(const QByteArray &lowerName) const;
    bool hasHeader(const QByteArray &lowerName) const;
    std::optional<QString> queryValue(const QString &key) const;
};

struct HttpResponse
{
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QByteArray &body);
    static HttpResponse empty(int status);
    void setHeader(const QByteArray &name, const QByteArray &value);
};

QByteArray reasonPhrase(int status);
// The raw bytes of a response on the wire (status line, headers, Content-Length, body).
QByteArray serialize(const HttpResponse &response, bool headOnly = false);
// Splits a raw query string into decoded pairs ('+' is a space, then percent-decoding).
std::vector<std::pair<QString, QString>> decodeQuery(const QByteArray &rawQuery);

} // namespace StandIn
