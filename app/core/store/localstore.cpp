#include "core/store/localstore.h"

#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/store/localstorefile.h"
#include "core/store/localstoreworker.h"
#include "core/store/storefiles.h"
#include "core/store/storelock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <memory>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcStore, "vendalia.store")

using namespace Qt::StringLiterals;

namespace Core {

using detail::StoreValue;
using detail::StoreValues;
using namespace std::chrono_literals;

namespace {
const QString kSaveOperation = u"Guardar el almacén local"_s;
const QString kLoadOperation = u"Abrir el almacén local"_s;
// After a failed write its retry waits this long, doubling per failure up to the longest pause.
constexpr std::chrono::milliseconds kFirstRetryPause = 1s;
constexpr std::chrono::milliseconds kLongestRetryPause = 60s;
} // namespace

// Memory is the truth while the program runs; the file follows it. Every change gets the next
// generation number; a task awaiting a change resumes once a write whose snapshot includes that
// generation is on disk. The values are implicitly shared, so handing a snapshot to the worker
// thread costs no copy of the data.
//
// A change is written at once (bursts of one event-loop turn together). After a failure only the
// retry of changes already tried waits a pause that grows, so a full disk costs an awaiting sale
// one attempt, never the pause, and the first change after space came back is written at once.
class LocalStore::Private
{
public:
    // Suspends a task until the store is loaded, or until its change is on disk.
    struct Awaiter
    {
        Private *d;
        bool (*ready)(const Private *, quint64);
        std::vector<Awaiter *> Private::*queue;
        quint64 generation = 0;
        std::coroutine_handle<> handle;
        bool failed = false;
        bool inUse = false;
        QString operation;
        QString failure;

        bool await_ready() const noexcept { return ready(d, generation); }
        void await_suspend(std::coroutine_handle<> h)
        {
            handle = h;
            (d->*queue).push_back(this);
        }
        void await_resume() const
        {
            if (inUse)
                throw StoreInUseError(d->path);
            if (failed)
                throw LocalError(operation, d->path, failure);
        }
    };

    Private(LocalStore *store, QString filePath, Seams seams)
        : q(store), path(std::move(filePath)), files(std::move(seams.files)),
          pause((seams.clock ? *seams.clock : systemClock()).newTimer()),
          answerLimit((seams.clock ? *seams.clock : systemClock()).newTimer()),
          readPause((seams.clock ? *seams.clock : systemClock()).newTimer())
    {
        if (!files)
            files = std::make_shared<detail::StoreFiles>();
        timer.setSingleShot(true);
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { startWrite(); });
    }

    Awaiter untilWritten(quint64 gen)
    {
        return Awaiter{this,
                       [](const Private *d, quint64 g) { return d->writtenGeneration >= g; },
                       &Private::writeWaiters,
                       gen,
                       {},
                       false,
                       false,
                       kSaveOperation,
                       {}};
    }
    Awaiter untilLoaded()
    {
        return Awaiter{this,
                       [](const Private *d, quint64) { return d->loaded; },
                       &Private::loadWaiters,
                       0,
                       {},
                       false,
                       false,
                       kLoadOperation,
                       {}};
    }

    template <typename T>
    std::optional<T> get(const QString &key, const char *kind) const
    {
        const auto it = values.constFind(key);
        if (it == values.cend())
            return std::nullopt;
        if (const T *value = std::get_if<T>(&*it))
            return *value;
        // Each key has one kind; reading it as another is a mistake in the caller.
        qCWarning(lcStore).noquote()
            << "key" << key << "was read as" << kind << "but holds another kind";
        return std::nullopt;
    }

    quint64 changed(const QString &key)
    {
        if (!loaded)
            touchedBeforeLoad.insert(key);
        ++generation;
        schedule();
        return generation;
    }

    quint64 put(const QString &key, StoreValue value)
    {
        values.insert(key, std::move(value));
        versions.insert(key, ++lastVersion);
        return changed(key);
    }

    // A change not tried yet is written at once; what is left are changes whose write failed, and
    // their retry waits the pause.
    void schedule()
    {
        if (closing || !loaded || writeInFlight || generation <= writtenGeneration)
            return;
        if (generation > attemptedGeneration) {
            if (!timer.isActive())
                timer.start();
            return;
        }
        if (!pause->isActive())
            pause->start(retryPause, [this] { startWrite(); });
    }

