#include "core/errors/failures.h"
#include "core/json/row.h"
#include "core/store/localstore.h"
#include "core/store/localstorefile.h"

#include "fakeclock.h"
#include "storefaults.h"
#include "support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::LocalStore;
using Core::detail::StoreValue;
using Core::detail::StoreValues;
using StoreTests::FaultyFiles;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// A store in a temporary folder over a file layer the test spoils, on a clock the test moves.
class StoreFaultsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.path() + u"/almacen.json"_s; }
    QString backupPath() const { return path() + u".bak"_s; }

    std::unique_ptr<LocalStore> open()
    {
        auto store = std::make_unique<LocalStore>(path(), LocalStore::Seams{files, &clock});
        runTask(store->load());
        return store;
    }
    // The store as the next start of the program finds it, on the real disk.
    std::unique_ptr<LocalStore> reopen()
    {
        auto store = std::make_unique<LocalStore>(path());
        runTask(store->load());
        return store;
    }

    // The file as a whole document, or nothing when it is not one.
    static std::optional<StoreValues> document(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        Core::detail::DecodedStore decoded = Core::detail::decodeStoreDocument(f.readAll());
        if (!decoded.good)
            return std::nullopt;
        return decoded.values;
    }
    static std::optional<QString> textIn(const std::optional<StoreValues> &doc, const QString &key)
    {
        if (!doc || !doc->contains(key))
            return std::nullopt;
        return std::get<QString>(doc->value(key));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<FaultyFiles> files = std::make_shared<FaultyFiles>();
    TestSupport::FakeClock clock;
};

struct PowerCut
{
    const char *name;
    int step; // 0: writing the new document; 1 and 2: the two swaps of names; 3: none
    std::optional<qsizetype> bytesKept;
    bool acknowledged; // the write told its caller that it is on disk
};

// The power can go at any moment of a write. Whatever was acknowledged is there at the next start,
// the main file and the backup are whole documents, and nothing counts as damaged.
TEST_F(StoreFaultsTest, APowerCutAtAnyStepOfAWriteLeavesBothDocumentsWhole)
{
    const PowerCut cases[] = {
        {"before the first byte", 0, 0, false},
        {"halfway through the new document", 0, 3000, false},
        {"new document written, not yet synced", 0, std::nullopt, false},
        {"between writing and the first swap", 1, std::nullopt, false},
        {"between the two swaps", 2, std::nullopt, true},
        {"after the swaps", 3, std::nullopt, true},
    };
    for (const PowerCut &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        files = std::make_shared<FaultyFiles>();
        {
            auto store = open();
            for (const QString &value : {u"primera"_s, u"segunda"_s, u"tercera"_s})
                runTask(store->setText(u"venta"_s, value + QString(2000, u'.')));
            files->cutPowerAtStep(c.step, c.bytesKept);
            bool acknowledged = true;
            try {
                runTask(store->setText(u"venta"_s, u"cuarta"_s + QString(2000, u'.')));
            } catch (const Core::LocalError &) {
                acknowledged = false;
            }
            EXPECT_EQ(acknowledged, c.acknowledged);
        } // the store goes with the power still off: its last write at exit fails too

        const std::optional<StoreValues> main = document(path());
        const std::optional<StoreValues> backup = document(backupPath());
        ASSERT_TRUE(main.has_value());
        ASSERT_TRUE(backup.has_value());
        const QString last = (c.acknowledged ? u"cuarta"_s : u"tercera"_s) + QString(2000, u'.');
        EXPECT_EQ(textIn(main, u"venta"_s), last);
        EXPECT_NE(textIn(backup, u"venta"_s), std::nullopt);
        auto next = reopen();
        EXPECT_EQ(next->getText(u"venta"_s), last);
        EXPECT_FALSE(next->recoveredFromDamage());
    }
}

// Where the file system cannot swap names, each write still leaves the new document as the main
// file and the one before it as the backup, both whole.
TEST_F(StoreFaultsTest, WithoutSwapsOfNamesEachWriteStillKeepsThePreviousDocumentAsTheBackup)
{
    files->refuseSwaps();
    auto store = open();
    std::optional<QString> previous;
    for (const QString &value : {u"uno"_s, QString(5000, u'2'), u"tres"_s, QString(3000, u'4')}) {
        SCOPED_TRACE(value.size());
        runTask(store->setText(u"venta"_s, value));
        EXPECT_EQ(textIn(document(path()), u"venta"_s), value);
        if (previous) {
            EXPECT_EQ(textIn(document(backupPath()), u"venta"_s), previous);
        }
        previous = value;
    }
}

