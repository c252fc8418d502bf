// The photo sync against the stand-in's storage bucket: what one device uploads and renames, a
// second device (its own store and photo folder) gets after its next sync.
#include "catalog/photos/catalogphotosync.h"
#include "catalog/photos/photobucket.h"
#include "core/backend/backend.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"
#include "testdatabase.h"

#include "gateway/gateway.h"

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

const QString demoTenant = u"d0000000-0000-4000-8000-0000000000a1"_s;
const QString itemA = u"aaaaaaaa-0000-4000-8000-000000000001"_s;
const QString itemB = u"bbbbbbbb-0000-4000-8000-000000000002"_s;

// One device: its store, photo folder, client and sync.
struct Device
{
    // The order matters: the store is loaded before the client is built on it, and the sign-in
    // finishes before the bucket and the sync are created, so their calls run as the demo user.
    Device(StandIn::Gateway &gateway, const QString &root) : store(root + u"/store.json"_s)
    {
        runTask(store.load());
        Backend::BackendOptions o;
        o.auth.autoRefresh = false;
        backend = std::make_unique<Backend::BackendClient>(
            Backend::BackendSettings{QUrl(gateway.baseUrl()), gateway.anonKey()}, store, clock,
            nullptr, o);
        runTask(backend->auth().signInWithPassword(u"demo@vendalia.local"_s, u"Demo12345678"_s));
        bucket = std::make_unique<Catalog::BackendPhotoBucket>(*backend);
        sync = std::make_unique<Catalog::CatalogPhotoSync>(
            store, *bucket, clock,
            Catalog::CatalogPhotoSync::Options{root + u"/fotos"_s,
                                               []() -> QCoro::Task<bool> { co_return true; }});
    }
    QStringList files()
    {
        return QDir(sync->folderOf(demoTenant)).entryList(QDir::Files, QDir::Name);
    }

    // The members below are built from the ones above them and destroyed in reverse order, so the
    // sync goes before the bucket, client, clock and store it was given.
    Core::LocalStore store;
    // Each device has its own clock, so one can move past the listing interval while the other
    // stays put.
    TestSupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Backend::BackendClient> backend;
    std::unique_ptr<Catalog::BackendPhotoBucket> bucket;
    std::unique_ptr<Catalog::CatalogPhotoSync> sync;
};

// Writes a PNG although photos are stored as `.jpg`, so the upload also covers the conversion. The
// file name is fixed: a second call with the same folder overwrites the first picture.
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
    TestSupport::TestDatabase db;
    QTemporaryDir data;
    StandIn::Gateway gateway({QString::fromStdString(db.conninfo()), data.path() + u"/gateway"_s});
    // The gateway must be listening before the devices are built, because their constructors sign
    // in through it.
    ASSERT_NE(gateway.listen(), 0);
    // Each device keeps its `store.json` and photo folder under its own root, so the bucket is
    // their sole shared source of photos.
    QDir().mkpath(data.path() + u"/uno"_s);
    QDir().mkpath(data.path() + u"/dos"_s);
    Device first(gateway, data.path() + u"/uno"_s);
    Device second(gateway, data.path() + u"/dos"_s);

    Catalog::IdTextMap names = {{itemA, u"Café Olé"_s}, {itemB, u"Pan"_s}};
    runTask(first.sync->updateItemPhoto(demoTenant, u"producto"_s, names, itemA, u"Café Olé"_s,
                                        std::nullopt, pictureFile(data.path(), Qt::darkRed)));
    const Catalog::IdTextMap seen = runTask(second.sync->loadCatalogPhotos(demoTenant, names));
    // B is in `names` but has no photo, so it must be absent from the result rather than present
    // with an empty path.
    ASSERT_EQ(seen.keys(), QStringList{itemA});
    QFile firstCopy(first.sync->folderOf(demoTenant) + u"/foto_producto_cafeole.jpg"_s);
    QFile secondCopy(seen.value(itemA));
    ASSERT_TRUE(firstCopy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(secondCopy.open(QIODevice::ReadOnly));
    // The first device's local copy equals what it uploaded, so equal bytes show the picture
    // arrived unchanged.
    EXPECT_EQ(secondCopy.readAll(), firstCopy.readAll());

    // B takes A's name: both move to the long form; the second device follows at its next listing.
    const Catalog::IdTextMap before = names;
    names[itemB] = u"Café Olé"_s;
    // `before` holds the names prior to the edit. B has no photo, old or new, yet its new name
    // collides with A's, so A's file still has to move to the long form.
    runTask(first.sync->updateItemPhoto(demoTenant, u"producto"_s, before, itemB, u"Café Olé"_s,
                                        std::nullopt, std::nullopt));
    EXPECT_EQ(first.files(), QStringList{u"foto_producto_cafeole_aaaaaaaa.jpg"_s});
    // One second past the 120 s for which a stored listing answers; without this step the second
    // device would not ask the bucket and would keep the short name.
    second.clock.advance(121s);
    const Catalog::IdTextMap after = runTask(second.sync->loadCatalogPhotos(demoTenant, names));
    EXPECT_EQ(after.keys(), QStringList{itemA});
    // The long name stands alone, so the file under the short name was cleaned up and not left
    // beside it.
    EXPECT_EQ(second.files(), QStringList{u"foto_producto_cafeole_aaaaaaaa.jpg"_s});
}

} // namespace
