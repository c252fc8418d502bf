/*
 * Forwards each photo operation to the backend's storage API, always on the one catalog bucket. A
 * new bucket handle is taken per call and kept in the coroutine's frame until the request ends, so
 * the adapter's only state is its client reference, and that client must outlive it.
 */
#include "catalog/photos/photobucket.h"

#include "core/backend/backend.h"
#include "core/backend/storage.h"

namespace Catalog {

QCoro::Task<Core::Json> BackendPhotoBucket::list(QString prefix, int limit, int offset)
{
    Backend::StorageBucket bucket = m_backend.storage().from(catalogPhotoBucketName());
    co_return co_await bucket.listObjects(std::move(prefix), Backend::ListOptions{limit, offset});
}

QCoro::Task<QByteArray> BackendPhotoBucket::download(QString path)
{
    Backend::StorageBucket bucket = m_backend.storage().from(catalogPhotoBucketName());
    co_return co_await bucket.download(std::move(path));
}

QCoro::Task<> BackendPhotoBucket::upload(QString path, QByteArray jpeg)
{
    Backend::StorageBucket bucket = m_backend.storage().from(catalogPhotoBucketName());
    Backend::UploadOptions options;
    // A changed photo can keep its path, so a long cache time would go on showing the old picture.
    options.cacheControlSeconds = 60;
    options.contentType = QStringLiteral("image/jpeg");
    options.overwrite = true;
    co_await bucket.upload(std::move(path), std::move(jpeg), options);
}

QCoro::Task<> BackendPhotoBucket::remove(QString path)
{
    Backend::StorageBucket bucket = m_backend.storage().from(catalogPhotoBucketName());
    QStringList paths;
    // The storage call removes a list of paths, so the single path is wrapped in one.
    paths << path;
    co_await bucket.remove(std::move(paths));
}

QCoro::Task<> BackendPhotoBucket::move(QString from, QString to)
{
    Backend::StorageBucket bucket = m_backend.storage().from(catalogPhotoBucketName());
    co_await bucket.move(std::move(from), std::move(to));
}

} // namespace Catalog