    void startWrite()
    {
        if (closing || !loaded || writeInFlight || generation <= writtenGeneration)
            return;
        pause->stop(); // this write is the retry
        writeInFlight = true;
        const quint64 gen = generation;
        attemptedGeneration = gen;
        const bool keepBackup = mainIsGood;
        LocalStore *store = q;
        // The kept encodings are touched by the worker alone (its jobs run one after the other).
        worker.post([snapshot = values, snapshotVersions = versions, kept = encoded.get(),
                     filePath = path, fileLayer = files, keepBackup, gen, store]() mutable {
            const QByteArrayList parts =
                detail::encodeStoreDocument(snapshot, snapshotVersions, *kept);
            snapshot = {};
            const QString failure = detail::writeStoreFile(*fileLayer, filePath, parts, keepBackup);
            QMetaObject::invokeMethod(
                store, [store, gen, failure] { store->d->writeFinished(gen, failure); },
                Qt::QueuedConnection);
        });
        // Whoever awaits this write hears within the limit, also from a disk that stalls.
        answerLimit->start(AwaitedWriteLimit, [this, gen] {
            failWaiters(take(writeWaiters, gen), u"el disco no respondió a tiempo"_s);
        });
    }

    static void markFailed(const std::vector<Awaiter *> &awaiters, const QString &failure)
    {
        for (Awaiter *a : awaiters) {
            a->failed = true;
            a->failure = failure;
        }
    }

    static void failWaiters(const std::vector<Awaiter *> &awaiters, const QString &failure)
    {
        markFailed(awaiters, failure);
        resume(awaiters);
    }

    void writeFinished(quint64 gen, const QString &failure)
    {
        writeInFlight = false;
        answerLimit->stop();
        std::vector<Awaiter *> done;
        if (failure.isEmpty()) {
            ++writes;
            writtenGeneration = std::max(writtenGeneration, gen);
            mainIsGood = true;
            done = take(writeWaiters, writtenGeneration);
            if (retryPause.count() != 0)
                qCInfo(lcStore) << "the store is written again";
            retryPause = 0ms;
        } else {
            // Memory keeps every value; a retry waits a growing pause (a new change does not), and
            // one warning covers the whole streak of failures. Both files stay whole documents.
            ++failedWrites;
            if (retryPause.count() == 0)
                qCWarning(lcStore).noquote() << "the store could not be written:" << failure;
            retryPause = retryPause.count() == 0 ? kFirstRetryPause
                                                 : std::min(retryPause * 2, kLongestRetryPause);
            done = take(writeWaiters, gen);
            markFailed(done, failure);
        }
        schedule(); // changes made while this write ran get the next one
        resume(done);
    }

    void startLoad()
    {
        if (loading)
            return;
        loading = true;
        LocalStore *store = q;
        const bool haveLock = lock != nullptr;
        worker.post([this, filePath = path, fileLayer = files, haveLock, store] {
            auto result = std::make_shared<LoadResult>();
            if (const QString folderFailure =
                    fileLayer->makeFolder(QFileInfo(filePath).absolutePath());
                !folderFailure.isEmpty()) {
                result->loaded.failure = folderFailure;
            } else if (!haveLock) {
                QString reason;
                result->lock = detail::StoreLock::take(filePath, &result->lockOutcome, &reason);
                if (result->lockOutcome == detail::StoreLock::Outcome::Failed)
                    result->loaded.failure = u"no se pudo bloquear el almacén (%1)"_s.arg(reason);
            }
            if (result->loaded.failure.isEmpty() &&
                result->lockOutcome == detail::StoreLock::Outcome::Held)
                result->loaded = detail::loadStoreFiles(
                    *fileLayer, filePath,
                    [this](std::chrono::milliseconds delay) { waitOnClock(delay); });
            QMetaObject::invokeMethod(
                store, [store, result] { store->d->loadFinished(*result); }, Qt::QueuedConnection);
        });
    }

    // On the worker thread: waits `delay` on the store's clock, whose timers run on the store's
    // thread. Returns at once once the store is closing, so closing never waits for a pause.
    void waitOnClock(std::chrono::milliseconds delay)
    {
        std::unique_lock hold(readGate.mutex);
        if (readGate.closing)
            return;
        readGate.over = false;
        QMetaObject::invokeMethod(
            q,
            [this, delay] {
                if (readGate.closing) // only this thread sets it
                    return;
                readPause->start(delay, [this] {
                    {
                        std::lock_guard over(readGate.mutex);
                        readGate.over = true;
                    }
                    readGate.wake.notify_all();
                });
            },
            Qt::QueuedConnection);
        readGate.wake.wait(hold, [this] { return readGate.over || readGate.closing; });
    }

