#include "catalog/photos/catalogphotosync.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"
#include "fakebucket.h"
#include "fakeclock.h"
#include "support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;

namespace {

const QString tenant = u"0a000000-0000-4000-8000-000000000001"_s;
// The first eight characters of an id end up in the long file names, so the two ids must differ
// there.
const QString idA = u"aaaaaaaa-0000-4000-8000-000000000001"_s;
const QString idB = u"bbbbbbbb-0000-4000-8000-000000000002"_s;

// Encodes a plain picture in memory. Different colours give different bytes, which lets a test
// tell whose picture a file holds.
QByteArray jpegOf(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A store, a clock, the fake bucket and a photo folder of their own for each test.
struct SyncFixture
{
    // Declared first because the store and the sync build their paths from it; members are
    // destroyed in reverse order, so the folder goes last.
    QTemporaryDir dir;
    Core::LocalStore store{dir.path() + u"/store.json"_s};
    TestSupport::FakeClock clock;
    CatalogTest::FakeBucket bucket;
    // Read by the sync's callback at the time of each call, so a test can drop and restore the
    // connection halfway.
    bool online = true;
    // The callback captures `this`, so a fixture must stay where it was built and not be copied or
    // moved.
    Catalog::CatalogPhotoSync sync{
        store, bucket, clock, {dir.path() + u"/fotos"_s, [this]() -> QCoro::Task<bool> {
                                   co_return online;
                               }}};

    // The store is loaded before the test body can read or write it.
    SyncFixture() { runTask(store.load()); }

    // Writes the picture beside the photo folder, where `localFiles` does not see it. The file is
    // closed as the function returns, so the bytes are on disk before the path is used.
    QString source(const QString &name, QColor colour)
    {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(jpegOf(colour));
        return path;
    }
    QString folder() { return sync.folderOf(tenant); }
    // Sorted by name, so it can be compared directly with a list written in that order.
    QStringList localFiles() { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    // Drops the tenant part before the first slash, which makes the names comparable with
    // `localFiles`. The map's keys are already sorted.
    QStringList cloudFiles()
    {
        QStringList names;
        for (const QString &key : bucket.objects.keys())
            names << key.section(u'/', 1);
        return names;
    }
    // Reads the queue straight from the store; a queue that was never written counts as empty.
    QStringList pending()
    {
        return store.getTextList(u"fotos_catalogo:pendientes"_s).value_or(QStringList());
    }
};

// Giving B the name of A turns both photos into the long form, in the bucket and here; giving B its
// old name back returns both to the short form, each with its own picture.
TEST(CatalogPhotoSync, RenameToASharedNameAndBack)
{
    SyncFixture f;
    Catalog::IdTextMap names = {{idA, u"Coca"_s}, {idB, u"Pepsi"_s}};
    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idA, u"Coca"_s, std::nullopt,
                                   f.source(u"a.jpg"_s, Qt::red)));
    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idB, u"Pepsi"_s, std::nullopt,
                                   f.source(u"b.jpg"_s, Qt::blue)));
    // Keeps what the bucket really holds, to compare at the end. The check below stops the test if
    // the upload is absent, as two empty values would otherwise compare equal.
    const QByteArray bytesOfB =
        f.bucket.objects.value(tenant + u"/foto_producto_pepsi.jpg"_s).bytes;
    ASSERT_FALSE(bytesOfB.isEmpty());

    Catalog::IdTextMap photos = runTask(f.sync.loadCatalogPhotos(tenant, names));
    // The same path as old and new photo means the picture stays and just the name changes.
    // `names` still holds the names from before the edit and is updated afterwards. Although the
    // edit is on B, A's file must move too, from `foto_producto_coca.jpg` to the form ending in
    // `_aaaaaaaa`.
    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idB, u"Coca"_s, photos.value(idB),
                                   photos.value(idB)));
    names[idB] = u"Coca"_s;
    const QStringList shared = {u"foto_producto_coca_aaaaaaaa.jpg"_s,
                                u"foto_producto_coca_bbbbbbbb.jpg"_s};
    EXPECT_EQ(f.cloudFiles(), shared);
    EXPECT_EQ(f.localFiles(), shared);
    // The rename changed the file names, so the paths loaded earlier no longer hold and are
    // fetched again.
    photos = runTask(f.sync.loadCatalogPhotos(tenant, names));
    // Returned paths use the separators of the platform, so the expected one is converted as well.
    EXPECT_EQ(photos.value(idB),
              QDir::toNativeSeparators(f.folder() + u"/foto_producto_coca_bbbbbbbb.jpg"_s));

    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idB, u"Pepsi"_s, photos.value(idB),
                                   photos.value(idB)));
    names[idB] = u"Pepsi"_s;
    const QStringList apart = {u"foto_producto_coca.jpg"_s, u"foto_producto_pepsi.jpg"_s};
    EXPECT_EQ(f.cloudFiles(), apart);
    EXPECT_EQ(f.localFiles(), apart);
    // B's picture went through two renames; equal bytes show it was not swapped with A's.
    EXPECT_EQ(f.bucket.objects.value(tenant + u"/foto_producto_pepsi.jpg"_s).bytes, bytesOfB);
}

