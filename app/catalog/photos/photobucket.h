#pragma once

#include "core/json/row.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Catalog {

// The storage operations the catalog photo sync uses, on paths "<tenant>/<file>" of one bucket.
class PhotoBucket
{
public:
    virtual ~PhotoBucket() = default;
    // One page of objects under `prefix`, sorted by name: `name` (relative to the prefix),
    // `updated_at`, `created_at`.
    virtual QCoro::Task<Core::Json> list(QString prefix, int limit, int offset) = 0;
    virtual QCoro::Task<QByteArray> download(QString path) = 0;
    // A JPEG, overwriting what is there.
    virtual QCoro::Task<> upload(QString path, QByteArray jpeg) = 0;
    virtual QCoro::Task<> remove(QString path) = 0;
    virtual QCoro::Task<> move(QString from, QString to) = 0;
};

inline QString catalogPhotoBucketName()
{
    return QStringLiteral("fotos-catalogo");
}

// The bucket of catalog photos through the backend client.
class BackendPhotoBucket final : public PhotoBucket
{
public:
    explicit BackendPhotoBucket(Backend::BackendClient &backend) : m_backend(backend) {}
    QCoro::Task<Core::Json> list(QString prefix, int limit, int offset) override;
    QCoro::Task<QByteArray> download(QString path) override;
    QCoro::Task<> upload(QString path, QByteArray jpeg) override;
    QCoro::Task<> remove(QString path) override;
    QCoro::Task<> move(QString from, QString to) override;

private:
    Backend::BackendClient &m_backend;
};

} // namespace Catalog
