/*
 * Exercises the clean-up of what the program keeps on the device: cached catalogs, rejected sales,
 * photos of transfer proofs and unreferenced pictures. The fixture supplies a real store in a
 * temporary folder, a clock that moves only when told, and callbacks that record notices and
 * answer from its fields. A test seeds store keys and aged files, runs one job or the whole run,
 * then inspects the store, the disk and the recorded notices. Time stamps in the store link
 * successive runs, so the order of running and advancing the clock matters.
 */
#include "core/housekeeping/localhousekeeping.h"

#include "core/cache/keptcatalogfiles.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include "fakeclock.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using Core::LocalHousekeeping;
using Core::HousekeepingKeys::daily;
using Core::HousekeepingKeys::proofNotice;
using Core::HousekeepingKeys::weekly;
using TestSupport::runTask;

namespace {

// The 64-bit type matters: 360 days are 31,104,000,000 ms, more than 32 bits can hold.
constexpr qint64 hourMs = 60LL * 60 * 1000;
constexpr qint64 dayMs = 24 * hourMs;

// These have the full UUID shape because the cache purge finds the business by the first UUID
// inside a key.
const QString user = u"11111111-1111-4111-8111-111111111111"_s;
const QString keptTenant = u"22222222-2222-4222-8222-222222222222"_s;
const QString leftTenant = u"33333333-3333-4333-8333-333333333333"_s;

// Keeps the button's callback as well as the text, so a test can press the button later by calling
// run().
struct Notice
{
    QString text;
    std::chrono::milliseconds duration;
    QString action;
    std::function<void()> run;
};

class HousekeepingTest : public ::testing::Test
{
protected:
    // Runs before each test on a fresh fixture. The picture folder must exist, since writeFile
    // opens files in it without creating directories.
    void SetUp() override
    {
        m_store = std::make_unique<Core::LocalStore>(m_dir.filePath(u"almacen.json"_s));
        runTask(m_store->load());
        QDir().mkpath(pictures());
    }

    QString pictures() const { return m_dir.filePath(u"imagenes"_s); }

    // The callbacks capture the fixture, not copies of its fields, so a test can change m_active
    // or m_chosenFolder after the housekeeping object is built. That object must not outlive the
    // fixture.
    Core::HousekeepingServices services()
    {
        Core::HousekeepingServices s;
        s.wasActiveRecently = [this] { return m_active; };
        s.signedInUserId = [this] { return m_user; };
        s.myBusinesses = [this]() -> QCoro::Task<Json> {
            // Counted before the possible throw, so failed requests are included.
            ++m_businessCalls;
            if (m_businessesFail)
                throw Core::NetworkError(u"sin red"_s);
            co_return Json::array({{{"tenant_id", keptTenant.toStdString()}}});
        };
        // Returning false stands for a notice that could not be shown; the proof job then must not
        // start its week of warning.
        s.showActionNotice = [this](const QString &text, std::chrono::milliseconds duration,
                                    const QString &action, std::function<void()> run) {
            if (!m_hasNoticeBar)
                return false;
            m_notices.push_back({text, duration, action, std::move(run)});
            return true;
        };
        s.showNotice = [this](const QString &text) { m_plainNotices << text; };
        s.chooseFolder = [this](QString label) -> QCoro::Task<std::optional<QString>> {
            m_folderLabel = label;
            co_return m_chosenFolder;
        };
        return s;
    }

    // Each call gives a new object over the same store and clock, so whatever one run must
    // remember for the next has to be in the store.
    std::unique_ptr<LocalHousekeeping> housekeeping()
    {
        auto h = std::make_unique<LocalHousekeeping>(*m_store, m_clock, services());
        h->setPictureFolder(pictures());
        return h;
    }

    // Creates a four-byte file whose modification time lies ageMs before the fake clock's present.
    // The jobs judge a picture's age by that time, so it is measured against m_clock, not the
    // system clock.
    QString writeFile(const QString &path, qint64 ageMs)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.flush(); // a later flush would move the modification time to now
        file.setFileTime(m_clock.now().addMSecs(-ageMs), QFileDevice::FileModificationTime);
        return path;
    }
    // Without a value the key is left alone, which is how a case says "never ran". A negative
    // value puts the stamp in the future: -5 hours is stored as now plus 5 hours.
    void stampAgo(const char *key, std::optional<qint64> ago)
    {
        if (ago)
            runTask(m_store->setInteger(QString::fromLatin1(key), m_clock.nowMs() - *ago));
    }
    std::optional<qint64> stamp(const char *key) const
    {
        return m_store->getInteger(QString::fromLatin1(key));
    }