// Within 120 s of a listing the stored one answers: no bucket call, no download, no clean-up.
TEST(CatalogPhotoSync, ListsTheBucketAtMostEvery120Seconds)
{
    SyncFixture f;
    f.bucket.put(tenant + u"/foto_producto_pan.jpg"_s);
    const Catalog::IdTextMap names = {{idA, u"Pan"_s}};
    EXPECT_EQ(runTask(f.sync.loadCatalogPhotos(tenant, names)).size(), 1);
    EXPECT_EQ(f.bucket.listCalls, 1);

    f.bucket.objects.clear(); // the photo left the bucket from another device
    // The steps add up to 119 s and then exactly 120 s, and both must still use the stored
    // listing. One more second, 121 s, brings the second listing.
    for (auto step : {119s, 1s}) {
        f.clock.advance(step);
        EXPECT_EQ(runTask(f.sync.loadCatalogPhotos(tenant, names)).size(), 1);
        EXPECT_EQ(f.bucket.listCalls, 1);
        EXPECT_EQ(f.localFiles(), QStringList{u"foto_producto_pan.jpg"_s});
    }
    f.clock.advance(1s);
    // The new listing lacks the photo, so it leaves both the result and the local folder.
    EXPECT_TRUE(runTask(f.sync.loadCatalogPhotos(tenant, names)).isEmpty());
    EXPECT_EQ(f.bucket.listCalls, 2);
    EXPECT_TRUE(f.localFiles().isEmpty());
}

// Without a connection the new photo shows from the folder at once and waits in the queue; the
// first sync with a connection uploads it. A later removal replaces the queued upload.
TEST(CatalogPhotoSync, OfflineEditIsQueuedThenUploaded)
{
    SyncFixture f;
    const Catalog::IdTextMap names = {{idA, u"Pan"_s}};
    // Both switches are needed: the callback reports no connection, and the bucket throws if it is
    // called all the same.
    f.bucket.failStatus = -1;
    f.online = false;
    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idA, u"Pan"_s, std::nullopt,
                                   f.source(u"p.jpg"_s, Qt::green)));
    EXPECT_TRUE(f.bucket.objects.isEmpty());
    // The queue entry is compared as text, so the order of its keys and the lack of spaces matter.
    const QString queuedUpload =
        QString(R"({"t":"%1","nombre":"foto_producto_pan.jpg","accion":"subir"})").arg(tenant);
    EXPECT_EQ(f.pending(), QStringList{queuedUpload});
    Catalog::IdTextMap photos = runTask(f.sync.loadCatalogPhotos(tenant, names));
    EXPECT_TRUE(photos.contains(idA));

    f.bucket.failStatus = 0;
    f.online = true;
    // The clock has not moved since the offline load, yet the queued upload goes out on this one.
    photos = runTask(f.sync.loadCatalogPhotos(tenant, names));
    EXPECT_EQ(f.cloudFiles(), QStringList{u"foto_producto_pan.jpg"_s});
    EXPECT_TRUE(f.pending().isEmpty());
    EXPECT_TRUE(photos.contains(idA));

    f.bucket.failStatus = -1;
    f.online = false;
    // No new photo means removal. Offline, the local file goes at once and the bucket's copy waits
    // for a queued deletion.
    runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idA, u"Pan"_s, photos.value(idA),
                                   std::nullopt));
    EXPECT_EQ(f.pending(), QStringList{QString(queuedUpload).replace(u"subir"_s, u"borrar"_s)});
    EXPECT_TRUE(f.localFiles().isEmpty());
}

