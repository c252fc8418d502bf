// The photo sync against the stand-in's storage bucket: what one device uploads and renames, a
// second device (its own store and photo folder) gets after its next sync.
#include "catalog/photos/catalogphotosync.h"
#include "catalog/photos/photobucket.h"
#include "core/backend/backend.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "standinworld.h"
#include "support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;

namespace {

// Kept in lower case because the sync answers a tenant id with capitals with an empty map and no
// bucket call.
const QString demoTenant = u"d0000000-0000-4000-8000-0000000000a1"_s;
// The eight characters before the first dash become the suffix of the long file name, here
// foto_producto_cafeole_aaaaaaaa.jpg.
const QString itemA = u"aaaaaaaa-0000-4000-8000-000000000001"_s;
const QString itemB = u"bbbbbbbb-0000-4000-8000-000000000002"_s;

// One device: its store, photo folder, client and sync.
struct Device
{
    // Signs in before the bucket is built on the device's backend. The connection check answers
    // true at each call, so no edit here waits in the queue for lack of a connection.
    explicit Device(const TestSupport::StandInServer &server) : device(server, clock)
    {
        device.signIn();
        bucket = std::make_unique<Catalog::BackendPhotoBucket>(*device.backend);
        sync = std::make_unique<Catalog::CatalogPhotoSync>(
            *device.store, *bucket, clock,
            Catalog::CatalogPhotoSync::Options{device.folder() + u"/fotos"_s,
                                               []() -> QCoro::Task<bool> { co_return true; }});
    }
    QStringList files()
    {
        return QDir(sync->folderOf(demoTenant)).entryList(QDir::Files, QDir::Name);
    }

    // Declared before the device, which takes it in its constructor, and private to this struct,
    // so advancing one device's time leaves the other's alone. Members are destroyed from the last
    // up, so the sync goes before the bucket, store and clock it was given.
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    TestSupport::StandInDevice device;
    std::unique_ptr<Catalog::BackendPhotoBucket> bucket;
    std::unique_ptr<Catalog::CatalogPhotoSync> sync;
};

// The source is a PNG while the stored photo is named .jpg. A second call with the same folder
// overwrites the first picture.
QString pictureFile(const QString &folder, QColor colour)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + u"/origen.png"_s;
    image.save(path);
    return path;
}

TEST(CatalogPhotoSyncStandIn, ASecondDeviceFollowsUploadsAndRenames)
{
    REQUIRE_DATABASE();
    TestSupport::StandInServer server;
    QTemporaryDir data;
    Device first(server);
    Device second(server);

    Catalog::IdTextMap names = {{itemA, u"Café Olé"_s}, {itemB, u"Pan"_s}};
    runTask(first.sync->updateItemPhoto(demoTenant, u"producto"_s, names, itemA, u"Café Olé"_s,
                                        std::nullopt, pictureFile(data.path(), Qt::darkRed)));
    const Catalog::IdTextMap seen = runTask(second.sync->loadCatalogPhotos(demoTenant, names));
    // B has no photo yet, so it is absent from the map instead of mapped to an empty path.
    ASSERT_EQ(seen.keys(), QStringList{itemA});
    QFile firstCopy(first.sync->folderOf(demoTenant) + u"/foto_producto_cafeole.jpg"_s);
    QFile secondCopy(seen.value(itemA));
    ASSERT_TRUE(firstCopy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(secondCopy.open(QIODevice::ReadOnly));
    EXPECT_EQ(secondCopy.readAll(), firstCopy.readAll());

    // B takes A's name: both move to the long form; the second device follows at its next listing.
    const Catalog::IdTextMap before = names;
    // Changed only after the copy above: the rename call takes the names as they were, with B's
    // new name passed separately.
    names[itemB] = u"Café Olé"_s;
    // Both photo arguments are empty because B has none; the call still has to rename A's file,
    // since "cafeole" alone no longer tells the two apart.
    runTask(first.sync->updateItemPhoto(demoTenant, u"producto"_s, before, itemB, u"Café Olé"_s,
                                        std::nullopt, std::nullopt));
    EXPECT_EQ(first.files(), QStringList{u"foto_producto_cafeole_aaaaaaaa.jpg"_s});
    // A stored listing still answers at exactly 120 s, so 121 s is needed to make the second
    // device ask the bucket again.
    second.clock.advance(121s);
    const Catalog::IdTextMap after = runTask(second.sync->loadCatalogPhotos(demoTenant, names));
    EXPECT_EQ(after.keys(), QStringList{itemA});
    EXPECT_EQ(second.files(), QStringList{u"foto_producto_cafeole_aaaaaaaa.jpg"_s});
}

} // namespace