// A full disk: the write a sale awaits is tried at once and answered at once (no pause of an
// earlier failure in front of it), the main file and the backup stay whole, and once space is back
// the next awaited write goes through at once with every change still in memory.
TEST_F(StoreFaultsTest, AFullDiskAnswersTheAwaitedWriteAtOnceAndLeavesBothDocumentsWhole)
{
    auto store = open();
    runTask(store->setText(u"a"_s, u"1"_s));
    runTask(store->setText(u"a"_s, u"2"_s));
    runTask(store->setText(u"a"_s, u"3"_s)); // the spare now holds a document too
    files->fillDiskAtWrite(files->writes() + 1);

    for (const QString &sale : {u"venta1"_s, u"venta2"_s, u"venta3"_s}) {
        SCOPED_TRACE(sale.toStdString());
        const int tried = files->writes();
        EXPECT_THROW(runTask(store->setText(sale, u"guardada"_s)), Core::LocalError);
        EXPECT_EQ(files->writes(), tried + 1);
        EXPECT_EQ(textIn(document(path()), u"a"_s), u"3"_s);
        EXPECT_EQ(textIn(document(backupPath()), u"a"_s), u"2"_s);
    }
    // The clock never moved: no pause stood in front of a sale.
    files->freeSpace();
    runTask(store->setText(u"venta4"_s, u"guardada"_s));
    const std::optional<StoreValues> main = document(path());
    for (const QString &sale : {u"venta1"_s, u"venta2"_s, u"venta3"_s, u"venta4"_s})
        EXPECT_EQ(textIn(main, sale), u"guardada"_s) << sale.toStdString();
    EXPECT_EQ(textIn(document(backupPath()), u"a"_s), u"3"_s);
}

// A store that cannot write must not try again at once in a loop (a busy core and a flooded log):
// a change nobody awaits any more is retried after a pause that doubles up to a minute, one
// warning covers the streak, and the first retry after space came back writes everything.
TEST_F(StoreFaultsTest, ARetryNobodyWaitsOnWaitsAPauseThatGrowsWithOneWarning)
{
    auto store = open();
    runTask(store->setText(u"a"_s, u"1"_s));
    files->fillDiskAtWrite(files->writes() + 1);
    StoreTests::WarningCounter warnings("vendalia.store");

    EXPECT_THROW(runTask(store->setText(u"b"_s, u"2"_s)), Core::LocalError);
    for (const auto pause : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        SCOPED_TRACE(pause.count());
        const int tried = files->writes();
        const int failed = store->writesFailed();
        clock.advance(pause - 1ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(files->writes(), tried); // nothing until the pause is over
        clock.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return store->writesFailed() == failed + 1; }));
    }
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(store->getText(u"b"_s), std::optional<QString>(u"2"_s));

    files->freeSpace();
    const int written = store->writesDone();
    clock.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return store->writesDone() == written + 1; }));
    EXPECT_EQ(textIn(document(path()), u"b"_s), u"2"_s);
}

// A disk that stalls: the sale waiting on the write hears within the limit that it is not on disk;
// the write goes on and lands once the disk answers.
TEST_F(StoreFaultsTest, AnAwaitedWriteIsAnsweredWithinTheLimitWhenTheDiskStalls)
{
    auto store = open();
    files->stallWrites();
    auto waiting = store->setText(u"venta"_s, u"guardada"_s);
    ASSERT_TRUE(waitUntil([&] { return files->stalled(); }));
    clock.advance(LocalStore::AwaitedWriteLimit);
    EXPECT_THROW(runTask(std::move(waiting)), Core::LocalError);

    files->release();
    ASSERT_TRUE(waitUntil([&] { return store->writesDone() == 1; }));
    EXPECT_EQ(textIn(document(path()), u"venta"_s), u"guardada"_s);
}

// Two openers of one store would each rewrite the whole file from their own memory and drop the
// other's queued sales: the second is refused while the first holds the store, writes nothing, and
// can open it once the first is gone.
TEST_F(StoreFaultsTest, ASecondOpenerIsRefusedWhileTheFirstHoldsTheStore)
{
    auto first = open();
    runTask(first->setText(u"outbox:pendientes"_s, u"primera"_s));

    LocalStore second(path());
    EXPECT_THROW(runTask(second.load()), Core::StoreInUseError);
    EXPECT_FALSE(second.isLoaded());
    second.setText(u"outbox:pendientes"_s, u"segunda"_s); // memory only
    second.close();
    EXPECT_EQ(textIn(document(path()), u"outbox:pendientes"_s), u"primera"_s);

    runTask(first->setText(u"otra"_s, u"x"_s));
    first.reset();
    runTask(second.load());
    EXPECT_EQ(second.getText(u"otra"_s), std::optional<QString>(u"x"_s));
}

QString sale(const char *id)
{
    return QString::fromUtf8(R"({"id":"%1","total":10,"desde_cola":true})").arg(QLatin1String(id));
}

QStringList idsOf(const std::optional<QStringList> &list)
{
    QStringList ids;
    for (const QString &text : list.value_or(QStringList())) {
        const std::optional<Core::Json> row = Core::parseJson(text);
        ids << (row ? Core::text(*row, "id") : u"?"_s);
    }
    return ids;
}

// What a start gives back from files a power cut or a failing disk spoiled.
struct Damage
{
    const char *name;
    std::function<QByteArray(QByteArray)> main;
    std::function<QByteArray(QByteArray)> backup; // nothing: the backup is whole
    QStringList pending;
    QStringList rejected;
    QStringList proofs; // sale ids in the transfer-proof map
    bool signedIn;
};

QByteArray cutTail(QByteArray bytes, qsizetype n)
{
    bytes.chop(n);
    return bytes;
}

