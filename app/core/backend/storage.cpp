#include "core/backend/storage.h"

#include "core/backend/limitedcall.h"
#include "core/backend/query.h"
#include "core/backend/replyfailure.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Backend {

namespace detail {

QByteArray encodeObjectPath(const QString &path)
{
    QString clean = path;
    // Leading slashes are dropped first, so "/a/b c.png" gives "a/b%20c.png"; a trailing or
    // doubled slash further on leaves an empty segment, which is refused below.
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    const QStringList segments = clean.split(QLatin1Char('/'));
    QByteArray out;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw Core::PlainMessage(u"El nombre del archivo no es válido: %1"_s.arg(path));
        if (!out.isEmpty())
            out.append('/');
        // Each segment is encoded by itself, because encoding the whole path would turn its
        // separators into %2F.
        out.append(QUrl::toPercentEncoding(segment));
    }
    return out;
}

} // namespace detail

StorageBucket::StorageBucket(Transport &keyed, QUrl storageBase, QString bucket,
                             std::chrono::milliseconds limit, const Core::Clock &clock)
    : m_transport(keyed), m_base(std::move(storageBase)), m_bucket(std::move(bucket)),
      m_limit(limit), m_clock(clock)
{
    detail::encodeObjectPath(m_bucket); // refuses a bucket name with path syntax
    if (m_bucket.contains(QLatin1Char('/')))
        throw Core::PlainMessage(u"El nombre del depósito no es válido: %1"_s.arg(m_bucket));
}

QUrl StorageBucket::objectUrl(const QString &prefix, const QString &path) const
{
    // Put together from encoded bytes and parsed as encoded, so that a "%20" is not encoded again
    // as "%2520". With prefix "/object/", bucket "fotos" and path "a/b.png" the result ends in
    // "/object/fotos/a/b.png"; without a path it ends at the bucket.
    QByteArray url = m_base.toEncoded() + prefix.toUtf8() + QUrl::toPercentEncoding(m_bucket);
    if (!path.isEmpty())
        url += '/' + detail::encodeObjectPath(path);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QCoro::Task<HttpResponse> StorageBucket::send(HttpRequest request)
{
    auto sending = sendWithin(m_transport, std::move(request), m_limit, m_clock);
    HttpResponse response = co_await sending;
    if (!response.ok()) {
        RestFailure failure = storageFromReply(response.status, response.body);
        if (auto *backend = std::get_if<Core::BackendError>(&failure))
            throw *backend;
        throw std::get<Core::NetworkError>(failure);
    }
    co_return response;
}

static QByteArray jsonBody(const Core::Json &body)
{
    // With replace, invalid UTF-8 becomes the replacement character; the default handler would
    // throw instead.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, Core::Json::error_handler_t::replace));
}

QCoro::Task<> StorageBucket::upload(QString path, QByteArray bytes, UploadOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.url = objectUrl(u"/object/"_s, path);
    request.setHeader("Content-Type", options.contentType.toUtf8());
    request.setHeader("cache-control",
                      "max-age=" + QByteArray::number(options.cacheControlSeconds));
    request.setHeader("x-upsert", options.overwrite ? "true" : "false");
    request.body = std::move(bytes);
    co_await send(std::move(request));
}

QCoro::Task<Core::Json> StorageBucket::listObjects(QString prefix, ListOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.url = objectUrl(u"/object/list/"_s, {});
    request.setHeader("Content-Type", "application/json");
    Core::Json body = Core::Json::object();
    body["prefix"] = prefix.toStdString();
    body["limit"] = options.limit;
    body["offset"] = options.offset;
    body["sortBy"] = {{"column", "name"}, {"order", "asc"}};
    request.body = jsonBody(body);
    const HttpResponse response = co_await send(std::move(request));
    std::optional<Core::Json> rows = Core::parseJson(response.body);
    // A successful status with an unreadable body is reported as a network error, so callers do
    // not take it for an empty folder.
    if (!rows || !rows->is_array())
        throw Core::NetworkError(u"El servidor envió una respuesta que no se puede leer."_s);
    co_return std::move(*rows);
}

QCoro::Task<QStringList> StorageBucket::list(QString prefix, ListOptions options)
{
    const Core::Json rows = co_await listObjects(std::move(prefix), options);
    QStringList names;
    for (const auto &row : rows)
        if (const std::optional<QString> name = Core::maybeText(row, "name"))
            names << *name;
    co_return names;
}

QCoro::Task<QStringList> StorageBucket::remove(QStringList paths)
{
    // With nothing to remove, no request is sent.
    if (paths.isEmpty())
        co_return QStringList();
    Core::Json prefixes = Core::Json::array();
    for (const QString &p : paths) {
        // Called for its check alone: the body carries the path unencoded, and one bad path throws
        // before anything is sent.
        detail::encodeObjectPath(p);
        prefixes.push_back(p.toStdString());
    }
    HttpRequest request;
    request.method = "DELETE";
    request.url = objectUrl(u"/object/"_s, {});
    request.setHeader("Content-Type", "application/json");
    request.body = jsonBody(Core::Json{{"prefixes", prefixes}});
    const HttpResponse response = co_await send(std::move(request));
    QStringList removed;
    if (const std::optional<Core::Json> rows = Core::parseJson(response.body);
        rows && rows->is_array())
        for (const auto &row : *rows)
            if (const std::optional<QString> name = Core::maybeText(row, "name"))
                removed << *name;
    co_return removed;
}

QCoro::Task<> StorageBucket::move(QString from, QString to)
{
    detail::encodeObjectPath(from);
    detail::encodeObjectPath(to);
    HttpRequest request;
    request.method = "POST";
    // The address names no bucket; the body gives it once, for source and destination alike.
    request.url = QUrl::fromEncoded(m_base.toEncoded() + "/object/move", QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    request.body = jsonBody(Core::Json{{"bucketId", m_bucket.toStdString()},
                                       {"sourceKey", from.toStdString()},
                                       {"destinationKey", to.toStdString()}});
    co_await send(std::move(request));
}

QCoro::Task<QByteArray> StorageBucket::download(QString path)
{
    HttpRequest request;
    request.url = objectUrl(u"/object/"_s, path);
    const HttpResponse response = co_await send(std::move(request));
    co_return response.body;
}

} // namespace Backend
