#include "core/cache/catalogcache.h"

#include "core/async/withtimeout.h"
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/cache/catalogcachecopy.h"
#include "core/cache/catalogcachememory.h"
#include "core/cache/keptcatalogfiles.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace Core {

Q_LOGGING_CATEGORY(lcCatalog, "vendalia.store.catalog")

namespace {

// The mark saved when a full load yields no change time, as with an empty catalogue; the next
// delta then asks for everything changed after it.
const char *const kEpochMark = "1970-01-01T00:00:00.000Z";

// What the next call needs to know about the kept copy, stored as JSON under "sync:" + key.
struct SyncRecord
{
    // The newest change time already in the copy; a delta asks for rows strictly after it.
    std::string hasta;
    // When the last full load was saved. Deltas carry it forward unchanged.
    std::string completo;
};

std::optional<SyncRecord> readSyncRecord(const LocalStore &store, const QString &key)
{
    const std::optional<QString> text = store.getText(u"sync:"_s + key);
    if (!text)
        return std::nullopt;
    // Both members must be strings. Anything else counts as no record, which makes
    // syncCatalogCache load in full.
    const std::optional<Json> json = parseJson(*text);
    if (!json || !json->is_object() || !json->contains("hasta") || !(*json)["hasta"].is_string() ||
        !json->contains("completo") || !(*json)["completo"].is_string()) {
        qCWarning(lcCatalog) << "the sync record of" << key << "cannot be read; loading in full";
        return std::nullopt;
    }
    return SyncRecord{(*json)["hasta"].get<std::string>(), (*json)["completo"].get<std::string>()};
}

QString fullColumns(const CatalogSource &src)
{
    // These extra columns are what plainLoad does without: a backend that lacks one refuses the
    // query, and classify() then leads to the plain read.
    QString c = src.columns + u", activo, actualizado_en"_s;
    if (src.branchId)
        c += u", inventario(existencia, sucursal_id, actualizado_en)"_s;
    return c;
}

// select the full column list, tenant_id equal, with a branch the embedded stock limited to it.
::Backend::Query syncedQuery(const CatalogSource &src)
{
    ::Backend::Query q(src.table);
    // The branch filter below applies to the embedded stock list, so a product without stock in
    // that branch still comes back, with an empty list.
    q.select(fullColumns(src)).eq(u"tenant_id"_s, src.tenantId);
    if (src.branchId)
        q.eq(u"inventario.sucursal_id"_s, *src.branchId);
    return q;
}

// What the worker thread makes of a load: the new kept copy, the store's reference to the file it
// was written to (when it is to be saved) and the rows to yield, in name order.
struct Prepared
{
    detail::KeptCopyPtr copy;
    bool touched = false;
    QString reference;
    std::optional<std::string> newest; // of a full load's rows
    Json rows;
};

// Stores the reference to the new kept copy's file and the sync record (one write of the store for
// both), keeps the decoded copy for the next call and deletes the file of the copy it replaced.
QCoro::Task<> save(LocalStore &store, detail::CatalogMemory &memory, const Clock &clock,
                   QString key, Prepared prepared, bool full, std::optional<std::string> mark,
                   std::optional<SyncRecord> old)
{
    if (!mark && !full && old)
        mark = old->hasta;
    const std::string completo =
        full || !old ? clock.now().toLocalTime().toString(Qt::ISODateWithMs).toStdString()
                     : old->completo;
    Json record = Json::object();
    record["hasta"] = mark.value_or(kEpochMark);
    record["completo"] = completo;
    auto keptWritten = store.setText(u"cache:"_s + key, prepared.reference);
    auto recordWritten = store.setText(u"sync:"_s + key, dumpJson(record));
    memory.keep(key, prepared.reference, prepared.copy);
    co_await keptWritten;
    co_await recordWritten;
    detail::KeptCatalogFiles(store).removeUnreferenced();
}

// Writes the copy to a new file of its own (on the worker thread) and gives the store's reference
// to it.
QString writeKeptFile(const detail::KeptCatalogFiles &files, const detail::KeptCopy &copy)
{
    const QString name = detail::KeptCatalogFiles::newFileName();
    files.write(name, detail::encodeKeptCopyUtf8(copy));
    return detail::KeptCatalogFiles::referenceTo(name);
}

QCoro::Task<Json> fullLoad(::Backend::BackendClient &backend, LocalStore &store, const Clock &clock,
                           CatalogSource src)
{
    // Ordered by `id` alone: each page starts after the last id of the one before.
    auto build = [src] {
        ::Backend::Query q = syncedQuery(src);
        q.eq(u"activo"_s, true);
        return q;
    };
    auto fetch = ::Backend::fetchAllPagesByKey(backend, build);
    Json rows = co_await fetch;

    detail::CatalogMemory &memory = detail::CatalogMemory::of(store);
    std::function<Prepared()> job = [rows = std::move(rows),
                                     files = detail::KeptCatalogFiles(store)]() mutable {
        Prepared p;
        if (rows.is_array())
            p.copy = detail::buildKeptCopy(std::move(rows.get_ref<Json::array_t &>()));
        else
            p.copy = detail::buildKeptCopy({});
        rows = Json();
        p.touched = true;
        p.reference = writeKeptFile(files, *p.copy);
        p.newest = detail::newestChange(*p.copy);
        p.rows = detail::rowsByName(*p.copy);
        return p;
    };
    detail::CatalogMemory::Run<Prepared> prepare(memory, std::move(job));
    Prepared prepared = co_await prepare;
    Json sorted = std::move(prepared.rows);
    std::optional<std::string> newest = prepared.newest;
    auto saved =
        save(store, memory, clock, src.cacheKey, std::move(prepared), true, newest, std::nullopt);
    co_await saved;
    co_return sorted;
}

QCoro::Task<Json> delta(::Backend::BackendClient &backend, LocalStore &store, const Clock &clock,
                        CatalogSource src, detail::KeptCopyPtr kept, SyncRecord record)
{
    const QString mark = QString::fromStdString(record.hasta);

    // 1. Rows changed since the mark (switched-off rows too).
    auto buildChanged = [src, mark] {
        ::Backend::Query q = syncedQuery(src);
        q.gt(u"actualizado_en"_s, mark).order(u"actualizado_en"_s).order(u"id"_s);
        return q;
    };
    auto fetchChanged = ::Backend::fetchAllPages(backend, buildChanged);
    Json changed = co_await fetchChanged;

    // 2. Products whose stock changed in the branch while their own row did not.
    if (src.branchId) {
        const QString branch = *src.branchId;
        auto buildStock = [branch, mark] {
            ::Backend::Query q(u"inventario"_s);
            q.select(u"producto_id"_s)
                .eq(u"sucursal_id"_s, branch)
                .gt(u"actualizado_en"_s, mark)
                .order(u"producto_id"_s);
            return q;
        };
        auto fetchStock = ::Backend::fetchAllPages(backend, buildStock);
        const Json stock = co_await fetchStock;
        std::unordered_set<std::string> changedIds;
        for (const auto &row : changed)
            changedIds.insert(detail::idText(row));
        std::vector<std::string> refetch;
        std::unordered_set<std::string> seen;
        for (const auto &row : stock) {
            if (!row.is_object() || !row.contains("producto_id"))
                continue;
            const Json &pid = row["producto_id"];
            std::string id = pid.is_string() ? pid.get<std::string>() : pid.dump();
            if (changedIds.count(id) || !seen.insert(id).second)
                continue;
            refetch.push_back(std::move(id));
        }
        for (size_t start = 0; start < refetch.size(); start += 100) {
            QStringList chunk;
            for (size_t i = start; i < std::min(refetch.size(), start + 100); ++i)
                chunk << QString::fromStdString(refetch[i]);
            ::Backend::Query q = syncedQuery(src);
            q.in(u"id"_s, chunk);
            Json part = co_await backend.run(std::move(q));
            if (!part.is_array())
                throw NetworkError(u"El servidor envió una respuesta que no es una lista."_s);
            for (auto &row : part)
                changed.push_back(std::move(row));
        }
    }

    // 3. Rows deleted since the mark.
    ::Backend::Query deletedQuery(u"catalogo_borrados"_s);
    deletedQuery.select(u"id"_s)
        .eq(u"tenant_id"_s, src.tenantId)
        .eq(u"tabla"_s, src.table)
        .gt(u"borrado_en"_s, mark);
    const Json deleted = co_await backend.run(std::move(deletedQuery));
    std::vector<std::string> deletedIds;
    if (deleted.is_array())
        for (const auto &row : deleted)
            deletedIds.push_back(detail::idText(row));

    // 4. Off the UI thread: the deletions, then the changed rows in order; the new copy's text and
    // the rows in name order. With nothing changed the store already holds exactly this copy: no
    // text, no write.
    const std::optional<std::string> newest = detail::newestChange(changed);
    detail::CatalogMemory &memory = detail::CatalogMemory::of(store);
    std::function<Prepared()> job = [kept, deletedIds = std::move(deletedIds),
                                     changed = std::move(changed),
                                     files = detail::KeptCatalogFiles(store)]() {
        const detail::AppliedDelta applied = detail::applyDelta(kept, deletedIds, changed);
        Prepared p;
        p.copy = applied.copy;
        p.touched = applied.touched;
        if (applied.touched)
            p.reference = writeKeptFile(files, *applied.copy);
        p.rows = detail::rowsByName(*applied.copy);
        return p;
    };
    memory.letGo(std::move(kept));
    detail::CatalogMemory::Run<Prepared> prepare(memory, std::move(job));
    Prepared prepared = co_await prepare;
    Json sorted = std::move(prepared.rows);
    if (prepared.touched) {
        auto saved =
            save(store, memory, clock, src.cacheKey, std::move(prepared), false, newest, record);
        co_await saved;
    }
    co_return sorted;
}

// Puts the reference to a kept copy's own file where the store held the whole copy.
QCoro::Task<> referToFile(LocalStore &store, QString key, QString reference)
{
    try {
        co_await store.setText(u"cache:"_s + key, std::move(reference));
    } catch (const std::exception &error) {
        qCWarning(lcCatalog) << "the kept copy of" << key << "stays in the store:" << error.what();
    }
}

// The kept copy read at the start of a call: the one in memory when the store still holds the text
// it came from, else read from its file and decoded off the UI thread. A copy still held in the
// store itself (as older versions kept it) is decoded and moved to a file of its own, the store
// keeping only the reference to it. Nothing when there is no readable JSON array.
QCoro::Task<detail::KeptCopyPtr> readKept(LocalStore &store, QString key, QString text)
{
    detail::CatalogMemory &memory = detail::CatalogMemory::of(store);
    if (detail::KeptCopyPtr hit = memory.find(key, text))
        co_return hit;
    struct Decoded
    {
        detail::KeptCopyPtr copy;
        QString movedTo; // the reference to the file an old copy was moved to
    };
    const std::optional<QString> file = detail::KeptCatalogFiles::referencedFile(text);
    std::function<Decoded()> job = [text, file, files = detail::KeptCatalogFiles(store)] {
        Decoded decoded;
        if (file) {
            if (std::optional<QByteArray> bytes = files.read(*file))
                decoded.copy = detail::decodeKeptCopyUtf8(std::move(*bytes));
            return decoded;
        }
        const QByteArray utf8 = text.toUtf8();
        decoded.copy = detail::decodeKeptCopyUtf8(utf8);
        if (decoded.copy) {
            try {
                const QString name = detail::KeptCatalogFiles::newFileName();
                files.write(name, utf8.toStdString());
                decoded.movedTo = detail::KeptCatalogFiles::referenceTo(name);
            } catch (const std::exception &) {
                // Not moved: the store goes on holding it.
            }
        }
        return decoded;
    };
    detail::CatalogMemory::Run<Decoded> decode(memory, std::move(job));
    Decoded decoded = co_await decode;
    detail::KeptCopyPtr copy = std::move(decoded.copy);
    if (copy && !decoded.movedTo.isEmpty() && store.getText(u"cache:"_s + key) == text) {
        text = decoded.movedTo;
        referToFile(store, key, decoded.movedTo);
    }
    if (copy)
        detail::CatalogMemory::of(store).keep(key, text, copy);
    else
        qCWarning(lcCatalog) << "the kept copy of" << key
                             << "cannot be read; treating it as absent";
    co_return copy;
}

// The rows of a kept copy in name order, made off the UI thread.
QCoro::Task<Json> keptByName(LocalStore &store, detail::KeptCopyPtr copy)
{
    detail::CatalogMemory &memory = detail::CatalogMemory::of(store);
    std::function<Json()> job = [copy] { return detail::rowsByName(*copy); };
    memory.letGo(std::move(copy));
    detail::CatalogMemory::Run<Json> sort(memory, std::move(job));
    Json rows = co_await sort;
    co_return rows;
}

// The kept copy the store refers to now; nothing when there is none or it cannot be read.
QCoro::Task<detail::KeptCopyPtr> keptCopyNow(LocalStore &store, QString key)
{
    co_await store.load();
    const std::optional<QString> text = store.getText(u"cache:"_s + key);
    if (!text)
        co_return detail::KeptCopyPtr();
    auto read = readKept(store, key, *text);
    co_return co_await read;
}

QCoro::Task<Json> plainLoad(::Backend::BackendClient &backend, CatalogSource src)
{
    auto build = [src] {
        QString columns = src.columns;
        if (src.branchId)
            columns += u", inventario(existencia, sucursal_id)"_s;
        ::Backend::Query q(src.table);
        q.select(columns).eq(u"tenant_id"_s, src.tenantId);
        if (src.branchId)
            q.eq(u"inventario.sucursal_id"_s, *src.branchId);
        q.eq(u"activo"_s, true);
        return q;
    };
    auto fetch = ::Backend::fetchAllPagesByKey(backend, build);
    Json rows = co_await fetch;
    detail::sortByName(rows);
    co_return rows;
}

enum class FailureKind { MissingInBackend, Final, NoAnswer };

// Decides what syncCatalogCache does next. The pointer must not be null, because rethrowing a null
// exception is undefined; callers pass one that a catch block has filled.
FailureKind classify(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &e) {
        // PostgreSQL and PostgREST codes for a column, table or relationship they do not know. Any
        // other answered error is final.
        static const QStringList missing = {u"42703"_s, u"42P01"_s, u"PGRST200"_s, u"PGRST204"_s,
                                            u"PGRST205"_s};
        return missing.contains(e.code()) ? FailureKind::MissingInBackend : FailureKind::Final;
    } catch (const AuthError &e) {
        return e.unreachable() ? FailureKind::NoAnswer : FailureKind::Final;
    } catch (...) {
        // Network errors, time-outs and every other exception end here, so the kept copy may stand
        // in for the answer.
        return FailureKind::NoAnswer;
    }
}

} // namespace

