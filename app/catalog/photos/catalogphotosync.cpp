/*
 * Keeps a tenant's catalog pictures in step between a cloud bucket, a folder on the device and
 * stamp maps in the local store. A sync sends queued operations, lists the bucket, moves entries
 * of the legacy map, picks each item's file and downloads what changed. Public operations take
 * turns through one queue, and the steps below them rely on holding it, because they read a stored
 * map, suspend and write it back. An upload or removal that fails while the device is offline is
 * queued in the store for a later sync, while a failure online is thrown to the caller.
 */
#include "catalog/photos/catalogphotosync.h"

#include "catalog/photos/connectivity.h"
#include "catalog/photos/photobucket.h"
#include "core/async/offuithread.h"
#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/format/dates.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

constexpr qint64 listingMaxAgeMs = 120 * 1000;
constexpr int listingPageSize = 1000;
constexpr int listingMaxPages =
    200; // 200,000 objects: beyond that the listing counts as incomplete
constexpr int downloadGroupSize = 4;

// One list serves all tenants; each entry is a JSON text that names its tenant under "t".
const QString pendingKey = u"fotos_catalogo:pendientes"_s;

// Holds the bucket's file names and stamps as last listed or changed from here; it stands in when
// no new listing is made or a listing fails.
QString listingKey(const QString &tenant)
{
    return u"fotos_catalogo:nube:"_s + tenant;
}

// Holds the stamp each device file had when it was stored. A stamp that differs from the bucket's
// listing marks the file for download.
QString stampsKey(const QString &tenant)
{
    return u"fotos_catalogo:equipo:"_s + tenant;
}

// Holds an older map from item id to photo reference, which migrateLegacyPhotos works off.
QString legacyKey(const QString &tenant)
{
    return u"fotos_catalogo:"_s + tenant;
}

QString notAPhoto()
{
    return u"El archivo no es una foto (JPG, PNG, GIF, WEBP o BMP)."_s;
}

QString stampsJson(const PhotoStamps &stamps)
{
    Core::Json object = Core::Json::object();
    for (auto it = stamps.begin(); it != stamps.end(); ++it)
        object[Core::toStd(it.key())] = Core::toStd(it.value());
    return Core::dumpJson(object);
}

// Saves the file and forces it to the disk before it replaces the old one; a thumbnail keyed by the
// file's modification time then reads the new picture.
bool writeThrough(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
    // return leaves the old picture whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // flush() only hands the bytes to the system; fsync waits until they are on the disk.
    if (::fsync(file.handle()) != 0)
        return false;
    return file.commit();
}

void checkTenant(const QString &tenant)
{
    if (!isValidTenantId(tenant))
        throw Core::PlainMessage(u"El negocio no es válido."_s);
}

void checkFileName(const QString &fileName)
{
    if (!isValidPhotoFileName(fileName))
        throw Core::PlainMessage(u"El nombre de la foto no es válido."_s);
}

// The names of the files in a folder, read in one pass.
QSet<QString> filesIn(const QString &folder)
{
    QSet<QString> names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        names.insert(it.fileName());
    }
    return names;
}

// Both parts are checked before they are joined, so a bad tenant or file name throws before any
// request is made with the path.
QString objectPath(const QString &tenant, const QString &fileName)
{
    checkTenant(tenant);
    checkFileName(fileName);
    return tenant + u'/' + fileName;
}

} // namespace

// Tells whether the same operation could succeed later, which decides if a queued entry is kept or
// an upload may be queued. Refused sign-ins count as well, since a later session may be accepted.
// A 503 is transient; a 404 or 413 is not.
bool isTransientPhotoFailure(const std::exception &failure)
{
    if (Core::isNoAnswer(failure) || dynamic_cast<const Core::AuthError *>(&failure))
        return true;
    if (const auto *backend = dynamic_cast<const Core::BackendError *>(&failure)) {
        const int status = backend->httpStatus();
        // 408 (the request timed out) and 429 (slow down) say "later", not "never".
        return status == 0 || status >= 500 || status == 401 || status == 403 || status == 408 ||
               status == 429;
    }
    return false;
}