    // Declared ahead of the store, so it is destroyed after it and the folder outlives the store
    // that uses it.
    QTemporaryDir m_dir;
    std::unique_ptr<Core::LocalStore> m_store;
    TestSupport::FakeClock m_clock;
    bool m_active = false;
    std::optional<QString> m_user = user;
    bool m_businessesFail = false;
    int m_businessCalls = 0;
    bool m_hasNoticeBar = true;
    std::vector<Notice> m_notices;
    QStringList m_plainNotices;
    std::optional<QString> m_chosenFolder;
    QString m_folderLabel;
};

// An active user holds the run off by 60 seconds at a time; once idle, the run happens.
TEST_F(HousekeepingTest, ActiveUserPostponesTheRunByAMinute)
{
    auto h = housekeeping();
    m_active = true;
    h->runWhenIdle();
    EXPECT_TRUE(h->idleRetryTimer().isActive());
    EXPECT_EQ(h->idleRetryTimer().interval(), 60000);
    EXPECT_EQ(m_businessCalls, 0);
    EXPECT_FALSE(stamp(daily));

    m_active = false;
    // Calls again directly instead of waiting a minute for the timer. The run proceeds on its own,
    // so the test waits for the daily stamp as the sign that its daily part is done.
    h->runWhenIdle();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return stamp(daily).has_value(); }));
    EXPECT_EQ(m_businessCalls, 1);
}

TEST_F(HousekeepingTest, DailyAndWeeklyPartsRunOnlyWhenDue)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> dailyAgo;
        std::optional<qint64> weeklyAgo;
        bool failingDailyJob;
        bool dailyRuns;
        bool weeklyRuns;
    };
    // The limits are 20 hours and 7 days, both inclusive. At 19 hours the weekly part is not even
    // considered, though it never ran. A stamp in the future counts as due; otherwise a clock once
    // set ahead would block the runs until time caught up with it.
    const std::vector<Case> cases{
        {"never ran", std::nullopt, std::nullopt, false, true, true},
        {"daily 19 h ago", 19 * hourMs, std::nullopt, false, false,
         false}, // weekly only behind a due daily part
        {"daily 20 h ago, weekly 6 days ago", 20 * hourMs, 6 * dayMs, false, true, false},
        {"daily 20 h ago, weekly 7 days ago", 20 * hourMs, 7 * dayMs, false, true, true},
        {"stamps in the future", -5 * hourMs, -5 * dayMs, false, true, true},
        {"a daily job fails", std::nullopt, std::nullopt, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(m_store->removeWithPrefix(u""_s));
        stampAgo(daily, c.dailyAgo);
        stampAgo(weekly, c.weeklyAgo);
        // An unclosed list cannot be parsed, so the proof job fails. That withholds the daily
        // stamp, leaving the part due again, but does not stop the weekly part.
        if (c.failingDailyJob)
            runTask(m_store->setText(u"comprobantes_transferencia"_s, u"[roto"_s));
        const std::optional<qint64> dailyBefore = stamp(daily);
        // Nothing refers to this picture and it is old enough to go, so its survival tells whether
        // the weekly part ran.
        const QString orphan = writeFile(pictures() + u"/huerfana.jpg"_s, 3 * dayMs);

        // The temporary object lives until the end of the full expression, so it is still there
        // while runTask drives its task.
        runTask(housekeeping()->run());

        // The clock stands still during the run, so a stamp equal to now was written by this run;
        // the seeded ones all differ from it.
        EXPECT_EQ(stamp(daily) == m_clock.nowMs(), c.dailyRuns);
        if (!c.dailyRuns) {
            EXPECT_EQ(stamp(daily), dailyBefore);
        }
        EXPECT_EQ(stamp(weekly) == m_clock.nowMs(), c.weeklyRuns);
        EXPECT_EQ(QFile::exists(orphan), !c.weeklyRuns);
        QFile::remove(orphan);
    }
}

