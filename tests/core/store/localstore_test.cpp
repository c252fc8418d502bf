#include "core/errors/failures.h"
#include "core/json/row.h"
#include "core/store/localstore.h"

#include "fakeclock.h"
#include "support.h"

#include <QCoroTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using Core::LocalStore;
using TestSupport::runTask;
using TestSupport::waitUntil;
using namespace std::chrono_literals;

namespace {

// A store in a folder of its own that does not exist yet ("datos/almacen.json" under a temporary
// folder).
class LocalStoreTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path() + u"/datos"_s; }
    QString path() const { return folder() + u"/almacen.json"_s; }
    QString backupPath() const { return path() + u".bak"_s; }

    std::unique_ptr<LocalStore> open(LocalStore::Seams seams = {})
    {
        auto store = std::make_unique<LocalStore>(path(), std::move(seams));
        runTask(store->load());
        return store;
    }

    // Files in the store's folder besides the main file and the backup (bad files moved aside).
    QStringList keptAside() const
    {
        return QDir(folder()).entryList({u"almacen.json*.bad-*"_s}, QDir::Files, QDir::Name);
    }

    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeAll(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static int mode(const QString &file)
    {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }

    QTemporaryDir m_dir;
};

// The value under `key` in the document on disk right now, as the store wrote it.
std::optional<QString> textOnDisk(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Core::Json> doc = Core::parseJson(f.readAll());
    if (!doc)
        return std::nullopt;
    const auto values = doc->find("values");
    if (values == doc->end() || !values->contains(key.toStdString()))
        return std::nullopt;
    const Core::Json &entry = (*values)[key.toStdString()];
    if (!entry.contains("v") || !entry["v"].is_string())
        return std::nullopt;
    return QString::fromStdString(entry["v"].get<std::string>());
}

TEST_F(LocalStoreTest, AKeyNeverWrittenReadsAsNothing)
{
    auto store = open();
    EXPECT_EQ(store->getText(u"login:correos"_s), std::nullopt);
    EXPECT_EQ(store->getTextList(u"login:correos"_s), std::nullopt);
    EXPECT_EQ(store->getInteger(u"limpieza:diaria"_s), std::nullopt);
    EXPECT_FALSE(store->contains(u"login:correos"_s));

    // An empty text or list is a value, not nothing.
    runTask(store->setText(u"a"_s, QString()));
    runTask(store->setTextList(u"b"_s, QStringList()));
    EXPECT_EQ(store->getText(u"a"_s), std::optional<QString>(QString()));
    EXPECT_EQ(store->getTextList(u"b"_s), std::optional<QStringList>(QStringList()));
}

TEST_F(LocalStoreTest, ListsAreCopiedInAndOut)
{
    auto store = open();
    QStringList mine{u"ana@correo.mx"_s};
    runTask(store->setTextList(u"login:correos"_s, mine));
    mine.append(u"otro@correo.mx"_s);
    QStringList read = *store->getTextList(u"login:correos"_s);
    read.append(u"tercero@correo.mx"_s);
    EXPECT_EQ(store->getTextList(u"login:correos"_s),
              std::optional<QStringList>(QStringList{u"ana@correo.mx"_s}));
}