namespace detail {

void sortByName(Json &rows)
{
    if (!rows.is_array())
        return;
    auto &items = rows.get_ref<Json::array_t &>();
    // Each key is made once per row instead of at every comparison, and is paired with the row's
    // index. Names "b", "a" give (b,0), (a,1); sorted, that is (a,1), (b,0), so items 1 and 0 are
    // moved out in that order.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(sortKeyOf(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    Json::array_t sorted;
    sorted.reserve(items.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

// Yields nothing for a value that is not an array, or when no row supplies a change time; save()
// then falls back to the old mark or the epoch.
std::optional<std::string> newestChange(const Json &rows)
{
    std::optional<std::string> newest;
    if (rows.is_array())
        for (const auto &row : rows)
            considerChanges(row, newest);
    return newest;
}

} // namespace detail

QCoro::Task<Json> syncCatalogCache(::Backend::BackendClient &backend, LocalStore &store,
                                   const Clock &clock, CatalogSource source, CatalogLimits limits)
{
    co_await store.load();
    detail::CatalogMemory::of(store).sweep();
    // The decoded copy serves the sync that follows a kept read; once synced, the screens hold
    // what they built of the rows, and the next sync reads the copy's file again.
    const auto forget = qScopeGuard(
        [&store, key = source.cacheKey] { detail::CatalogMemory::of(store).forget(key); });
    const std::optional<QString> keptText = store.getText(u"cache:"_s + source.cacheKey);
    const std::optional<SyncRecord> record = readSyncRecord(store, source.cacheKey);

    bool recent = false;
    if (record) {
        const QDateTime completo =
            QDateTime::fromString(QString::fromStdString(record->completo), Qt::ISODateWithMs);
        const qint64 age = completo.isValid() ? completo.msecsTo(clock.now()) : -1;
        // A "completo" in the future (the device clock went back) does not count as recent.
        recent =
            age >= 0 &&
            age < qint64(std::chrono::duration_cast<std::chrono::milliseconds>(limits.fullLoadEvery)
                             .count());
    }
    // The kept copy is decoded (or found in memory) when a delta needs it, or later for the
    // fallback.
    detail::KeptCopyPtr kept;
    bool keptRead = false;
    if (keptText && recent) {
        auto read = readKept(store, source.cacheKey, *keptText);
        kept = co_await read;
        keptRead = true;
    }

    std::exception_ptr failure;
    std::optional<Json> rows;
    try {
        if (!kept || !recent) {
            auto load = fullLoad(backend, store, clock, source);
            rows = co_await ::Backend::withTimeout(std::move(load), limits.fullLoad, clock);
        } else {
            auto work = delta(backend, store, clock, source, kept, *record);
            rows = co_await work;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (rows) {
        if (kept)
            detail::CatalogMemory::of(store).letGo(std::move(kept));
        co_return std::move(*rows);
    }

    switch (classify(failure)) {
    case FailureKind::MissingInBackend: {
        qCInfo(lcCatalog) << "the backend lacks what the delta needs; plain read of"
                          << source.cacheKey;
        std::optional<Json> plainRows;
        try {
            auto plain = plainLoad(backend, source);
            plainRows = co_await ::Backend::withTimeout(std::move(plain), limits.plainLoad, clock);
        } catch (...) {
            failure = std::current_exception();
        }
        if (plainRows) {
            try {
                co_await store.setText(u"cache:"_s + source.cacheKey, dumpJson(*plainRows));
            } catch (const LocalError &) {
                qCWarning(lcCatalog) << "the copy of" << source.cacheKey << "could not be kept";
            }
            co_return std::move(*plainRows);
        }
        if (classify(failure) != FailureKind::NoAnswer)
            std::rethrow_exception(failure);
        break; // no answer to the plain read either: the kept copy below, in name order like fresh
               // rows
    }
    case FailureKind::Final:
        std::rethrow_exception(failure);
    case FailureKind::NoAnswer:
        break;
    }
    // The copy as read at the start, even if a failed save changed the store since.
    if (keptText && !keptRead) {
        auto read = readKept(store, source.cacheKey, *keptText);
        kept = co_await read;
    }
    if (kept) {
        auto byName = keptByName(store, std::move(kept));
        co_return co_await byName;
    }
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<Json>> keptCatalogCache(LocalStore &store, QString cacheKey)
{
    auto read = keptCopyNow(store, std::move(cacheKey));
    detail::KeptCopyPtr kept = co_await read;
    if (!kept)
        co_return std::nullopt;
    auto byName = keptByName(store, std::move(kept));
    co_return co_await byName;
}

QCoro::Task<std::optional<KeptRowsInPlace>> keptCatalogRowsInPlace(LocalStore &store,
                                                                   QString cacheKey)
{
    auto read = keptCopyNow(store, std::move(cacheKey));
    detail::KeptCopyPtr kept = co_await read;
    if (!kept)
        co_return std::nullopt;
    KeptRowsInPlace rows;
    rows.rows.reserve(kept->byName.size());
    for (const std::uint32_t at : kept->byName)
        rows.rows.push_back(&kept->rows[at]->row);
    rows.holder = std::move(kept);
    co_return rows;
}

} // namespace Core
