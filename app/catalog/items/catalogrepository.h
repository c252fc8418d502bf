#pragma once

#include "catalog/items/catalogsection.h"
#include "catalog/photos/photonames.h"

#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}

namespace Core {
class Clock;
}

namespace Catalog {

class CatalogPhotoSync;

// The backend reads and writes of the catalog section screen, and its photo operations.
class CatalogRepository
{
public:
    virtual ~CatalogRepository() = default;
    // Every row of the section for the tenant, by `nombre` (rows without one last), then `id`.
    virtual QCoro::Task<Core::Json> loadRows(CatalogSection section) = 0;
    // `id` and `nombre` of every row of `table` for the tenant.
    virtual QCoro::Task<Core::Json> loadIdNames(QString table, QString tenantId) = 0;
    // The active `nombre` values of `table`, in name order.
    virtual QCoro::Task<QStringList> activeNames(QString table, QString tenantId) = 0;
    // Inserts one row and gives its `id`.
    virtual QCoro::Task<QString> insert(QString table, Core::Json row) = 0;
    virtual QCoro::Task<> update(QString table, QString id, Core::Json values) = 0;
    virtual QCoro::Task<> remove(QString table, QString id) = 0;
    // Whether stock purchases or adjustments refer to the product.
    virtual QCoro::Task<bool> hasStockMovements(QString productId) = 0;

    // Photos: see CatalogPhotoSync.
    virtual QCoro::Task<IdTextMap> loadCatalogPhotos(QString tenantId, IdTextMap productNames,
                                                     IdTextMap serviceNames) = 0;
    virtual QCoro::Task<> updateItemPhoto(QString tenantId, QString kind, IdTextMap names,
                                          QString itemId, QString name,
                                          std::optional<QString> oldPhoto,
                                          std::optional<QString> newPhoto) = 0;
    virtual QCoro::Task<> deleteCloudPhoto(QString tenantId, QString fileName) = 0;
};

// The repository over the backend client and the run's photo sync.
class BackendCatalogRepository final : public CatalogRepository
{
public:
    BackendCatalogRepository(Backend::BackendClient &backend, CatalogPhotoSync &photos)
        : m_backend(backend), m_photos(photos)
    {
    }
    QCoro::Task<Core::Json> loadRows(CatalogSection section) override;
    QCoro::Task<Core::Json> loadIdNames(QString table, QString tenantId) override;
    QCoro::Task<QStringList> activeNames(QString table, QString tenantId) override;
    QCoro::Task<QString> insert(QString table, Core::Json row) override;
    QCoro::Task<> update(QString table, QString id, Core::Json values) override;
    QCoro::Task<> remove(QString table, QString id) override;
    QCoro::Task<bool> hasStockMovements(QString productId) override;
    QCoro::Task<IdTextMap> loadCatalogPhotos(QString tenantId, IdTextMap productNames,
                                             IdTextMap serviceNames) override;
    QCoro::Task<> updateItemPhoto(QString tenantId, QString kind, IdTextMap names, QString itemId,
                                  QString name, std::optional<QString> oldPhoto,
                                  std::optional<QString> newPhoto) override;
    QCoro::Task<> deleteCloudPhoto(QString tenantId, QString fileName) override;

private:
    Backend::BackendClient &m_backend;
    CatalogPhotoSync &m_photos;
};

} // namespace Catalog