// Values must read back exactly after a restart: kinds kept ("5" stays a text), every character
// kept.
TEST_F(LocalStoreTest, EveryKindReadsBackExactlyAfterReopening)
{
    const QString awkward = u"comillas \" barra \\ salto\n tab\t control\x01 ñandú 😀 \u2028 fin"_s;
    const QStringList list{u"uno"_s, QString(), awkward};
    {
        auto store = open();
        runTask(store->setText(u"texto"_s, awkward));
        runTask(store->setText(u"vacio"_s, QString()));
        runTask(store->setText(u"parece_numero"_s, u"5"_s));
        runTask(store->setTextList(u"lista"_s, list));
        runTask(store->setTextList(u"lista_vacia"_s, {}));
        runTask(store->setInteger(u"cero"_s, 0));
        runTask(store->setInteger(u"maximo"_s, std::numeric_limits<qint64>::max()));
        runTask(store->setInteger(u"minimo"_s, std::numeric_limits<qint64>::min()));
        runTask(store->setText(u"borrado"_s, u"x"_s));
        runTask(store->remove(u"borrado"_s));
    }
    auto reopened = open();
    EXPECT_EQ(reopened->getText(u"texto"_s), std::optional<QString>(awkward));
    EXPECT_EQ(reopened->getText(u"vacio"_s), std::optional<QString>(QString()));
    EXPECT_EQ(reopened->getText(u"parece_numero"_s), std::optional<QString>(u"5"_s));
    EXPECT_EQ(reopened->getInteger(u"parece_numero"_s), std::nullopt);
    EXPECT_EQ(reopened->getTextList(u"lista"_s), std::optional<QStringList>(list));
    EXPECT_EQ(reopened->getTextList(u"lista_vacia"_s), std::optional<QStringList>(QStringList()));
    EXPECT_EQ(reopened->getInteger(u"cero"_s), std::optional<qint64>(0));
    EXPECT_EQ(reopened->getInteger(u"maximo"_s),
              std::optional<qint64>(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(reopened->getInteger(u"minimo"_s),
              std::optional<qint64>(std::numeric_limits<qint64>::min()));
    EXPECT_FALSE(reopened->contains(u"borrado"_s));
    QStringList keys = reopened->keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({u"cero"_s, u"lista"_s, u"lista_vacia"_s, u"maximo"_s, u"minimo"_s,
                                 u"parece_numero"_s, u"texto"_s, u"vacio"_s}));
}

TEST_F(LocalStoreTest, ReadingAKeyAsAnotherKindGivesNothing)
{
    auto store = open();
    runTask(store->setInteger(u"limpieza:diaria"_s, 1714560000000));
    EXPECT_EQ(store->getText(u"limpieza:diaria"_s), std::nullopt);
    EXPECT_EQ(store->getTextList(u"limpieza:diaria"_s), std::nullopt);
    EXPECT_EQ(store->getInteger(u"limpieza:diaria"_s), std::optional<qint64>(1714560000000));
}

struct BadFile
{
    const char *name;
    std::optional<QByteArray>
        main; // nothing: the main file is missing (crash between the two renames)
};

// A torn or foreign main file must never keep the program from starting: the bad file is kept
// aside, the backup (the previous good document) is used, and the store keeps working.
TEST_F(LocalStoreTest, ABadMainFileIsKeptAsideAndTheBackupIsUsed)
{
    const QByteArray good = [&] {
        auto store = open();
        runTask(store->setText(u"pin:u1"_s, u"anterior"_s));
        runTask(store->setText(u"pin:u1"_s, u"ultimo"_s)); // the first document is now the backup
        return readAll(path());
    }();
    ASSERT_TRUE(QFile::exists(backupPath()));
    const QByteArray backup = readAll(backupPath());

    const BadFile cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"garbage", QByteArray("\x00\xff\xfe garbage", 12)},
        {"JSON of another shape", QByteArray("[1,2,3]")},
        {"values not an object", QByteArray(R"({"version":1,"values":[]})")},
        {"value of the wrong kind",
         QByteArray(R"({"version":1,"values":{"pin:u1":{"t":"text","v":5}}})")},
        {"unknown version", QByteArray(R"({"version":9,"values":{}})")},
        {"missing", std::nullopt},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &aside : keptAside())
            QFile::remove(folder() + u'/' + aside);
        writeAll(backupPath(), backup);
        if (c.main)
            writeAll(path(), *c.main);
        else
            QFile::remove(path());

        auto store = open();
        EXPECT_EQ(store->getText(u"pin:u1"_s), std::optional<QString>(u"anterior"_s));
        const QStringList aside = keptAside();
        if (c.main) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readAll(folder() + u'/' + aside.first()), *c.main);
            EXPECT_EQ(mode(folder() + u'/' + aside.first()), 0600);
        } else {
            EXPECT_TRUE(aside.isEmpty());
        }
        // The store goes on from there, and the backup it started from is not lost by the next
        // write.
        runTask(store->setText(u"nuevo"_s, u"sí"_s));
        EXPECT_EQ(readAll(backupPath()), backup);
        store.reset();
        auto reopened = open();
        EXPECT_EQ(reopened->getText(u"nuevo"_s), std::optional<QString>(u"sí"_s));
        EXPECT_EQ(reopened->getText(u"pin:u1"_s), std::optional<QString>(u"anterior"_s));
    }
}