    void endReadPauses()
    {
        {
            std::lock_guard hold(readGate.mutex);
            readGate.closing = true;
        }
        readGate.wake.notify_all();
        readPause->stop();
    }

    struct LoadResult
    {
        detail::StoreLock::Outcome lockOutcome = detail::StoreLock::Outcome::Held;
        std::unique_ptr<detail::StoreLock> lock;
        detail::LoadedStore loaded;
    };

    void loadFinished(LoadResult &outcome)
    {
        loading = false;
        if (outcome.lock)
            lock = std::move(outcome.lock);
        const detail::LoadedStore &result = outcome.loaded;
        std::vector<Awaiter *> done = std::exchange(loadWaiters, {});
        if (outcome.lockOutcome == detail::StoreLock::Outcome::InUse) {
            qCWarning(lcStore).noquote() << "the store is open in another program:" << path;
            for (Awaiter *a : done)
                a->inUse = true;
            resume(done);
            return;
        }
        if (!result.failure.isEmpty()) {
            qCWarning(lcStore).noquote() << "the store could not be opened:" << result.failure;
            failWaiters(done, result.failure);
            return;
        }
        // Changes made before the load (a caller that did not wait for it) win over the file.
        for (auto it = result.values.cbegin(); it != result.values.cend(); ++it) {
            if (touchedBeforeLoad.contains(it.key()))
                continue;
            const bool removed =
                std::any_of(prefixesRemovedBeforeLoad.cbegin(), prefixesRemovedBeforeLoad.cend(),
                            [&](const QString &p) { return it.key().startsWith(p); });
            if (!removed) {
                values.insert(it.key(), it.value());
                versions.insert(it.key(), ++lastVersion);
            }
        }
        if (!touchedBeforeLoad.isEmpty() || !prefixesRemovedBeforeLoad.isEmpty())
            qCWarning(lcStore) << "the store was changed before it was loaded";
        touchedBeforeLoad.clear();
        prefixesRemovedBeforeLoad.clear();
        mainIsGood = result.mainIsGood;
        damaged = result.damaged;
        if (damaged)
            ++generation; // what was recovered becomes a whole main file again
        loaded = true;
        schedule();
        resume(done);
    }

    static std::vector<Awaiter *> take(std::vector<Awaiter *> &queue, quint64 upTo)
    {
        std::vector<Awaiter *> taken;
        auto keep = std::stable_partition(
            queue.begin(), queue.end(), [upTo](const Awaiter *a) { return a->generation > upTo; });
        taken.assign(keep, queue.end());
        queue.erase(keep, queue.end());
        return taken;
    }

    // Resumed last: a resumed task may change the store again (or even end it), so nothing of the
    // store is touched after this.
    static void resume(const std::vector<Awaiter *> &awaiters)
    {
        for (Awaiter *a : awaiters)
            a->handle.resume();
    }

    LocalStore *q;
    QString path;
    std::shared_ptr<detail::StoreFiles> files;
    std::unique_ptr<Timer> pause;       // before the retry of changes whose write failed
    std::unique_ptr<Timer> answerLimit; // on the answer to the write in flight
    std::unique_ptr<Timer> readPause;   // between tries to open a file the load could not
    struct
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool over = false;    // the pause the worker waits for has passed
        bool closing = false; // the store is going: the worker waits for no more pauses
    } readGate;
    std::unique_ptr<detail::StoreLock> lock; // held from the load until the store goes
    StoreValues values;
    bool loaded = false;
    bool loading = false;
    bool closing = false;
    bool damaged = false;
    QSet<QString> touchedBeforeLoad;
    QStringList prefixesRemovedBeforeLoad;

    detail::StoreVersions versions; // the change number of each value, for the kept encodings
    quint64 lastVersion = 0;
    std::unique_ptr<detail::EncodedEntries> encoded = std::make_unique<detail::EncodedEntries>();
    std::chrono::milliseconds retryPause{0}; // 0 while writes succeed

    quint64 generation = 0;
    quint64 attemptedGeneration = 0; // the newest change a write was started for
    quint64 writtenGeneration = 0;
    bool writeInFlight = false;
    bool mainIsGood = false;
    int writes = 0;
    int failedWrites = 0;
    QTimer timer;
    std::vector<Awaiter *> writeWaiters;
    std::vector<Awaiter *> loadWaiters;
    detail::StoreWorker worker;
};

LocalStore::LocalStore(QString filePath, QObject *parent)
    : LocalStore(std::move(filePath), Seams{}, parent)
{
}

LocalStore::LocalStore(QString filePath, Seams seams, QObject *parent)
    : QObject(parent), d(new Private(this, std::move(filePath), std::move(seams)))
{
}

