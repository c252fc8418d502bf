/*
 * Gives access to the parts of a request, builds responses and converts between these values and
 * their wire form. decodeQuery() turns the raw query into ordered pairs that queryValue()
 * searches, and serialize() writes a response whose headers were set by json(), setHeader() or
 * directly.
 */
#include "http/httptypes.h"

#include <QUrl>

namespace StandIn {

// The name is not folded here, so it must be given in lower case, as the parser stores it. Absent
// and empty headers both give an empty result; hasHeader() tells them apart.
QByteArray HttpRequest::header(const QByteArray &lowerName) const
{
    const auto it = headers.find(lowerName);
    return it == headers.end() ? QByteArray() : it->second;
}

bool HttpRequest::hasHeader(const QByteArray &lowerName) const
{
    return headers.find(lowerName) != headers.end();
}

std::optional<QString> HttpRequest::queryValue(const QString &key) const
{
    // For a repeated key the first value wins; the others can be reached only through the list
    // itself.
    for (const auto &[k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

// Replaces the first header of that name in any letter case. A header meant to appear twice has to
// be appended to the list directly.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Keeps the status line complete for other codes; clients go by the number.
    default:
        return "Status";
    }
}

QByteArray serialize(const HttpResponse &response, bool headOnly)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    for (const auto &[k, v] : response.headers)
        out += k + ": " + v + "\r\n";
    // Added to each answer, so the header list must not carry its own. With headOnly it still
    // gives the size of the body left out, as HEAD expects.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (!headOnly)
        out += response.body;
    return out;
}

std::vector<std::pair<QString, QString>> decodeQuery(const QByteArray &rawQuery)
{
    std::vector<std::pair<QString, QString>> out;
    if (rawQuery.isEmpty())
        return out;
    for (const QByteArray &part : rawQuery.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first "=" splits: "q=a=b" gives q and "a=b", and "flag" gives flag with an
        // empty value.
        const qsizetype eq = part.indexOf('=');
        QByteArray key = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Done before percent-decoding, so that an encoded %2B comes out as a real plus.
        key.replace('+', ' ');
        value.replace('+', ' ');
        out.emplace_back(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                         QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

} // namespace StandIn