TEST_F(LocalStoreTest, BadMainAndBackupStillStart)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeAll(path(), "{\"version\":1,\"val");
    writeAll(backupPath(), "");
    auto store = open();
    EXPECT_TRUE(store->isLoaded());
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_TRUE(store->recoveredFromDamage());
    EXPECT_EQ(keptAside().size(), 2);
    runTask(store->setInteger(u"limpieza:diaria"_s, 1));
    store.reset();
    EXPECT_EQ(open()->getInteger(u"limpieza:diaria"_s), std::optional<qint64>(1));
}

// The store holds the sign-in session: no other user may read it, whatever the process umask.
TEST_F(LocalStoreTest, FilesAreReadableByTheirOwnerOnly)
{
    const mode_t previous = ::umask(0);
    {
        auto store = open();
        runTask(store->setText(u"sb-local-auth-token"_s, u"{\"access_token\":\"t\"}"_s));
        runTask(store->setText(u"sb-local-auth-token"_s, u"{\"access_token\":\"u\"}"_s));
        runTask(store->setText(u"sb-local-auth-token"_s, u"{\"access_token\":\"v\"}"_s));
    }
    ::umask(previous);
    EXPECT_EQ(mode(folder()), 0700);
    // The main file, the backup, the lock and the spare that the next write fills: nothing else.
    const QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList({u"almacen.json"_s, u"almacen.json.bak"_s, u"almacen.json.lock"_s,
                                  u"almacen.json.nuevo"_s}));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(mode(folder() + u'/' + file), 0600);
    }
}

// Every write leaves the new document whole as the main file and the one before it whole as the
// backup, whether the document grew or shrank (the file written over is the spare, never one of
// them).
TEST_F(LocalStoreTest, EachWriteKeepsThePreviousDocumentWholeAsTheBackup)
{
    const QString key = u"cache:productos"_s;
    const QString values[] = {QString(300000, u'a'), u"b"_s, QString(5000, u'c'),
                              QString(200000, u'd'), u"e"_s};
    auto store = open();
    std::optional<QString> previous;
    for (const QString &value : values) {
        SCOPED_TRACE(value.size());
        runTask(store->setText(key, value));
        EXPECT_EQ(textOnDisk(path(), key), value);
        if (previous) {
            EXPECT_EQ(textOnDisk(backupPath(), key), previous);
        }
        previous = value;
    }
    store.reset();
    EXPECT_EQ(open()->getText(key), values[4]);
}

QCoro::Task<QStringList> setManyAndCheckTheDisk(LocalStore *store, QString prefix, int count)
{
    std::vector<QCoro::Task<>> sets;
    for (int i = 0; i < count; ++i)
        sets.push_back(
            store->setText(prefix + QString::number(i), u"valor "_s + QString::number(i)));
    QStringList notOnDisk;
    for (int i = 0; i < count; ++i) {
        co_await sets[size_t(i)];
        const QString key = prefix + QString::number(i);
        if (textOnDisk(store->filePath(), key) != u"valor "_s + QString::number(i))
            notOnDisk.append(key);
    }
    co_return notOnDisk;
}

QCoro::Task<QStringList> setManyWhileAWriteIsUnderWay(LocalStore *store)
{
    auto first = store->setText(u"x"_s, QString(1 << 20, u'x'));
    co_await QCoro::sleepFor(
        std::chrono::milliseconds(0)); // the store's write timer was started first
    QStringList notOnDisk = co_await setManyAndCheckTheDisk(store, u"cache:b"_s, 100);
    co_await first;
    co_return notOnDisk;
}

TEST_F(LocalStoreTest, ABurstOfSetsIsOneWriteAndEachAwaitedSetIsOnDiskWhenItResumes)
{
    auto store = open();
    EXPECT_EQ(runTask(setManyAndCheckTheDisk(store.get(), u"cache:a"_s, 100)), QStringList());
    EXPECT_EQ(store->writesDone(), 1);

    // Sets made while a write is under way are gathered into one more write after it.
    EXPECT_EQ(runTask(setManyWhileAWriteIsUnderWay(store.get())), QStringList());
    EXPECT_LE(store->writesDone(), 3);
}

TEST_F(LocalStoreTest, SetTextChangesMemoryAtOnce)
{
    auto store = open();
    auto pending = store->setText(u"outbox:pendientes"_s, u"[]"_s);
    EXPECT_EQ(store->getText(u"outbox:pendientes"_s), std::optional<QString>(u"[]"_s));
    runTask(std::move(pending));
}