TEST_F(HousekeepingTest, ForeignBusinessCachesGoOwnAndKeptOnesStay)
{
    struct Case
    {
        const char *name;
        bool signedIn;
        bool businessesFail;
    };
    // The second key names the left business first and the kept one after it, to show that a later
    // UUID does not save a key. The last one belongs to the left business too, but lies outside
    // the "cache:" keys and has to stay.
    const QStringList keys{
        u"cache:productos:"_s + keptTenant + u":44444444-4444-4444-8444-444444444444"_s,
        u"cache:productos:"_s + leftTenant + u":"_s + keptTenant,
        u"cache:config_global"_s,
        u"cache:negocios:"_s + user,
        u"sync:productos:"_s + leftTenant,
    };
    for (const Case &c : {Case{"signed in", true, false}, Case{"businesses unreadable", true, true},
                          Case{"nobody signed in", false, false}}) {
        SCOPED_TRACE(c.name);
        runTask(m_store->removeWithPrefix(u""_s));
        for (const QString &key : keys)
            runTask(m_store->setText(key, u"[]"_s));
        // The two catalogs are kept in files of their own, which the store refers to.
        const Core::detail::KeptCatalogFiles files(*m_store);
        const QString keptFile = u"kept.json"_s, leftFile = u"left.json"_s;
        files.write(keptFile, "[]");
        files.write(leftFile, "[]");
        // Replaces the plain text stored above, so that purging a key also has a file to take
        // along.
        runTask(m_store->setText(keys[0], Core::detail::KeptCatalogFiles::referenceTo(keptFile)));
        runTask(m_store->setText(keys[1], Core::detail::KeptCatalogFiles::referenceTo(leftFile)));
        m_user = c.signedIn ? std::optional<QString>(user) : std::nullopt;
        m_businessesFail = c.businessesFail;

        runTask(housekeeping()->purgeForeignBusinessCaches());

        // Without a user or a readable list of businesses there is no telling which caches are
        // foreign, so nothing may be removed.
        const bool purges = c.signedIn && !c.businessesFail;
        EXPECT_TRUE(m_store->contains(keys[0]));
        EXPECT_TRUE(files.read(keptFile));
        EXPECT_EQ(m_store->contains(keys[1]), !purges); // the first UUID decides
        EXPECT_EQ(files.read(leftFile).has_value(), !purges);
        EXPECT_TRUE(m_store->contains(keys[2]));
        EXPECT_TRUE(m_store->contains(keys[3])); // an offline start needs the businesses list
        EXPECT_TRUE(m_store->contains(keys[4]));
    }
}

// Without network the daily run still tidies the rejected sales and stamps the run.
TEST_F(HousekeepingTest, OldRejectedSalesGoUnreadableOnesStay)
{
    m_businessesFail = true;
    const QString old = uR"({"id":"v1","rechazada_en":"2026-01-20T12:00:00.000Z"})"_s;
    const QString recent = uR"({"id":"v2","rechazada_en":"2026-02-20T12:00:00Z"})"_s;
    const QString undated = uR"({"id":"v3"})"_s;
    const QString broken = u"{no es json"_s;
    // The two dated sales lie on either side of the age limit. The other two have no readable
    // date, so their age is unknown and they are kept rather than lost; the order of the list is
    // kept too.
    runTask(m_store->setTextList(u"outbox:rechazadas"_s, {old, recent, undated, broken}));

    runTask(housekeeping()->run());

    EXPECT_EQ(m_store->getTextList(u"outbox:rechazadas"_s), (QStringList{recent, undated, broken}));
    // A failed network request does not withhold the stamp, unlike the unparsable proofs text in
    // the test of due parts.
    EXPECT_EQ(stamp(daily), m_clock.nowMs());
}

TEST_F(HousekeepingTest, ProofPhotoIsAnnouncedThenDeletedAWeekLater)
{
    // Proof photos are deleted only inside the program's own picture folders.
    QDir().mkpath(Core::pictureFolder());
    // The folder does not depend on m_dir, so the temporary directory's own removal cannot be
    // relied on for it. The guard also runs when an ASSERT leaves the test early.
    const auto cleanUp = qScopeGuard([] { QDir(Core::pictureFolder()).removeRecursively(); });
    const QString photo = writeFile(Core::pictureFolder() + u"/comprobante.jpg"_s, 360 * dayMs);
    const QString missing = Core::pictureFolder() + u"/ya_no_esta.jpg"_s;
    // The second entry names a file that was never created. It is not counted in the notice, and
    // its entry is still there after the purge, when only the deleted photo's entry has gone.
    Json proofs = {{"venta-1", photo.toStdString()}, {"venta-2", missing.toStdString()}};
    runTask(m_store->setText(u"comprobantes_transferencia"_s, Core::dumpJson(proofs)));
    auto h = housekeeping();

    runTask(h->purgeOldTransferProofs());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].text,
              u"1 foto(s) de comprobantes de transferencia tienen casi 12 meses y se borrarán "
              u"de este equipo en 7 días."_s);
    EXPECT_EQ(m_notices[0].duration, std::chrono::seconds(15));
    EXPECT_EQ(m_notices[0].action, u"Guardar en una carpeta"_s);
    EXPECT_EQ(stamp(proofNotice), m_clock.nowMs());

    runTask(h->purgeOldTransferProofs()); // the stamp keeps the warning from repeating
    EXPECT_EQ(m_notices.size(), 1u);

    // Now the notice is a full week old and the photo, 360 days old at the start, has passed its
    // twelve months.
    m_clock.advance(std::chrono::hours(24 * 7));
    QFile(photo).setFileTime(m_clock.now().addDays(-367), QFileDevice::FileModificationTime);
    runTask(h->purgeOldTransferProofs());
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_EQ(Core::parseJson(m_store->getText(u"comprobantes_transferencia"_s).value_or(u""_s)),
              Json({{"venta-2", missing.toStdString()}}));
    // With the announced photo gone the stamp is cleared, so that a later photo starts with a
    // warning of its own.
    EXPECT_FALSE(stamp(proofNotice));
    EXPECT_EQ(m_notices.size(), 1u);
}