// A queued upload that may still succeed stays queued, and its local copy (the only one) survives
// the clean-up of the listing that follows; one that can never succeed is dropped.
TEST(CatalogPhotoSync, QueuedUploadKeptOnTransientFailures)
{
    const struct
    {
        const char *name;
        int status;
        bool kept;
    } cases[] = {{"service unavailable", 503, true}, {"no answer", -1, true},
                 {"sign-in refused", 401, true},     {"request time-out", 408, true},
                 {"too many requests", 429, true},   {"bad request", 400, false},
                 {"too large", 413, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        const Catalog::IdTextMap names = {{idA, u"Pan"_s}};
        f.bucket.failStatus = -1;
        f.online = false;
        runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, names, idA, u"Pan"_s, std::nullopt,
                                       f.source(u"p.jpg"_s, Qt::green)));
        ASSERT_EQ(f.pending().size(), 1);

        f.bucket.failStatus = 0;
        f.bucket.uploadFailStatus = c.status;
        f.online = true;
        runTask(f.sync.loadCatalogPhotos(tenant, names));
        EXPECT_EQ(f.pending().size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(f.localFiles(), QStringList{u"foto_producto_pan.jpg"_s});
            f.bucket.uploadFailStatus = 0;
            runTask(f.sync.loadCatalogPhotos(tenant, names));
            EXPECT_EQ(f.cloudFiles(), QStringList{u"foto_producto_pan.jpg"_s});
            EXPECT_TRUE(f.pending().isEmpty());
        }
    }
}

// The fake starts a new group when a download begins with no other running. Sizes of 4 and 1
// therefore mean the fifth waited for all four to end; filling each free slot at once would give a
// single group of 5.
TEST(CatalogPhotoSync, DownloadsFourAtATime)
{
    SyncFixture f;
    Catalog::IdTextMap names;
    for (int i = 0; i < 5; ++i) {
        const QString id = QString(u"%1aaaaaaa-0000-4000-8000-000000000000"_s).arg(i);
        // The name must match the file put below: "Item a" becomes `itema` once case and space are
        // gone.
        names.insert(id, u"Item "_s + QChar(u'a' + i));
        f.bucket.put(tenant + u"/foto_producto_item"_s + QChar(u'a' + i) + u".jpg"_s);
    }
    EXPECT_EQ(runTask(f.sync.loadCatalogPhotos(tenant, names)).size(), 5);
    EXPECT_EQ(f.bucket.groupSizes, (QList<int>{4, 1}));
    EXPECT_EQ(f.bucket.maxInFlight, 4);
}

// One listing page holds 1000 objects; the photos past it are listed too, downloaded, and kept.
TEST(CatalogPhotoSync, ListingPagesPastAThousandObjects)
{
    SyncFixture f;
    Catalog::IdTextMap names;
    for (int i = 0; i < 1200; ++i) {
        // Four digits for the name and eight characters for the id's first part: item 7 is
        // `item0007` with an id starting `cccc0007`.
        const QString number = QString::number(i).rightJustified(4, u'0');
        names.insert(
            QString(u"%1-0000-4000-8000-000000000000"_s).arg(number.rightJustified(8, u'c')),
            u"item"_s + number);
        f.bucket.put(tenant + u"/foto_producto_item"_s + number + u".jpg"_s);
    }
    EXPECT_EQ(runTask(f.sync.loadCatalogPhotos(tenant, names), 60s).size(), 1200);
    // The pages hold 1000 and 200 objects, and the short second page ends the listing.
    EXPECT_EQ(f.bucket.listCalls, 2);
    EXPECT_EQ(f.bucket.downloads, 1200);

    // Makes the next load list again without moving the clock. That costs two more list calls but
    // no download, as the stamps are unchanged. A clean-up based on the first page alone would
    // leave 1000 files instead of 1200.
    f.sync.forgetListingTimes();
    EXPECT_EQ(runTask(f.sync.loadCatalogPhotos(tenant, names), 60s).size(), 1200);
    EXPECT_EQ(f.bucket.listCalls, 4);
    EXPECT_EQ(f.bucket.downloads, 1200);
    EXPECT_EQ(f.localFiles().size(), 1200);
}

// Two syncs started together (sale screen and catalog) run one after the other: the second finds
// the first one's stamps and downloads nothing again.
TEST(CatalogPhotoSync, OverlappingSyncsRunInTurn)
{
    SyncFixture f;
    f.bucket.put(tenant + u"/foto_producto_pan.jpg"_s);
    const Catalog::IdTextMap names = {{idA, u"Pan"_s}};
    // QCoro tasks start running when called, so both syncs are under way before either is waited
    // for.
    auto first = f.sync.loadCatalogPhotos(tenant, names);
    auto second = f.sync.loadCatalogPhotos(tenant, names);
    EXPECT_EQ(runTask(std::move(first)).size(), 1);
    EXPECT_EQ(runTask(std::move(second)).size(), 1);
    // Two syncs working side by side would each download the photo, giving 2 here and 2 in flight
    // below.
    EXPECT_EQ(f.bucket.downloads, 1);
    EXPECT_EQ(f.bucket.maxInFlight, 1);
}