TEST_F(LocalStoreTest, RemovingCachesKeepsTheOtherNamespaces)
{
    {
        auto store = open();
        runTask(store->setText(u"cache:productos:t1:b1"_s, u"[]"_s));
        runTask(store->setText(u"cache:clientes:t1"_s, u"[]"_s));
        runTask(store->setText(u"sync:productos:t1:b1"_s, u"{}"_s));
        runTask(store->setInteger(u"limpieza:diaria"_s, 5));
        runTask(store->setText(u"inventario_local:t1"_s, u"[]"_s));
        runTask(store->setText(u"xcache:no"_s, u"1"_s));
        runTask(store->removeWithPrefix(u"cache:"_s));
    }
    auto reopened = open();
    QStringList keys = reopened->keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({u"inventario_local:t1"_s, u"limpieza:diaria"_s,
                                 u"sync:productos:t1:b1"_s, u"xcache:no"_s}));
}

// A write that cannot reach the disk fails the task that awaits it; memory keeps the value and a
// later write (once the folder is usable again) puts it on disk.
TEST_F(LocalStoreTest, AFailedWriteFailsTheAwaitingTaskAndALaterWriteRecovers)
{
    TestSupport::FakeClock clock;
    auto store = open({nullptr, &clock});
    runTask(store->setText(u"a"_s, u"1"_s));
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    writeAll(folder(), "a file where the folder was");

    EXPECT_THROW(runTask(store->setText(u"b"_s, u"2"_s)), Core::LocalError);
    EXPECT_EQ(store->getText(u"b"_s), std::optional<QString>(u"2"_s));
    auto flushed = store->flush(); // waits for the retry after the pause
    clock.advance(1s);
    EXPECT_THROW(runTask(std::move(flushed)), Core::LocalError);

    ASSERT_TRUE(QFile::remove(folder()));
    flushed = store->flush();
    clock.advance(2s);
    runTask(std::move(flushed));
    store.reset();
    auto reopened = open();
    EXPECT_EQ(reopened->getText(u"a"_s), std::optional<QString>(u"1"_s));
    EXPECT_EQ(reopened->getText(u"b"_s), std::optional<QString>(u"2"_s));
}

// A load under way, and how it ended.
struct NotedLoad
{
    QCoro::Task<> task;
    bool done = false;
    bool failed = false;
};

QCoro::Task<> noteLoad(LocalStore *store, NotedLoad *noted)
{
    try {
        co_await store->load();
    } catch (const Core::LocalError &) {
        noted->failed = true;
    }
    noted->done = true;
}

// A main file that exists but cannot be opened (another program holds it) is not a bad file: it is
// neither set aside nor replaced by the backup (that would drop the last write, maybe a queued
// sale). Loading fails, nothing is written over it, and once it can be read it loads with the last
// write.
TEST_F(LocalStoreTest, AMainFileThatCannotBeOpenedIsNeitherSetAsideNorReplaced)
{
    {
        auto store = open();
        runTask(store->setText(u"venta"_s, u"anterior"_s));
        runTask(store->setText(u"venta"_s, u"ultima"_s));
    }
    const QByteArray backup = readAll(backupPath());
    const QString held = path() + u".held"_s;
    ASSERT_TRUE(QFile::rename(path(), held));
    ASSERT_TRUE(QDir().mkdir(path())); // there, and not a file that opens

    {
        TestSupport::FakeClock clock;
        LocalStore store(path(), {nullptr, &clock});
        NotedLoad load;
        load.task = noteLoad(&store, &load);
        // The file is tried again for about a second of the store's clock before the load fails.
        int pauses = 0;
        while (!load.done) {
            ASSERT_TRUE(waitUntil([&] { return load.done || clock.pendingTimers() > 0; }));
            if (clock.pendingTimers() > 0) {
                clock.advance(100ms);
                ++pauses;
            }
        }
        EXPECT_EQ(pauses, 10);
        EXPECT_TRUE(load.failed);
        EXPECT_FALSE(store.isLoaded());
        store.setText(u"otra"_s, u"x"_s); // kept in memory only
    }
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_TRUE(QDir(folder()).entryList({u"almacen.json.bad-*"_s}, QDir::AllEntries).isEmpty());
    EXPECT_EQ(readAll(backupPath()), backup);

    ASSERT_TRUE(QDir().rmdir(path()));
    ASSERT_TRUE(QFile::rename(held, path()));
    auto store = open();
    EXPECT_EQ(store->getText(u"venta"_s), std::optional<QString>(u"ultima"_s));
    EXPECT_FALSE(store->contains(u"otra"_s));
}