// A photo that comes near its deletion after a notice was shown gets a notice of its own, and is
// deleted only a week after it: never at its expiry without having been counted.
TEST_F(HousekeepingTest, AProofNearingDeletionAfterTheNoticeGetsItsOwn)
{
    QDir().mkpath(Core::pictureFolder());
    const auto cleanUp = qScopeGuard([] { QDir(Core::pictureFolder()).removeRecursively(); });
    // Ages of first and second through the test: 360 and 355 days at the start, 364 and 359 after
    // four days, 367 and 362 after seven, then 370 and 365 after ten. On the eleventh day the
    // second is 366 days old and its own notice is seven days old, so only then may it go.
    const QString first = writeFile(Core::pictureFolder() + u"/primero.jpg"_s, 360 * dayMs);
    const QString second = writeFile(Core::pictureFolder() + u"/segundo.jpg"_s, 355 * dayMs);
    runTask(m_store->setText(
        u"comprobantes_transferencia"_s,
        Core::dumpJson(Json{{"venta-1", first.toStdString()}, {"venta-2", second.toStdString()}})));
    auto h = housekeeping();
    const auto day = std::chrono::hours(24);

    runTask(h->purgeOldTransferProofs()); // the first is near
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_TRUE(m_notices[0].text.startsWith(u"1 foto(s)"_s));

    m_clock.advance(4 * day); // the second is near now
    runTask(h->purgeOldTransferProofs());
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_TRUE(m_notices[1].text.startsWith(u"1 foto(s)"_s));
    const QString saved = m_dir.filePath(u"guardadas"_s);
    QDir().mkpath(saved);
    m_chosenFolder = saved;
    m_notices[1].run(); // "Guardar en una carpeta" offers the second
    // The button's callback returns before the copying is known to be finished; the closing plain
    // notice is what shows that it is.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !m_plainNotices.isEmpty(); }));
    EXPECT_TRUE(QFile::exists(saved + u"/segundo.jpg"_s));
    EXPECT_FALSE(QFile::exists(saved + u"/primero.jpg"_s));

    m_clock.advance(3 * day); // a week after the first notice
    runTask(h->purgeOldTransferProofs());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));

    m_clock.advance(3 * day); // six days after its own notice
    runTask(h->purgeOldTransferProofs());
    EXPECT_TRUE(QFile::exists(second));

    m_clock.advance(1 * day);
    runTask(h->purgeOldTransferProofs());
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_FALSE(stamp(proofNotice));
}

// The week of warning starts only when the warning could be seen.
TEST_F(HousekeepingTest, NoNoticeBarWritesNoWarningStamp)
{
    // The photo is already past twelve months, so only the lack of a shown warning keeps it on
    // disk.
    m_hasNoticeBar = false;
    const QString photo = writeFile(pictures() + u"/comprobante.jpg"_s, 366 * dayMs);
    runTask(m_store->setText(u"comprobantes_transferencia"_s,
                             Core::dumpJson(Json{{"v", photo.toStdString()}})));

    runTask(housekeeping()->purgeOldTransferProofs());

    EXPECT_FALSE(stamp(proofNotice));
    EXPECT_TRUE(QFile::exists(photo));
}

