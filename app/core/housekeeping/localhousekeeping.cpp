/*
 * Deletes stale local data in two stages: run() awaits three daily jobs in turn, then the picture
 * purge. Each stage is gated by a time stamp in the store, written at its end, so a stage that
 * throws before then stays due. The coroutines share the store, the clock and the m_busy flag, and
 * the object may be destroyed while one is suspended. They therefore hold a QPointer to it and
 * check that before touching members again. Proof photos go through a warning first, whose times
 * are kept in the store between runs.
 */
#include "core/housekeeping/localhousekeeping.h"

#include "core/async/withtimeout.h"
#include "core/cache/keptcatalogfiles.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/format/dates.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Core {

namespace {

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The first lower-case UUID in `text`, or nothing.
QString firstUuid(const QString &text)
{
    // The search is unanchored, so a UUID is found wherever it stands in a key; upper-case digits
    // do not match. Static, so the pattern is compiled once.
    static const QRegularExpression uuid(
        u"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"_s);
    const QRegularExpressionMatch match = uuid.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Accepts both separators whatever the platform: "C:\fotos\a.jpg" has its last one at 8, so the
// name starts at 9. With no separator both searches give -1 and mid(0) yields the whole text.
QString fileNameOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// Every stored value as text, each followed by a line break: what a picture's name is looked up in.
QString storeHaystack(const LocalStore &store)
{
    QString text;
    for (const QString &name : store.keys()) {
        text += store.valueAsText(name).value_or(QString());
        // The break keeps a file name from matching across the end of one value and the start of
        // the next.
        text += u'\n';
    }
    return text;
}

} // namespace

LocalHousekeeping::LocalHousekeeping(LocalStore &store, Clock &clock, HousekeepingServices services,
                                     QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock), m_services(std::move(services)),
      m_pictureFolder(pictureFolder())
{
    // Single shot, because runWhenIdle() arms the timer again itself for as long as the user stays
    // active.
    m_retry.setSingleShot(true);
    m_retry.setInterval(idleRetry);
    connect(&m_retry, &QTimer::timeout, this, &LocalHousekeeping::runWhenIdle);
}

// Without a wasActiveRecently service the run starts at once. The task run() returns is not
// awaited: a QCoro task starts eagerly and goes on by itself, and errors of the daily part are
// logged inside it.
void LocalHousekeeping::runWhenIdle()
{
    if (m_services.wasActiveRecently && m_services.wasActiveRecently()) {
        m_retry.start();
        return;
    }
    run();
}

// A job that has never stamped is due. With the daily period of 20 hours, a stamp 19 hours old
// holds the job back and one exactly 20 hours old lets it run.
bool LocalHousekeeping::isDue(const QString &stampKey, std::chrono::milliseconds period) const
{
    const std::optional<qint64> stamp = m_store.getInteger(stampKey);
    if (!stamp)
        return true;
    const qint64 elapsed = m_clock.nowMs() - *stamp;
    // A stamp ahead of now means the clock was moved back: the job is due rather than held off.
    return elapsed < 0 || elapsed >= period.count();
}

// m_busy is set before the first suspension, so a second call made while this one waits returns at
// once. An exception in a daily job skips the jobs after it and the stamp, but the weekly part
// still gets its turn.
QCoro::Task<> LocalHousekeeping::run()
{
    QPointer<LocalHousekeeping> self(this);
    if (m_busy || !isDue(key(HousekeepingKeys::daily), dailyPeriod))
        co_return;
    m_busy = true;
    try {
        co_await purgeForeignBusinessCaches();
        if (!self)
            co_return;
        co_await purgeOldRejectedSales();
        if (!self)
            co_return;
        co_await purgeOldTransferProofs();
        if (!self)
            co_return;
        // Reached only when all three jobs returned without throwing; otherwise the next run
        // repeats them from the first.
        co_await m_store.setInteger(key(HousekeepingKeys::daily), m_clock.nowMs());
    } catch (const std::exception &error) {
        qWarning("housekeeping: the daily part stopped: %s", error.what());
    }
    if (!self)
        co_return;
    // Must be cleared before the weekly job, which returns at once when it finds the flag set.
    m_busy = false;
    if (isDue(key(HousekeepingKeys::weekly), weeklyPeriod))
        co_await purgeOrphanPhotos();
}

// Works in two passes: it collects the keys to drop, then removes them, so the key list is not
// walked while it changes. If the businesses cannot be read, times out after 10 seconds or is not
// an array, nothing is removed, because an incomplete list would make the user's own copies look
// foreign.
QCoro::Task<> LocalHousekeeping::purgeForeignBusinessCaches()
{
    QPointer<LocalHousekeeping> self(this);
    const std::optional<QString> userId =
        m_services.signedInUserId ? m_services.signedInUserId() : std::optional<QString>();
    if (!userId || !m_services.myBusinesses)
        co_return;
    QSet<QString> kept;
    try {
        auto asking =
            Backend::withTimeout(m_services.myBusinesses(), std::chrono::seconds(10), m_clock);
        const Json rows = co_await asking;
        if (!self)
            co_return;
        if (!rows.is_array())
            co_return;
        for (const Json &row : rows)
            kept.insert(text(row, "tenant_id"));
    } catch (const std::exception &error) {
        qWarning("housekeeping: the businesses could not be read: %s", error.what());
        co_return;
    }
    // The user's own keys (the businesses list "cache:negocios:" + user id) carry the user's id
    // first: an offline start needs them.
    kept.insert(*userId);
    QStringList foreign;
    for (const QString &name : m_store.keys()) {
        if (!name.startsWith(u"cache:"_s))
            continue;
        // Only the first UUID decides: "cache:x:" + business id + other ids is judged by the
        // business. Keys without a UUID belong to nobody in particular and stay.
        const QString uuid = firstUuid(name);
        if (!uuid.isEmpty() && !kept.contains(uuid))
            foreign << name;
    }
    for (const QString &name : foreign) {
        co_await m_store.remove(name);
        if (!self)
            co_return;
    }
    // Runs after the keys are gone, since a catalog file counts as unreferenced only once no key
    // refers to it.
    if (!foreign.isEmpty())
        detail::KeptCatalogFiles(m_store).removeUnreferenced();
}

QCoro::Task<> LocalHousekeeping::purgeOldRejectedSales()
{
    const std::optional<QStringList> entries =
        m_store.getTextList(key(HousekeepingKeys::rejectedSales));
    if (!entries)
        co_return;
    // A sale rejected exactly 30 days ago goes, a later one stays. One without a readable date
    // stays too, as its age is unknown.
    const QDateTime limit = m_clock.now().addDays(-30);
    QStringList kept;
    for (const QString &entry : *entries) {
        const std::optional<Json> sale = parseJson(entry);
        // An entry that cannot be read is kept as it is: dropping it would lose the sale, and
        // failing here would stop every later daily run.
        if (!sale || !sale->is_object()) {
            kept << entry;
            continue;
        }
        const QDateTime rejectedAt = parseTimestamp(text(*sale, "rechazada_en"));
        if (!rejectedAt.isValid() || rejectedAt > limit)
            kept << entry;
    }
    // Filtering can only drop entries, so an equal size means an unchanged list and the write is
    // spared.
    if (kept.size() != entries->size())
        co_await m_store.setTextList(key(HousekeepingKeys::rejectedSales), kept);
}

// Sorts the photos by file age, deletes those whose warning is a week old, then warns about the
// rest. A stored map that is not a JSON object throws, which ends the daily part without its
// stamp.
QCoro::Task<> LocalHousekeeping::purgeOldTransferProofs()
{
    QPointer<LocalHousekeeping> self(this);
    const QString mapKey = key(HousekeepingKeys::transferProofs);
    const std::optional<QString> stored = m_store.getText(mapKey);
    if (!stored)
        co_return;
    std::optional<Json> proofs = parseJson(*stored);
    if (!proofs || !proofs->is_object())
        throw LocalError(u"Leer los comprobantes"_s, mapKey, u"no es un objeto JSON"_s);

    const QDateTime now = m_clock.now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const QDateTime limit = now.addDays(-365);
    // 358 days before now. A photo 360 days old is near, one 366 days old is expired, and one 300
    // days old is in neither list.
    const QDateTime warnLimit = limit.addDays(7);
    QStringList expired; // sale ids
    QStringList near;    // sale ids
    for (auto it = proofs->begin(); it != proofs->end(); ++it) {
        if (!it.value().is_string())
            continue;
        const QFileInfo file(fromStd(it.value().get<std::string>()));
        if (!file.exists())
            continue;
        const QDateTime modified = file.lastModified().toUTC();
        if (modified < limit)
            expired << fromStd(it.key());
        else if (modified < warnLimit)
            near << fromStd(it.key());
    }
    // Call it only with ids that are still in the map: operator[] would insert null for an unknown
    // one and get() would then throw. Erased ids are taken out of `expired` for that reason.
    const auto pathOf = [&proofs](const QString &saleId) {
        return fromStd((*proofs)[toStd(saleId)].get<std::string>());
    };

    // When each photo was in a notice: a photo is deleted only a week after the cashier was told
    // about it, however many photos a notice before it covered.
    const QString noticeKey = key(HousekeepingKeys::proofNotice);
    const QString warnedKey = key(HousekeepingKeys::proofsWarned);
    Json warned = parseJson(m_store.getText(warnedKey).value_or(QString())).value_or(Json());
    if (!warned.is_object())
        warned = Json::object();
    const auto warnedAt = [&warned, nowMs](const QString &saleId) -> std::optional<qint64> {
        const auto at = warned.find(toStd(saleId));
        if (at == warned.end() || !at->is_number_integer())
            return std::nullopt;
        const qint64 ms = at->get<qint64>();
        // A warning "from the future" was never seen by this clock's user.
        return ms > nowMs ? std::nullopt : std::optional<qint64>(ms);
    };

    // Age alone is not enough. A photo 400 days old that was never in a notice is warned about now
    // and can go at 407 days at the earliest.
    QStringList deletable;
    for (const QString &saleId : expired)
        if (const std::optional<qint64> at = warnedAt(saleId); at && nowMs - *at >= 7 * dayMs)
            deletable << saleId;
    if (!deletable.isEmpty()) {
        QElapsedTimer elapsed;
        elapsed.start();
        int handled = 0;
        for (const QString &saleId : deletable) {
            // Photos left over by either bound stay in `expired` with their warning time, so a
            // later run deletes them without a new notice.
            if (handled >= maxFilesPerRun || elapsed.elapsed() > maxFileWork.count())
                break;
            deleteLocalPhoto(pathOf(saleId));
            proofs->erase(toStd(saleId));
            expired.removeOne(saleId);
            ++handled;
        }
        // Saved after the files are deleted. Should the program end in between, the map still
        // names missing files, which the exists() check above skips.
        co_await m_store.setText(mapKey, dumpJson(*proofs));
        if (!self)
            co_return;
    }

    // Photos near their deletion that no notice has counted yet.
    QStringList unwarned;
    for (const QString &saleId : near + expired)
        if (!warnedAt(saleId))
            unwarned << saleId;
    bool told = false;
    if (!unwarned.isEmpty() && m_services.showActionNotice) {
        QStringList toSave;
        for (const QString &saleId : unwarned)
            toSave << pathOf(saleId);
        const QString text =
            QString::number(unwarned.size()) +
            u" foto(s) de comprobantes de transferencia tienen casi 12 meses y se borrarán de "
            u"este equipo en 7 días."_s;
        // The button may be pressed long after this coroutine has ended, so the action owns its
        // list of paths and checks that the object still exists.
        auto save = [self, toSave] {
            if (self)
                self->saveProofPhotosToFolder(toSave);
        };
        // The week of warning starts only when someone could see the notice.
        told = m_services.showActionNotice(text, std::chrono::seconds(15),
                                           u"Guardar en una carpeta"_s, save);
        // When no notice was shown nothing is recorded, and the same photos count as unwarned
        // again in the next run.
        if (told)
            for (const QString &saleId : unwarned)
                warned[toStd(saleId)] = nowMs;
    }

    // Only the photos still waiting for their deletion keep a warning time.
    Json kept = Json::object();
    for (const QString &saleId : near + expired)
        if (warned.contains(toStd(saleId)))
            kept[toStd(saleId)] = warned[toStd(saleId)];
    if (kept.empty())
        co_await m_store.remove(warnedKey);
    else
        co_await m_store.setText(warnedKey, dumpJson(kept));
    if (!self)
        co_return;
    if (told)
        co_await m_store.setInteger(noticeKey, nowMs);
    else if (kept.empty())
        co_await m_store.remove(noticeKey);
}

// `paths` is taken by value because the coroutine outlives the call while the dialog is open. A
// cancelled or failed dialog yields an empty result and no notice.
QCoro::Task<SavedPhotos> LocalHousekeeping::saveProofPhotosToFolder(QStringList paths)
{
    QPointer<LocalHousekeeping> self(this);
    SavedPhotos saved;
    if (!m_services.chooseFolder)
        co_return saved;
    std::optional<QString> folder;
    try {
        auto choosing = m_services.chooseFolder(u"Guardar aquí"_s);
        folder = co_await choosing;
    } catch (const std::exception &error) {
        qWarning("housekeeping: no folder was chosen: %s", error.what());
    }
    if (!self || !folder)
        co_return saved;
    saved = copyPhotosToFolder(paths, *folder);
    if (m_services.showNotice) {
        QString text = QString::number(saved.copied) + u" foto(s) guardadas en "_s + *folder;
        if (!saved.failed.isEmpty())
            text += u". No se pudieron guardar: "_s + saved.failed.join(u", "_s) + u'.';
        m_services.showNotice(text);
    }
    co_return saved;
}

// Looks for each file's name in the text of all stored values and deletes files found in none. The
// text is built once, before the loop, and nothing suspends until the stamp is written, so it
// stays current while files are checked.
QCoro::Task<> LocalHousekeeping::purgeOrphanPhotos()
{
    QPointer<LocalHousekeeping> self(this);
    if (m_busy)
        co_return;
    m_busy = true;
    // Clears the flag on every way out, early returns and exceptions included, unless the object
    // is gone by then.
    const auto reset = qScopeGuard([self] {
        if (self)
            self->m_busy = false;
    });
    try {
        if (!QFileInfo(m_pictureFolder).isDir())
            co_return;
        const QString haystack = storeHaystack(m_store);
        const QDateTime cutoff = m_clock.now().addDays(-1);
        QElapsedTimer elapsed;
        elapsed.start();
        int examined = 0;
        QDirIterator entries(m_pictureFolder, QDir::Files | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            if (examined >= maxFilesPerRun || elapsed.elapsed() > maxFileWork.count())
                break;
            const QFileInfo file(entries.next());
            ++examined;
            // A file changed within the last day stays even if no value names it, which leaves
            // time for a new picture to be recorded in the store.
            if (haystack.contains(file.fileName()) || file.lastModified().toUTC() > cutoff)
                continue;
            if (!QFile::remove(file.absoluteFilePath()))
                qWarning("housekeeping: a picture could not be deleted");
        }
        co_await m_store.setInteger(key(HousekeepingKeys::weekly), m_clock.nowMs());
    } catch (const std::exception &error) {
        qWarning("housekeeping: the picture purge stopped: %s", error.what());
    }
}

SavedPhotos copyPhotosToFolder(const QStringList &paths, const QString &folder)
{
    SavedPhotos saved;
    const QDir target(folder);
    for (const QString &path : paths) {
        const QString name = fileNameOf(path);
        const QFileInfo named(name);
        const QString base = named.completeBaseName();
        // Only the last extension is split off, so a taken "a.b.jpg" becomes "a.b (2).jpg". A name
        // without an extension gets no trailing dot.
        const QString suffix = named.suffix().isEmpty() ? QString() : u'.' + named.suffix();
        QString destination = target.filePath(name);
        for (int n = 2; QFileInfo::exists(destination); ++n)
            destination = target.filePath(base + u" ("_s + QString::number(n) + u')' + suffix);
        if (QFile::copy(path, destination))
            ++saved.copied;
        else
            saved.failed << name;
    }
    return saved;
}

// `store` is held by reference across the suspension, so it must outlive the task. A failed
// removal skips the file step and is only logged.
QCoro::Task<> purgeCachedData(LocalStore &store)
{
    try {
        co_await store.removeWithPrefix(u"cache:"_s);
        // The kept catalog copies in their own files go with the keys that referred to them.
        detail::KeptCatalogFiles(store).removeUnreferenced();
    } catch (const std::exception &error) {
        qWarning("purgeCachedData: %s", error.what());
    }
}

} // namespace Core