LocalStore::~LocalStore()
{
    close();
    delete d;
}

void LocalStore::close()
{
    d->timer.stop();
    d->pause->stop();
    d->answerLimit->stop();
    d->endReadPauses();
    d->worker.stop();
    // The result of a write or load that ended just now is still queued for this object.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    d->closing = true;
    // Nothing changed in this run may be lost at exit: write what is left here, on this thread.
    for (int round = 0; round < 3 && d->loaded && d->generation > d->writtenGeneration; ++round) {
        const quint64 gen = d->generation;
        d->writeInFlight = true;
        d->attemptedGeneration = gen;
        const QString failure = detail::writeStoreFile(
            *d->files, d->path, detail::encodeStoreDocument(d->values, d->versions, *d->encoded),
            d->mainIsGood);
        d->writeFinished(gen, failure);
    }
    // A store closed before it could load: its waiting tasks fail rather than hang.
    std::vector<Private::Awaiter *> left = std::exchange(d->writeWaiters, {});
    const std::vector<Private::Awaiter *> loads = std::exchange(d->loadWaiters, {});
    left.insert(left.end(), loads.begin(), loads.end());
    for (Private::Awaiter *a : left) {
        a->failed = true;
        a->failure = u"el almacén se cerró"_s;
    }
    Private::resume(left);
}

QString LocalStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/almacen.json"_s;
}

QCoro::Task<> LocalStore::load()
{
    if (d->loaded)
        co_return;
    d->startLoad();
    co_await d->untilLoaded();
}

bool LocalStore::isLoaded() const
{
    return d->loaded;
}

bool LocalStore::recoveredFromDamage() const
{
    return d->damaged;
}

QString LocalStore::folder() const
{
    return QFileInfo(d->path).absolutePath();
}

std::optional<QString> LocalStore::getText(const QString &key) const
{
    return d->get<QString>(key, "text");
}

std::optional<QString> LocalStore::valueAsText(const QString &key) const
{
    const auto it = d->values.constFind(key);
    if (it == d->values.cend())
        return std::nullopt;
    if (const QString *text = std::get_if<QString>(&*it))
        return *text;
    if (const QStringList *list = std::get_if<QStringList>(&*it))
        return list->join(u'\n');
    if (const qint64 *number = std::get_if<qint64>(&*it))
        return QString::number(*number);
    return std::nullopt;
}

std::optional<QStringList> LocalStore::getTextList(const QString &key) const
{
    return d->get<QStringList>(key, "text list");
}

std::optional<qint64> LocalStore::getInteger(const QString &key) const
{
    return d->get<qint64>(key, "integer");
}

QStringList LocalStore::keys() const
{
    return d->values.keys();
}

bool LocalStore::contains(const QString &key) const
{
    return d->values.contains(key);
}

QCoro::Task<> LocalStore::setText(const QString &key, QString value)
{
    const quint64 gen = d->put(key, StoreValue(std::move(value)));
    co_await d->untilWritten(gen);
}

QCoro::Task<> LocalStore::setTextList(const QString &key, QStringList value)
{
    const quint64 gen = d->put(key, StoreValue(std::move(value)));
    co_await d->untilWritten(gen);
}

QCoro::Task<> LocalStore::setInteger(const QString &key, qint64 value)
{
    const quint64 gen = d->put(key, StoreValue(value));
    co_await d->untilWritten(gen);
}

QCoro::Task<> LocalStore::remove(const QString &key)
{
    d->versions.remove(key);
    if (!d->values.remove(key) && d->loaded)
        co_return; // nothing changed
    const quint64 gen = d->changed(key);
    co_await d->untilWritten(gen);
}

QCoro::Task<> LocalStore::removeWithPrefix(const QString &prefix)
{
    const qsizetype removed =
        d->values.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
    d->versions.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
    if (!d->loaded) {
        d->prefixesRemovedBeforeLoad.append(prefix);
    } else if (removed == 0) {
        co_return;
    }
    const quint64 gen = ++d->generation;
    d->schedule();
    co_await d->untilWritten(gen);
}

QCoro::Task<> LocalStore::flush()
{
    if (d->generation <= d->writtenGeneration)
        co_return;
    d->schedule();
    co_await d->untilWritten(d->generation);
}

const QString &LocalStore::filePath() const
{
    return d->path;
}

int LocalStore::writesDone() const
{
    return d->writes;
}

int LocalStore::writesFailed() const
{
    return d->failedWrites;
}

} // namespace Core