TEST_F(HousekeepingTest, SavingProofsCountsCopiesAndNeverOverwrites)
{
    const QString a = writeFile(pictures() + u"/a.jpg"_s, 0);
    const QString gone = pictures() + u"/perdida.jpg"_s;
    const QString target = m_dir.filePath(u"respaldo"_s);
    QDir().mkpath(target);
    writeFile(target + u"/a.jpg"_s, 0);
    // Emptied so that size tells the files apart: 0 bytes for the one already there, 4 for the
    // copy, which must take the name "a (2).jpg".
    QFile::resize(target + u"/a.jpg"_s, 0); // an unrelated file of the same name
    m_chosenFolder = target;

    const Core::SavedPhotos saved = runTask(housekeeping()->saveProofPhotosToFolder({a, gone}));

    EXPECT_EQ(m_folderLabel, u"Guardar aquí"_s);
    EXPECT_EQ(saved.copied, 1);
    // Only the file name is reported, not the path. One missing photo does not stop the others
    // from being copied.
    EXPECT_EQ(saved.failed, QStringList{u"perdida.jpg"_s});
    EXPECT_EQ(QFileInfo(target + u"/a.jpg"_s).size(), 0); // left as it was
    EXPECT_EQ(QFileInfo(target + u"/a (2).jpg"_s).size(), 4);
    EXPECT_EQ(m_plainNotices, QStringList{u"1 foto(s) guardadas en "_s + target +
                                          u". No se pudieron guardar: perdida.jpg."_s});
}

TEST_F(HousekeepingTest, SavingProofsCancelledCopiesNothing)
{
    // No folder means the user closed the chooser; that is not a failure, so no notice follows.
    m_chosenFolder.reset();
    const Core::SavedPhotos saved =
        runTask(housekeeping()->saveProofPhotosToFolder({writeFile(pictures() + u"/a.jpg"_s, 0)}));
    EXPECT_EQ(saved.copied, 0);
    EXPECT_TRUE(m_plainNotices.isEmpty());
}

TEST_F(HousekeepingTest, OrphanPurgeKeepsNamedAndYoungPictures)
{
    // The queued sale protects its picture whatever the age, here 30 days. The unnamed pictures
    // are 2 and 25 hours old, on either side of the age limit, which spares a photo just taken
    // that no sale names yet.
    const QString queued = writeFile(pictures() + u"/en_venta.jpg"_s, 30 * dayMs);
    const QString young = writeFile(pictures() + u"/reciente.jpg"_s, 2 * hourMs);
    const QString orphan = writeFile(pictures() + u"/huerfana.jpg"_s, 25 * hourMs);
    // The path sits inside a nested line of the sale. It can be pasted into the JSON unescaped
    // because Qt writes paths with forward slashes.
    runTask(m_store->setTextList(u"outbox:pendientes"_s,
                                 {uR"({"lineas":[{"imagen":")"_s + queued + uR"("}]})"_s}));

    runTask(housekeeping()->purgeOrphanPhotos());

    EXPECT_TRUE(QFile::exists(queued));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_EQ(stamp(weekly), m_clock.nowMs());
}

TEST_F(HousekeepingTest, OrphanPurgeDeletesAtMostTwoHundredPerRun)
{
    for (int i = 0; i < 500; ++i)
        writeFile(pictures() + u"/f%1.jpg"_s.arg(i), 3 * dayMs);

    runTask(housekeeping()->purgeOrphanPhotos());
    EXPECT_EQ(QDir(pictures()).entryList(QDir::Files).size(), 300);
    // The clock has not moved since the first purge, yet this one deletes again: the weekly limit
    // is applied by run(), not by the job itself. The counts go from 500 to 300 to 100.
    runTask(housekeeping()->purgeOrphanPhotos());
    EXPECT_EQ(QDir(pictures()).entryList(QDir::Files).size(), 100);
}

TEST_F(HousekeepingTest, PurgeCachedDataKeepsSyncRecords)
{
    runTask(m_store->setText(u"cache:negocios:"_s + user, u"[]"_s));
    runTask(m_store->setText(u"sync:productos:"_s + keptTenant, u"{}"_s));
    // A kept catalog lives in a file of its own: it goes with the key that refers to it.
    const Core::detail::KeptCatalogFiles files(*m_store);
    files.write(u"catalog.json"_s, "[]");
    runTask(m_store->setText(u"cache:productos:"_s + keptTenant,
                             Core::detail::KeptCatalogFiles::referenceTo(u"catalog.json"_s)));
    // Unlike the purge of foreign businesses, this drops the user's own caches as well, even the
    // businesses list, and needs only the store.
    runTask(Core::purgeCachedData(*m_store));
    EXPECT_EQ(m_store->keys(), QStringList{u"sync:productos:"_s + keptTenant});
    EXPECT_FALSE(files.read(u"catalog.json"_s));
}

} // namespace