CatalogPhotoSync::CatalogPhotoSync(Core::LocalStore &store, PhotoBucket &bucket, Core::Clock &clock,
                                   Options options, QObject *parent)
    : QObject(parent), m_store(store), m_bucket(bucket), m_clock(clock),
      m_options(std::move(options))
{
    if (m_options.folderRoot.isEmpty())
        m_options.folderRoot = Core::catalogPhotoFolder();
}

CatalogPhotoSync::~CatalogPhotoSync() = default;

CatalogPhotoSync &CatalogPhotoSync::of(Backend::BackendClient &backend, Core::Clock &clock)
{
    // The sync lives as a direct child of the backend client, so callers with the same client
    // share one instance and therefore one queue. Two instances would overwrite each other's
    // stored maps. The client deletes it as its parent.
    if (auto *existing =
            backend.findChild<CatalogPhotoSync *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto bucket = std::make_unique<BackendPhotoBucket>(backend);
    auto *sync = new CatalogPhotoSync(backend.store(), *bucket, clock, {}, &backend);
    // The constructor only keeps a reference to the bucket; ownership follows here. Moving the
    // pointer does not move the bucket itself, so that reference stays valid.
    sync->m_ownedBucket = std::move(bucket);
    return *sync;
}

QString CatalogPhotoSync::folderOf(const QString &tenantId) const
{
    // The check comes before the path is built, so no folder is created for an invalid tenant.
    checkTenant(tenantId);
    const QString folder = m_options.folderRoot + u'/' + tenantId;
    QDir().mkpath(folder);
    return folder;
}

QString CatalogPhotoSync::nowStamp() const
{
    return Core::isoUtc(m_clock.now());
}

QCoro::Task<bool> CatalogPhotoSync::online()
{
    // A check given in the options takes the place of the real network test.
    if (m_options.hasInternet)
        co_return co_await m_options.hasInternet();
    co_return co_await hasInternet();
}

PhotoStamps CatalogPhotoSync::storedStamps(const QString &key) const
{
    PhotoStamps stamps;
    // A missing or damaged map reads as empty, which at worst makes photos download again instead
    // of failing the sync.
    const std::optional<QString> text = m_store.getText(key);
    if (!text)
        return stamps;
    const std::optional<Core::Json> object = Core::parseJson(*text);
    if (!object || !object->is_object())
        return stamps;
    // A stamp that is not text becomes empty but keeps its name in the map, so the file still
    // counts as known.
    for (const auto &[name, stamp] : object->items())
        stamps.insert(Core::fromStd(name),
                      stamp.is_string() ? Core::fromStd(stamp.get<std::string>()) : QString());
    return stamps;
}

PhotoStamps CatalogPhotoSync::readDevicePhotoStamps(const QString &tenantId) const
{
    return storedStamps(stampsKey(tenantId));
}

std::optional<QByteArray> CatalogPhotoSync::readPhotoBytes(const QString &reference) const
{
    // References that start with "web:" are read through the local store; anything else is taken
    // as a file path. The size is checked before the file is read into memory.
    if (reference.startsWith(u"web:"_s))
        return Core::loadStoredPhotoBytes(reference, m_store);
    QFile file(reference);
    if (!file.exists() || file.size() > Core::maxPhotoInputBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// ---------------------------------------------------------------------------------------------
// Public operations: one at a time.

QCoro::Task<IdTextMap> CatalogPhotoSync::loadCatalogPhotos(QString tenantId, IdTextMap productNames,
                                                           IdTextMap serviceNames)
{
    co_await m_queue.acquire();
    // The guard frees the queue on every way out, a throw included; otherwise one failed operation
    // would block all later ones.
    const auto release = qScopeGuard([this] { m_queue.release(); });
    // A failed sync is no error for the caller: it is logged and yields an empty map. The two
    // operations below let their failures through.
    try {
        co_return co_await syncCatalogPhotos(tenantId, productNames, serviceNames);
    } catch (const std::exception &failure) {
        qWarning("Catalog photos not synced: %s", failure.what());
    }
    co_return IdTextMap();
}

QCoro::Task<> CatalogPhotoSync::updateItemPhoto(QString tenantId, QString kind, IdTextMap names,
                                                QString itemId, QString name,
                                                std::optional<QString> oldPhoto,
                                                std::optional<QString> newPhoto)
{
    co_await m_queue.acquire();
    const auto release = qScopeGuard([this] { m_queue.release(); });
    checkTenant(tenantId);
    // File names are computed from the whole set of names, so a new name for one item can change
    // the files of others. The sets from before and after the change are compared to find the
    // files to rename.
    const IdTextMap oldNames = photoFileNames(kind, names);
    names.insert(itemId, name);
    const IdTextMap newNames = photoFileNames(kind, names);
    co_await renameItemPhotos(tenantId, oldNames, newNames);
    std::optional<QString> oldFile = photoFileNameOfRef(oldPhoto);
    // A change of name alone ends here, with the renames done.
    if (newPhoto == oldPhoto)
        co_return;
    const QString target = newNames.value(itemId);
    if (oldFile && *oldFile == oldNames.value(itemId))
        oldFile = target; // the rename above moved it
    // The new picture goes up before the old file is removed, so a failed upload does not cost the
    // old one. When both have the same name the removal is left out, as it would delete the new
    // picture.
    if (newPhoto) {
        co_await uploadCatalogPhoto(tenantId, target, *newPhoto, false);
        if (oldFile && *oldFile != target)
            co_await removeCloudPhoto(tenantId, *oldFile);
    } else if (oldFile) {
        co_await removeCloudPhoto(tenantId, *oldFile);
    }
}

QCoro::Task<> CatalogPhotoSync::deleteCloudPhoto(QString tenantId, QString fileName)
{
    co_await m_queue.acquire();
    const auto release = qScopeGuard([this] { m_queue.release(); });
    co_await removeCloudPhoto(tenantId, fileName);
}

// ---------------------------------------------------------------------------------------------
// Steps (run while the caller holds the queue).

QCoro::Task<IdTextMap> CatalogPhotoSync::syncCatalogPhotos(QString tenantId, IdTextMap productNames,
                                                           IdTextMap serviceNames)
{
    checkTenant(tenantId);
    // A catalog of 100,000 items makes as many names: they are made on another thread.
    struct Names
    {
        IdTextMap products;
        IdTextMap services;
        IdTextMap all;
    };
    // The maps are copied into the lambda, so the other thread shares no data with this one.
    auto naming = Core::runOffUiThread([productNames, serviceNames] {
        Names names{photoFileNames(u"producto"_s, productNames),
                    photoFileNames(u"servicio"_s, serviceNames),
                    {}};
        // Products and services are merged for the legacy map, which is keyed by item id without a
        // kind.
        names.all = names.products;
        for (auto it = names.services.begin(); it != names.services.end(); ++it)
            names.all.insert(it.key(), it.value());
        return names;
    });
    Names names = co_await naming;

    // Queued operations go first, so the listing that follows already shows their uploads and
    // lacks the files they deleted.
    co_await flushPendingPhotoOps();
    CloudListing listing = co_await listCloudPhotos(tenantId);
    // The returned stamps include the files just migrated, so the choice of names below sees them
    // as present in the bucket.
    listing.stamps = co_await migrateLegacyPhotos(tenantId, names.all, listing.stamps);
    names.all = {};
    const QString folder = folderOf(tenantId);

    // Which file each item's photo has, from one listing of the folder, on another thread: the
    // long form when the bucket or the folder has it, else the short one.
    auto choosing =
        Core::runOffUiThread([folder, stamps = listing.stamps, names = std::move(names)] {
            const QSet<QString> present = filesIn(folder);
            IdTextMap chosen;
            const auto choose = [&](const QString &kind, const IdTextMap &files) {
                const qsizetype prefix = 6 + kind.size(); // "foto_" kind "_"
                for (auto it = files.begin(); it != files.end(); ++it) {
                    // The slug holds no "_": the first one after the prefix begins the id part.
                    const QString &file = it.value();
                    // For "producto" the prefix is 14 characters. "foto_producto_silla.jpg" has no
                    // "_" after it, so the last 4 characters go and the base is
                    // "foto_producto_silla". An id that starts with 1a2b3c4d then gives the long
                    // form "foto_producto_silla_1a2b3c4d.jpg". A name that already has an id part
                    // is cut before it and reaches the same base.
                    const qsizetype cut = file.indexOf(u'_', prefix);
                    const QString base = cut >= 0 ? file.left(cut) : file.chopped(4);
                    const QString longForm =
                        base + u'_' + QString(it.key()).remove(u'-').left(8) + u".jpg"_s;
                    const bool haveLong = stamps.contains(longForm) || present.contains(longForm);
                    chosen.insert(it.key(), haveLong ? longForm : base + u".jpg"_s);
                }
            };
            choose(u"producto"_s, names.products);
            choose(u"servicio"_s, names.services);
            return std::pair(chosen, present);
        });
    auto [finalNames, present] = co_await choosing;

    // Without a new listing there is nothing to compare with, so the files already in the folder
    // are used as they are.
    if (listing.fresh)
        co_await downloadChangedPhotos(tenantId, folder, listing, finalNames.values());

    // The photos on the device now: the folder is listed again when the downloads changed it.
    auto finding =
        Core::runOffUiThread([folder, finalNames = std::move(finalNames),
                              present = std::move(present), listedAgain = listing.fresh]() mutable {
            if (listedAgain)
                present = filesIn(folder);
            IdTextMap photos;
            // Items whose file is not on the device are left out of the result instead of getting
            // an empty path.
            for (auto it = finalNames.begin(); it != finalNames.end(); ++it)
                if (present.contains(it.value()))
                    photos.insert(it.key(), QDir::toNativeSeparators(folder + u'/' + it.value()));
            return photos;
        });
    co_return co_await finding;
}

QCoro::Task<> CatalogPhotoSync::flushPendingPhotoOps()
{
    const QStringList pending = m_store.getTextList(pendingKey).value_or(QStringList());
    if (pending.isEmpty())
        co_return;
    QStringList remaining;
    for (const QString &text : pending) {
        // Entries that cannot be read are left out of the remaining list and so disappear from the
        // queue.
        const std::optional<Core::Json> entry = Core::parseJson(text);
        if (!entry || !entry->is_object())
            continue;
        const QString tenant = Core::text(*entry, "t");
        const QString fileName = Core::text(*entry, "nombre");
        if (!isValidTenantId(tenant) || !isValidPhotoFileName(fileName))
            continue; // never a path from a damaged entry
        const QString path = tenant + u'/' + fileName;
        try {
            if (Core::text(*entry, "accion") == u"borrar"_s) {
                co_await m_bucket.remove(path);
            } else {
                // The queue stores only the name, so the picture is sent as the folder holds it
                // now. If the file is gone, the entry ends without an upload.
                QFile file(folderOf(tenant) + u'/' + fileName);
                if (file.exists()) {
                    if (!file.open(QIODevice::ReadOnly))
                        throw Core::LocalError(u"leer la foto"_s, file.fileName(),
                                               file.errorString());
                    const QByteArray bytes = file.readAll();
                    ++m_calls.upload;
                    co_await m_bucket.upload(path, bytes);
                }
            }
            // Forgets when the bucket was last listed, so the next listing asks the bucket again
            // and sees this change.
            m_lastListing.remove(tenant);
        } catch (const std::exception &failure) {
            // Dropping an upload that could still succeed would let the next clean-up delete the
            // only copy of the photo.
            if (isTransientPhotoFailure(failure))
                remaining << text;
        }
    }
    // Replacing the whole list loses nothing, because new entries are added only by operations
    // that wait for the queue.
    co_await m_store.setTextList(pendingKey, remaining);
}

QCoro::Task<CloudListing> CatalogPhotoSync::listCloudPhotos(QString tenantId)
{
    checkTenant(tenantId);
    const qint64 now = m_clock.nowMs();
    const auto last = m_lastListing.constFind(tenantId);
    // A listing made at 10:00:00 is reused up to and including 10:02:00; after that the bucket is
    // asked again.
    if (last == m_lastListing.cend() || now - *last > listingMaxAgeMs) {
        try {
            CloudListing listing;
            listing.fresh = true;
            for (int page = 0;; ++page) {
                // Pages 0 to 199 are read. If page 199 is full, more objects may follow, so the
                // listing is marked incomplete and no local files are deleted on its word.
                if (page == listingMaxPages) {
                    listing.complete = false;
                    break;
                }
                ++m_calls.list;
                const Core::Json rows =
                    co_await m_bucket.list(tenantId, listingPageSize, page * listingPageSize);
                for (const auto &row : rows) {
                    const QString name = Core::text(row, "name");
                    if (!name.endsWith(u".jpg"_s))
                        continue;
                    QString stamp = Core::text(row, "updated_at");
                    if (stamp.isEmpty())
                        stamp = Core::text(row, "created_at");
                    listing.stamps.insert(name, stamp);
                }
                // A page with fewer than 1,000 rows is the last one. Exactly 2,000 objects take
                // three requests, the third of them empty.
                if (qsizetype(rows.size()) < listingPageSize) {
                    listing.complete = true;
                    break;
                }
            }
            // Set only after all pages were read, so a failed listing is tried again by the next
            // call. The age counts from before the first request.
            m_lastListing.insert(tenantId, now);
            // Each write of the store rewrites its file: an unchanged listing is not written.
            QString listed = stampsJson(listing.stamps);
            if (m_store.getText(listingKey(tenantId)) != listed)
                co_await m_store.setText(listingKey(tenantId), std::move(listed));
            co_return listing;
        } catch (const std::exception &failure) {
            qWarning("Catalog photo listing failed: %s", failure.what());
        }
    }
    // Reached when the last listing is recent enough or the new one failed. The result is not
    // marked fresh, so it triggers neither downloads nor deletions.
    CloudListing stored;
    stored.stamps = storedStamps(listingKey(tenantId));
    co_return stored;
}

QCoro::Task<PhotoStamps> CatalogPhotoSync::migrateLegacyPhotos(QString tenantId, IdTextMap names,
                                                               PhotoStamps listing)
{
    const std::optional<QString> text = m_store.getText(legacyKey(tenantId));
    if (!text)
        co_return listing;
    std::optional<Core::Json> legacy = Core::parseJson(*text);
    if (!legacy || !legacy->is_object())
        co_return listing;
    Core::Json left = Core::Json::object();
    bool stopped = false;
    for (const auto &[id, reference] : legacy->items()) {
        const QString itemId = Core::fromStd(id);
        // Once stopped, the remaining entries are carried over untouched. Entries of unknown items
        // or with a reference that is not text are carried over too.
        if (stopped || !names.contains(itemId) || !reference.is_string()) {
            left[id] = reference;
            continue;
        }
        const QString file = names.value(itemId);
        const QString source = Core::fromStd(reference.get<std::string>());
        // The bucket already has a picture under this name, so it wins: the old source is deleted
        // and the entry is not carried over.
        if (listing.contains(file)) {
            Core::deleteLocalPhoto(source, &m_store);
            continue;
        }
        bool failed = false;
        bool transient = false;
        try {
            co_await uploadCatalogPhoto(tenantId, file, source, true);
            listing.insert(file, nowStamp());
        } catch (const std::exception &failure) {
            failed = true;
            // uploadCatalogPhoto throws a plain message that no longer shows the cause, so it
            // leaves the transient flag behind for this test.
            transient = isTransientPhotoFailure(failure) || m_uploadFailedTransiently;
        }
        // A failed entry waits for the next run while the device is offline; otherwise it is
        // dropped and its source stays where it is.
        if (failed && (transient || !(co_await online()))) {
            stopped = true;
            left[id] = reference;
        }
    }
    // With the key gone, later syncs return at the first check of this step.
    if (left.empty())
        co_await m_store.remove(legacyKey(tenantId));
    else
        co_await m_store.setText(legacyKey(tenantId), Core::dumpJson(left));
    co_return listing;
}

QCoro::Task<> CatalogPhotoSync::downloadChangedPhotos(QString tenantId, QString folder,
                                                      CloudListing listing, QStringList wanted)
{
    PhotoStamps stamps = readDevicePhotoStamps(tenantId);
    QSet<QString> pendingNames;
    // Photos still queued are not in the bucket yet. Their names are collected so that the
    // clean-up below spares the copies waiting to be sent.
    for (const QString &text : m_store.getTextList(pendingKey).value_or(QStringList()))
        if (const std::optional<Core::Json> entry = Core::parseJson(text);
            entry && Core::text(*entry, "t") == tenantId)
            pendingNames.insert(Core::text(*entry, "nombre"));

    QStringList toFetch;
    QSet<QString> chosen;
    for (const QString &name : wanted) {
        if (!listing.stamps.contains(name) || chosen.contains(name) || !isValidPhotoFileName(name))
            continue;
        // A name without a stamp yields an empty text, which would equal an empty stamp in the
        // listing; the contains test catches that case.
        if (stamps.value(name) != listing.stamps.value(name) ||
            !QFileInfo::exists(folder + u'/' + name) || !stamps.contains(name)) {
            toFetch << name;
            chosen.insert(name);
        }
    }

    for (qsizetype first = 0; first < toFetch.size(); first += downloadGroupSize) {
        const QStringList group = toFetch.mid(first, downloadGroupSize);
        // A QCoro task starts when it is created, so the downloads of a group run together and are
        // then awaited in turn. Six files make a group of four and one of two.
        std::vector<QCoro::Task<QByteArray>> downloads;
        for (const QString &name : group) {
            ++m_calls.download;
            downloads.push_back(m_bucket.download(tenantId + u'/' + name));
        }
        for (qsizetype i = 0; i < group.size(); ++i) {
            // Each download has its own handler, so one failure does not stop the rest. The stamp
            // changes only after the file is written; a failed file keeps its old state and is
            // tried again after the next fresh listing.
            try {
                const QByteArray bytes = co_await downloads[size_t(i)];
                if (writeThrough(folder + u'/' + group[i], bytes))
                    stamps.insert(group[i], listing.stamps.value(group[i]));
            } catch (const std::exception &failure) {
                qWarning("Catalog photo not downloaded: %s", failure.what());
            }
        }
    }

    // Only a listing read to its last page may remove local copies: a partial one would delete
    // photos that are still in the bucket.
    if (listing.complete) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString &name : files) {
            if (listing.stamps.contains(name) || pendingNames.contains(name))
                continue;
            QFile::remove(folder + u'/' + name);
            stamps.remove(name);
        }
    }
    co_await m_store.setText(stampsKey(tenantId), stampsJson(stamps));
}

QCoro::Task<std::optional<QByteArray>> CatalogPhotoSync::compressForUpload(QByteArray bytes)
{
    static const std::pair<int, int> ladder[] = {{800, 75}, {640, 70}, {480, 65}};
    // Each step starts from the original bytes, not from the previous JPEG, so losses do not add
    // up. A picture too large at 800 and 75 is tried at 640 and 70, then at 480 and 65; if that is
    // still over the limit there is no result.
    for (const auto &[side, quality] : ladder) {
        const std::optional<QByteArray> jpeg = co_await Core::downscalePhoto(bytes, side, quality);
        if (!jpeg)
            co_return std::nullopt;
        if (jpeg->size() <= maxCatalogPhotoBytes)
            co_return jpeg;
    }
    co_return std::nullopt;
}

QCoro::Task<> CatalogPhotoSync::uploadCatalogPhoto(QString tenantId, QString fileName,
                                                   QString source, bool keepSourceOnFailure)
{
    // Cleared for each upload, since migrateLegacyPhotos reads it after a throw and must not see
    // the result of an earlier one.
    m_uploadFailedTransiently = false;
    const QString path = objectPath(tenantId, fileName);
    const QString target = folderOf(tenantId) + u'/' + fileName;
    // The source is removed once its picture is safe in the bucket or queued for it; a source that
    // is the synced copy itself is never removed.
    bool sourceSafe = false;
    // The guard reads the flag when the coroutine ends, so the steps below only have to set it.
    // Canonical paths resolve links and relative parts, so two spellings of the same file are
    // recognised as one.
    const auto dropSource = qScopeGuard([&] {
        if ((sourceSafe || !keepSourceOnFailure) &&
            QFileInfo(source).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
            Core::deleteLocalPhoto(source, &m_store);
    });

    std::optional<QByteArray> jpeg;
    if (const std::optional<QByteArray> bytes = readPhotoBytes(source))
        jpeg = co_await compressForUpload(*bytes);
    if (!jpeg)
        throw Core::PlainMessage(notAPhoto());
    // The device copy is written before the upload, because a queued upload later reads its
    // picture from this folder.
    if (!writeThrough(target, *jpeg))
        throw Core::PlainMessage(u"No se pudo guardar la foto en este equipo."_s);

    // The failure is noted here and handled after the catch block, because C++ does not allow
    // co_await inside a handler.
    std::optional<QString> failureMessage;
    bool transient = false;
    try {
        ++m_calls.upload;
        co_await m_bucket.upload(path, *jpeg);
    } catch (const std::exception &failure) {
        transient = isTransientPhotoFailure(failure);
        const auto *backend = dynamic_cast<const Core::BackendError *>(&failure);
        failureMessage =
            backend && backend->httpStatus() == 413
                ? u"La foto pesa más de 200 KB."_s
                : u"No se pudo guardar la foto: "_s + Core::translateBackendError(failure);
    }
    if (failureMessage) {
        // A lasting failure skips the network test, as waiting for a connection would not help.
        // With a 503 and a working network the device copy is removed and the message thrown; with
        // no connection the copy stays and the upload is queued.
        const bool connected = !transient || co_await online();
        if (connected) {
            m_uploadFailedTransiently = transient;
            QFile::remove(target);
            throw Core::PlainMessage(*failureMessage);
        }
        co_await enqueuePhotoOp(tenantId, fileName, u"subir"_s);
        sourceSafe = true;
        co_return;
    }
    sourceSafe = true;
    CloudListing listing = co_await listCloudPhotos(tenantId);
    // The listing and the device map get the same stamp, so the new file counts as unchanged until
    // a fresh listing brings the bucket's own stamp.
    const QString stamp = nowStamp();
    listing.stamps.insert(fileName, stamp);
    co_await saveCloudPhotoListing(tenantId, listing.stamps);
    co_await setDevicePhotoStamp(tenantId, fileName, stamp);
}

QCoro::Task<> CatalogPhotoSync::removeCloudPhoto(QString tenantId, QString fileName)
{
    // Built first, so that an invalid name throws before anything is deleted.
    const QString path = objectPath(tenantId, fileName);
    // The device copy goes first, so the picture is gone here even when the bucket cannot be
    // reached.
    QFile::remove(folderOf(tenantId) + u'/' + fileName);
    std::optional<QString> failureMessage;
    try {
        co_await m_bucket.remove(path);
    } catch (const std::exception &failure) {
        failureMessage = u"No se pudo quitar la foto: "_s + Core::translateBackendError(failure);
    }
    if (failureMessage) {
        const bool connected = co_await online();
        if (connected)
            throw Core::PlainMessage(*failureMessage);
        co_await enqueuePhotoOp(tenantId, fileName, u"borrar"_s);
    }
    // The name leaves the stored listing even if the removal is only queued, so a sync that reuses
    // that listing does not count the photo as still in the bucket.
    CloudListing listing = co_await listCloudPhotos(tenantId);
    listing.stamps.remove(fileName);
    co_await saveCloudPhotoListing(tenantId, listing.stamps);
}

QCoro::Task<> CatalogPhotoSync::renameItemPhotos(QString tenantId, IdTextMap oldNames,
                                                 IdTextMap newNames)
{
    const QString folder = folderOf(tenantId);
    CloudListing listing = co_await listCloudPhotos(tenantId);
    for (auto it = oldNames.begin(); it != oldNames.end(); ++it) {
        // Skips items that have no new name or keep their old one.
        if (!newNames.contains(it.key()) || newNames.value(it.key()) == it.value())
            continue;
        const QString from = it.value();
        const QString to = newNames.value(it.key());
        // The bucket and the folder are handled separately, since a photo may be in only one of
        // them, for example while its upload is queued.
        if (listing.stamps.contains(from)) {
            co_await m_bucket.move(objectPath(tenantId, from), objectPath(tenantId, to));
            listing.stamps.insert(to, nowStamp());
            listing.stamps.remove(from);
        }
        const QString local = folder + u'/' + from;
        if (QFileInfo::exists(local)) {
            const QString target = folder + u'/' + to;
            // QFile::rename refuses to overwrite, so a file already under the new name has to go
            // first.
            QFile::remove(target);
            if (!QFile::rename(local, target))
                throw Core::PlainMessage(u"No se pudo renombrar la foto en este equipo."_s);
            // The moved file takes the listing's stamp for its new name, so it is not downloaded
            // again for a mere rename. If the bucket does not have it, the stamp is removed.
            std::optional<QString> stamp;
            if (listing.stamps.contains(to))
                stamp = listing.stamps.value(to);
            co_await setDevicePhotoStamp(tenantId, to, stamp);
        }
    }
    co_await saveCloudPhotoListing(tenantId, listing.stamps);
}

QCoro::Task<> CatalogPhotoSync::enqueuePhotoOp(QString tenantId, QString fileName, QString action)
{
    QStringList pending = m_store.getTextList(pendingKey).value_or(QStringList());
    QStringList kept;
    // An earlier entry for the same photo is dropped, so the last action wins: "subir" followed by
    // "borrar" leaves only "borrar". Entries that cannot be read are kept here.
    for (const QString &text : pending) {
        const std::optional<Core::Json> entry = Core::parseJson(text);
        if (entry && Core::text(*entry, "t") == tenantId &&
            Core::text(*entry, "nombre") == fileName)
            continue;
        kept << text;
    }
    Core::Json entry = Core::Json::object();
    entry["t"] = Core::toStd(tenantId);
    entry["nombre"] = Core::toStd(fileName);
    entry["accion"] = Core::toStd(action);
    kept << Core::dumpJson(entry);
    co_await m_store.setTextList(pendingKey, kept);
}

QCoro::Task<> CatalogPhotoSync::setDevicePhotoStamp(QString tenantId, QString fileName,
                                                    std::optional<QString> stamp)
{
    // The whole map is read, changed and written back, so the caller must hold the queue.
    PhotoStamps stamps = readDevicePhotoStamps(tenantId);
    if (stamp)
        stamps.insert(fileName, *stamp);
    else
        stamps.remove(fileName);
    co_await m_store.setText(stampsKey(tenantId), stampsJson(stamps));
}

QCoro::Task<> CatalogPhotoSync::saveCloudPhotoListing(QString tenantId, PhotoStamps listing)
{
    // The time of the last listing is not touched, so a change made here does not delay the next
    // real listing.
    co_await m_store.setText(listingKey(tenantId), stampsJson(listing));
}

} // namespace Catalog
