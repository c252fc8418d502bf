/*
 * Looks up and sets headers in plain lists, comparing names without regard to case and taking the
 * first match.
 */
#include "core/backend/http.h"

namespace Backend {

static bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Replacing in place keeps the entry's position and its first spelling.
    for (auto &h : headers) {
        if (sameName(h.first, name)) {
            h.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

// Tells an absent header from one with an empty value; header() gives an empty array for both.
bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

} // namespace Backend
