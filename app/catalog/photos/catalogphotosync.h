#pragma once

#include "catalog/photos/photonames.h"
#include "catalog/photos/photoopqueue.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Backend {
class BackendClient;
}

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Catalog {

class PhotoBucket;

// File name -> stamp (`updated_at`, else `created_at`, of the bucket object).
using PhotoStamps = QMap<QString, QString>;

struct CloudListing
{
    PhotoStamps stamps;
    bool fresh = false;    // read from the bucket just now
    bool complete = false; // every page was read (clean-up may trust it)
};

// Keeps the catalog photos of the bucket and of this device in step: names from item names, a
// bucket listing at most every 120 s per tenant, downloads of new or changed photos four at a time,
// removal of local copies that left the bucket, uploads, renames and deletions of edited items, and
// a queue of what could not be sent without a connection. Every public operation waits for the one
// before it to finish.
class CatalogPhotoSync final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString folderRoot;                             // Core::catalogPhotoFolder() when empty
        std::function<QCoro::Task<bool>()> hasInternet; // the connectivity probe when empty
    };

    CatalogPhotoSync(Core::LocalStore &store, PhotoBucket &bucket, Core::Clock &clock,
                     Options options = {}, QObject *parent = nullptr);
    ~CatalogPhotoSync() override;

    // The run's instance for the backend client (made on first use, lives as long as the client).
    static CatalogPhotoSync &of(Backend::BackendClient &backend, Core::Clock &clock);

    // Synchronises and gives item id -> local file of every item with a photo on this device; any
    // failure gives an empty map.
    QCoro::Task<IdTextMap> loadCatalogPhotos(QString tenantId, IdTextMap productNames = {},
                                             IdTextMap serviceNames = {});

    // After an item's name or photo changed. `names` are the id -> name of every item of `kind`
    // before the change; `name` is the item's name now. Renames the photos whose names changed
    // (also of other items), uploads `newPhoto` and deletes the replaced or removed photo. Fails
    // with the sentence to show.
    QCoro::Task<> updateItemPhoto(QString tenantId, QString kind, IdTextMap names, QString itemId,
                                  QString name, std::optional<QString> oldPhoto,
                                  std::optional<QString> newPhoto);

    // Deletes an item's photo here and in the bucket (queued when offline).
    QCoro::Task<> deleteCloudPhoto(QString tenantId, QString fileName);

    // The folder of a tenant's synced photos (created when missing).
    QString folderOf(const QString &tenantId) const;

    // Forgets when each tenant was last listed (as a new run would).
    void forgetListingTimes() { m_lastListing.clear(); }

    // Bucket calls so far, for measurements.
    struct Calls
    {
        int list = 0;
        int download = 0;
        int upload = 0;
    };
    const Calls &calls() const { return m_calls; }

private:
    QCoro::Task<IdTextMap> syncCatalogPhotos(QString tenantId, IdTextMap productNames,
                                             IdTextMap serviceNames);
    QCoro::Task<> flushPendingPhotoOps();
    QCoro::Task<CloudListing> listCloudPhotos(QString tenantId);
    QCoro::Task<PhotoStamps> migrateLegacyPhotos(QString tenantId, IdTextMap names,
                                                 PhotoStamps listing);
    QCoro::Task<> downloadChangedPhotos(QString tenantId, QString folder, CloudListing listing,
                                        QStringList wanted);
    QCoro::Task<> uploadCatalogPhoto(QString tenantId, QString fileName, QString source,
                                     bool keepSourceOnFailure);
    QCoro::Task<> removeCloudPhoto(QString tenantId, QString fileName);
    QCoro::Task<> renameItemPhotos(QString tenantId, IdTextMap oldNames, IdTextMap newNames);
    QCoro::Task<std::optional<QByteArray>> compressForUpload(QByteArray bytes);
    QCoro::Task<> enqueuePhotoOp(QString tenantId, QString fileName, QString action);
    QCoro::Task<> setDevicePhotoStamp(QString tenantId, QString fileName,
                                      std::optional<QString> stamp);
    QCoro::Task<> saveCloudPhotoListing(QString tenantId, PhotoStamps listing);
    QCoro::Task<bool> online();

    PhotoStamps storedStamps(const QString &key) const;
    PhotoStamps readDevicePhotoStamps(const QString &tenantId) const;
    std::optional<QByteArray> readPhotoBytes(const QString &reference) const;
    QString nowStamp() const;

    Core::LocalStore &m_store;
    PhotoBucket &m_bucket;
    Core::Clock &m_clock;
    Options m_options;
    PhotoOpQueue m_queue;
    QHash<QString, qint64> m_lastListing; // tenant -> ms of its last bucket listing, for this run
    Calls m_calls;
    bool m_uploadFailedTransiently =
        false; // the last upload failed but may succeed when tried again
    std::unique_ptr<PhotoBucket> m_ownedBucket;
};

// Upload sizes tried in turn (longest side, JPEG quality) until one is at most this many bytes.
inline constexpr qint64 maxCatalogPhotoBytes = 204800;

// The pieces of a failure that decide whether a queued operation is tried again: no answer, a
// time-out, a server failure or a refused sign-in may pass; anything else will fail the same way
// next time.
bool isTransientPhotoFailure(const std::exception &failure);

} // namespace Catalog