QByteArray zeroed(QByteArray bytes, qsizetype from, qsizetype n)
{
    for (qsizetype i = from; i < from + n && i < bytes.size(); ++i)
        bytes[i] = '\0';
    return bytes;
}

// A damaged main file gives back what it still holds, merged with the backup by sale id: a queued
// sale readable in either file is queued after the start, once. Bad files stay aside.
TEST_F(StoreFaultsTest, ADamagedMainFileGivesBackWhatItStillHoldsMergedWithTheBackup)
{
    const QString session = uR"({"access_token":"t","user":{"id":"u1"}})"_s;
    const StoreValues newer{
        {u"cache:productos:t1"_s, StoreValue(QString(6000, u'x'))},
        {u"comprobantes_transferencia"_s, StoreValue(uR"({"v2":"/f/a.jpg","v3":"/f/b.jpg"})"_s)},
        {u"outbox:pendientes"_s, StoreValue(QStringList{sale("v2"), sale("v3")})},
        {u"outbox:rechazadas"_s, StoreValue(QStringList{sale("r1")})},
        {u"sb-local-auth-token"_s, StoreValue(session)},
        {u"sync:productos:t1"_s, StoreValue(QString(300, u's'))},
    };
    const StoreValues older{
        {u"comprobantes_transferencia"_s, StoreValue(uR"({"v1":"/f/z.jpg"})"_s)},
        {u"outbox:pendientes"_s, StoreValue(QStringList{sale("v1")})},
        {u"sb-local-auth-token"_s, StoreValue(session)},
        {u"sync:productos:t1"_s, StoreValue(QString(300, u's'))},
    };
    const QByteArray main = Core::detail::encodeStoreDocument(newer);
    const QByteArray backup = Core::detail::encodeStoreDocument(older);
    const qsizetype queueAt = main.indexOf("outbox:pendientes");
    const qsizetype secondSaleAt = main.indexOf("v3", queueAt);
    const QStringList allThree{u"v1"_s, u"v2"_s, u"v3"_s};

    const Damage cases[] = {
        {"the last 200 bytes gone",
         [](QByteArray b) { return cutTail(b, 200); },
         {},
         allThree,
         {u"r1"_s},
         allThree,
         true},
        {"cut inside the second queued sale",
         [&](QByteArray b) { return b.left(secondSaleAt); },
         {},
         {u"v1"_s, u"v2"_s},
         {},
         allThree,
         true},
        {"a zeroed stretch in the kept copy",
         [](QByteArray b) { return zeroed(b, 100, 4000); },
         {},
         allThree,
         {u"r1"_s},
         allThree,
         true},
        {"zeroed whole",
         [](QByteArray b) { return zeroed(b, 0, b.size()); },
         {},
         {u"v1"_s},
         {},
         {u"v1"_s},
         true},
        {"both files cut",
         [](QByteArray b) { return cutTail(b, 200); },
         [](QByteArray b) { return cutTail(b, 200); },
         allThree,
         {u"r1"_s},
         allThree,
         true},
        {"both files cut inside the queue",
         [&](QByteArray b) { return b.left(secondSaleAt); },
         [](QByteArray b) { return b.left(b.indexOf("\"]", b.indexOf("outbox:pendientes")) + 1); },
         {u"v1"_s, u"v2"_s},
         {},
         allThree,
         false},
    };
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        const QByteArray damagedMain = c.main(main);
        const QByteArray damagedBackup = c.backup ? c.backup(backup) : backup;
        for (const auto &[file, bytes] :
             {std::pair{path(), damagedMain}, {backupPath(), damagedBackup}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        {
            auto store = open();
            EXPECT_TRUE(store->recoveredFromDamage());
            EXPECT_EQ(idsOf(store->getTextList(u"outbox:pendientes"_s)), c.pending);
            EXPECT_EQ(idsOf(store->getTextList(u"outbox:rechazadas"_s)), c.rejected);
            const std::optional<Core::Json> proofs = Core::parseJson(
                store->getText(u"comprobantes_transferencia"_s).value_or(QString()));
            QStringList proofIds;
            if (proofs && proofs->is_object())
                for (auto it = proofs->begin(); it != proofs->end(); ++it)
                    proofIds << QString::fromStdString(it.key());
            proofIds.sort();
            EXPECT_EQ(proofIds, c.proofs);
            EXPECT_EQ(store->contains(u"sb-local-auth-token"_s), c.signedIn);
        }
        // The bad files are kept aside as they were; the next start finds a whole main file.
        const QStringList aside =
            QDir(m_dir.path()).entryList({u"almacen.json*.bad-*"_s}, QDir::Files, QDir::Name);
        EXPECT_EQ(aside.size(), c.backup ? 2 : 1);
        QFile first(m_dir.path() + u'/' + aside.value(0));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        EXPECT_EQ(first.readAll(), damagedMain);
        auto next = reopen();
        EXPECT_FALSE(next->recoveredFromDamage());
        EXPECT_EQ(idsOf(next->getTextList(u"outbox:pendientes"_s)), c.pending);
    }
}

} // namespace