// Unlike a lost connection, a refusal while online is reported to the caller and leaves neither a
// queue entry nor a local file. Status 413 has its own sentence; for 400 the server's message,
// "refused" in the fake, is appended.
TEST(CatalogPhotoSync, UploadErrorsAreSentencesAndDropTheLocalCopy)
{
    const struct
    {
        int status;
        const char *message;
    } cases[] = {{413, "La foto pesa más de 200 KB."},
                 {400, "No se pudo guardar la foto: refused"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        SyncFixture f;
        f.bucket.uploadFailStatus = c.status;
        try {
            runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, {{idA, u"Pan"_s}}, idA, u"Pan"_s,
                                           std::nullopt, f.source(u"p.jpg"_s, Qt::green)));
            // Without this line a call that threw nothing would pass unnoticed.
            ADD_FAILURE() << "the upload did not fail";
        } catch (const Core::PlainMessage &message) {
            EXPECT_EQ(message.text(), QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(f.localFiles().isEmpty());
        EXPECT_TRUE(f.pending().isEmpty());
    }
    SyncFixture f;
    const QString notPicture = f.dir.path() + u"/nota.jpg"_s;
    QFile file(notPicture);
    file.open(QIODevice::WriteOnly);
    file.write("texto");
    // The file object is still in scope while the sync reads the path, so it is closed by hand to
    // get the text onto disk.
    file.close();
    EXPECT_THROW(runTask(f.sync.updateItemPhoto(tenant, u"producto"_s, {{idA, u"Pan"_s}}, idA,
                                                u"Pan"_s, std::nullopt, notPicture)),
                 Core::PlainMessage);
    // The fake counts an upload before failing it, so zero shows the text file was turned down
    // before the bucket was reached.
    EXPECT_EQ(f.bucket.uploads, 0);
}

// A refused id gives an empty result and no exception. Joined to the photo folder, `../otro` would
// lead to a sibling of it, which is why the test looks for that folder.
TEST(CatalogPhotoSync, RefusesTenantIdsThatAreNoPlainUuid)
{
    SyncFixture f;
    for (const QString &bad : {u"../otro"_s, u"0A000000-0000-4000-8000-000000000001"_s})
        EXPECT_TRUE(runTask(f.sync.loadCatalogPhotos(bad, {{idA, u"Pan"_s}})).isEmpty());
    EXPECT_EQ(f.bucket.listCalls, 0);
    EXPECT_FALSE(QDir(f.dir.path() + u"/otro"_s).exists());
}

} // namespace

namespace {

// A photo of the older device-only scheme moves into the bucket; its source is deleted only once
// the upload went through, so a failed attempt keeps both the source and the entry for the next
// run.
// An upload that can still succeed (the bucket busy, timed out, asking to slow down) leaves the old
// photo and its entry for the next run.
TEST(CatalogPhotoSync, LegacyPhotoKeptUntilItsUploadWentThrough)
{
    for (const int status : {503, 408, 429}) {
        SCOPED_TRACE(status);
        SyncFixture f;
        QDir().mkpath(Core::pictureFolder());
        const QString source = Core::pictureFolder() + u"/antigua.jpg"_s;
        {
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(jpegOf(Qt::yellow));
        }
        const QString legacyKey = u"fotos_catalogo:"_s + tenant;
        runTask(f.store.setText(legacyKey, QString(u"{\"%1\":\"%2\"}"_s).arg(idA, source)));
        const Catalog::IdTextMap names = {{idA, u"Pan"_s}};

        f.bucket.uploadFailStatus = status;
        EXPECT_TRUE(runTask(f.sync.loadCatalogPhotos(tenant, names)).isEmpty());
        EXPECT_TRUE(QFile::exists(source));
        EXPECT_TRUE(f.store.contains(legacyKey));
        EXPECT_TRUE(f.bucket.objects.isEmpty());

        f.bucket.uploadFailStatus = 0;
        f.sync.forgetListingTimes();
        EXPECT_TRUE(runTask(f.sync.loadCatalogPhotos(tenant, names)).contains(idA));
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_FALSE(f.store.contains(legacyKey));
        EXPECT_EQ(f.cloudFiles(), QStringList{u"foto_producto_pan.jpg"_s});
    }
}

} // namespace
