#pragma once

#include "core/backend/transport.h"
#include "core/json/row.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace Core {
class Clock;
}

namespace Backend {

struct UploadOptions
{
    int cacheControlSeconds = 3600;
    QString contentType = QStringLiteral("application/octet-stream");
    bool overwrite = false;
};

struct ListOptions
{
    int limit = 100;
    int offset = 0;
};

// One bucket of the storage service. Object paths are "folder/name"; every segment is
// percent-encoded, and empty, "." and ".." segments are refused (Core::PlainMessage), so a name can
// never leave its folder. Answered refusals are Core::BackendError with the service's code
// ("NoSuchKey") and real status. Each call ends by itself: after the bucket's limit its request is
// aborted and it fails with Core::TimeoutError.
class StorageBucket
{
public:
    StorageBucket(Transport &keyed, QUrl storageBase, QString bucket,
                  std::chrono::milliseconds limit, const Core::Clock &clock);

    QCoro::Task<> upload(QString path, QByteArray bytes, UploadOptions options = {});
    // Names (relative to `prefix`) of the objects and folders under it, sorted by name ascending.
    QCoro::Task<QStringList> list(QString prefix = {}, ListOptions options = {});
    // The same listing as the service sends it: objects with `name`, `updated_at`, `created_at`, ….
    QCoro::Task<Core::Json> listObjects(QString prefix = {}, ListOptions options = {});
    // The names actually removed; a missing or forbidden object is simply absent from the answer.
    QCoro::Task<QStringList> remove(QStringList paths);
    QCoro::Task<> move(QString from, QString to);
    QCoro::Task<QByteArray> download(QString path);

    const QString &bucket() const { return m_bucket; }

private:
    QUrl objectUrl(const QString &prefix, const QString &path) const;
    QCoro::Task<HttpResponse> send(HttpRequest request);

    Transport &m_transport;
    QUrl m_base;
    QString m_bucket;
    std::chrono::milliseconds m_limit;
    const Core::Clock &m_clock;
};

class StorageClient
{
public:
    // `limit`: how long each call may take unless its bucket is opened with a limit of its own.
    StorageClient(Transport &keyed, QUrl storageBase, std::chrono::milliseconds limit,
                  const Core::Clock &clock)
        : m_transport(keyed), m_base(std::move(storageBase)), m_limit(limit), m_clock(clock)
    {
    }
    StorageBucket from(const QString &bucket,
                       std::optional<std::chrono::milliseconds> limit = std::nullopt) const
    {
        return StorageBucket(m_transport, m_base, bucket, limit.value_or(m_limit), m_clock);
    }

private:
    Transport &m_transport;
    QUrl m_base;
    std::chrono::milliseconds m_limit;
    const Core::Clock &m_clock;
};

namespace detail {
// "a/b c.png" → "a/b%20c.png"; throws Core::PlainMessage for empty, "." or ".." segments.
QByteArray encodeObjectPath(const QString &path);
} // namespace detail

} // namespace Backend