TEST_F(LocalStoreTest, AFolderThatCannotBeMadeFailsTheLoadAndTheNextLoadTriesAgain)
{
    writeAll(folder(), "not a folder");
    LocalStore store(path());
    EXPECT_THROW(runTask(store.load()), Core::LocalError);
    EXPECT_FALSE(store.isLoaded());
    ASSERT_TRUE(QFile::remove(folder()));
    runTask(store.load());
    EXPECT_TRUE(store.isLoaded());
}

TEST_F(LocalStoreTest, LoadsMadeWhileTheFirstIsUnderWayWaitForIt)
{
    {
        auto store = open();
        runTask(store->setText(u"k"_s, u"v"_s));
    }
    LocalStore store(path());
    auto first = store.load();
    auto second = store.load();
    runTask(std::move(second));
    EXPECT_EQ(store.getText(u"k"_s), std::optional<QString>(u"v"_s));
    runTask(std::move(first));
    runTask(store.load()); // later calls return at once
    EXPECT_TRUE(store.isLoaded());
}

// Changes nobody awaited are still written when the store is closed at exit.
TEST_F(LocalStoreTest, ClosingTheStoreWritesWhatIsPending)
{
    {
        auto store = open();
        store->setText(u"limpieza:aviso_comprobantes"_s, u"pendiente"_s);
        store->setInteger(u"limpieza:semanal"_s, 42);
    }
    auto reopened = open();
    EXPECT_EQ(reopened->getText(u"limpieza:aviso_comprobantes"_s),
              std::optional<QString>(u"pendiente"_s));
    EXPECT_EQ(reopened->getInteger(u"limpieza:semanal"_s), std::optional<qint64>(42));
}

QCoro::Task<> setAndNote(LocalStore *store, QString key, bool *resumed)
{
    co_await store->setText(key, u"guardado"_s);
    *resumed = true;
}

// The owner closes the store while what its waiting tasks go on to use still exists: close()
// writes and resumes them there and then, and a change made after it is still written when the
// store goes.
TEST_F(LocalStoreTest, ClosingResumesTheWaitingTasksAndLaterChangesStillReachTheDisk)
{
    {
        auto store = open();
        bool resumed = false;
        QCoro::Task<> waiting = setAndNote(store.get(), u"cache:productos:t1"_s, &resumed);
        EXPECT_FALSE(resumed);
        store->close();
        EXPECT_TRUE(resumed);
        EXPECT_EQ(textOnDisk(path(), u"cache:productos:t1"_s),
                  std::optional<QString>(u"guardado"_s));
        store->setText(u"cache:promociones:t1"_s, u"[]"_s);
    }
    auto reopened = open();
    EXPECT_EQ(reopened->getText(u"cache:promociones:t1"_s), std::optional<QString>(u"[]"_s));
}

// A caller that writes before the load finished must neither lose its change nor have the file
// overwritten with a store that lacks the rest.
TEST_F(LocalStoreTest, ChangesMadeBeforeTheLoadWinAndKeepTheRest)
{
    {
        auto store = open();
        runTask(store->setText(u"a"_s, u"viejo"_s));
        runTask(store->setText(u"b"_s, u"queda"_s));
        runTask(store->setText(u"cache:x"_s, u"[]"_s));
    }
    LocalStore store(path());
    auto early = store.setText(u"a"_s, u"nuevo"_s);
    auto purge = store.removeWithPrefix(u"cache:"_s);
    runTask(store.load());
    runTask(std::move(early));
    runTask(std::move(purge));
    EXPECT_EQ(store.getText(u"a"_s), std::optional<QString>(u"nuevo"_s));
    EXPECT_EQ(store.getText(u"b"_s), std::optional<QString>(u"queda"_s));
    EXPECT_FALSE(store.contains(u"cache:x"_s));
    EXPECT_EQ(textOnDisk(path(), u"b"_s), std::optional<QString>(u"queda"_s));
}

TEST(LocalStorePath, LivesInTheApplicationDataFolder)
{
    EXPECT_EQ(LocalStore::defaultFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                  u"/almacen.json"_s);
}

} // namespace
