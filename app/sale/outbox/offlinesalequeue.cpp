/*
 * Keeps unsent sales as JSON texts under local store keys and works them off from the front. A run
 * takes the first text, lets `deliverFirst` turn the registration's result into an `Outcome`, and
 * then either ends or takes the entry off the pending list, copying it to the rejected list first
 * if the sale was refused. The lists are not cached in the object: the methods read them from the
 * store, change them and write them back. A list read before a `co_await` may therefore be stale
 * after it and has to be read again. The stored wait instant outlives a run and holds back later
 * ones.
 */
#include "sale/outbox/offlinesalequeue.h"

#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/format/dates.h"
#include "core/store/localstore.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QStringList textList(const Core::LocalStore &store, const char *name)
{
    return store.getTextList(key(name)).value_or(QStringList());
}

// A write that goes on by itself: memory holds the change already; a failed disk write is logged,
// and the next write of the store carries the change again.
QCoro::Task<> keepWriting(QCoro::Task<> write)
{
    try {
        // The task is a by-value parameter, so this coroutine's frame owns it until the write
        // ends, even though callers drop the task returned here. Catching the failure here matters
        // because nobody awaits that returned task.
        co_await write;
    } catch (const std::exception &failure) {
        qWarning("The offline sale queue could not be written: %s", failure.what());
    }
}

// Only an answer about the sale itself (a business rule raised by the backend, a constraint, data
// it cannot take) refuses it. An answer that refuses the caller (no access to this business:
// another business's user signed in here, a token or role not accepted, a proxy's error page)
// says nothing about the sale: it waits for someone who may deliver it.
bool refusesTheSale(const Core::BackendError &error)
{
    const QString &code = error.code();
    // The status is checked before the code, so a 403 never refuses a sale, whatever code comes
    // with it.
    if (error.httpStatus() == 401 || error.httpStatus() == 403)
        return false;
    // These are prefixes of SQLSTATE codes: "23505" (a duplicate key) refuses the sale, while
    // "42501" (missing privilege) matches none and leaves it pending.
    return code.startsWith("P0"_L1) || code.startsWith("23"_L1) || code.startsWith("22"_L1);
}

} // namespace

int slowDownSeconds(const QString &hint)
{
    bool whole = false;
    // Surrounding blanks are allowed but fractions are not: " 45 " gives 45, "1" is raised to 2,
    // "900" is cut to 300, and "1.5" falls back to 60.
    const qlonglong seconds = hint.trimmed().toLongLong(&whole);
    if (!whole)
        return 60;
    return int(std::clamp<qlonglong>(seconds, 2, LongestDeliveryWait.count()));
}

std::vector<Core::Json> readJsonList(const Core::LocalStore &store, const QString &listKey)
{
    std::vector<Core::Json> out;
    for (const QString &text : store.getTextList(listKey).value_or(QStringList())) {
        std::optional<Core::Json> row = Core::parseJson(text);
        if (row && row->is_object())
            out.push_back(std::move(*row));
    }
    return out;
}

QCoro::Task<> writeJsonList(Core::LocalStore &store, const QString &listKey,
                            const std::vector<Core::Json> &list)
{
    QStringList texts;
    texts.reserve(qsizetype(list.size()));
    for (const Core::Json &row : list)
        texts << Core::dumpJson(row);
    co_await store.setTextList(listKey, std::move(texts));
}

OfflineSaleQueue::OfflineSaleQueue(Core::LocalStore &store, Backend::BackendClient &backend,
                                   Core::Clock &clock, std::chrono::milliseconds callLimit,
                                   QObject *parent)
    : QObject(parent), m_store(store), m_backend(backend), m_clock(clock), m_callLimit(callLimit)
{
}

QCoro::Task<bool> OfflineSaleQueue::enqueueOfflineSale(Core::Json document)
{
    QStringList pending = textList(m_store, PendingSalesKey);
    pending << Core::dumpJson(document);
    auto written =
        m_store.setTextList(key(PendingSalesKey), std::move(pending)); // memory changes now
    // Emitted before the disk write is awaited, so listeners that count now already see the new
    // sale, even if the write fails later.
    emit pendingChanged();
    try {
        co_await written;
        co_return true;
    } catch (const std::exception &failure) {
        qWarning("A queued sale could not be written to disk: %s", failure.what());
    }
    co_return false;
}

int OfflineSaleQueue::countPendingOfflineSales() const
{
    return int(textList(m_store, PendingSalesKey).size());
}

std::vector<Core::Json> OfflineSaleQueue::readRejectedSales() const
{
    return readJsonList(m_store, key(RejectedSalesKey));
}

QCoro::Task<> OfflineSaleQueue::clearRejectedSales(std::vector<Core::Json> shown)
{
    QStringList rejected = textList(m_store, RejectedSalesKey);
    for (const Core::Json &entry : shown) {
        // Entries are compared as parsed JSON, not as text, so key order and spacing do not
        // matter. Each shown entry removes at most one match: of two equal rejected sales, showing
        // one leaves the other.
        const auto seen = std::find_if(rejected.begin(), rejected.end(), [&](const QString &text) {
            const std::optional<Core::Json> row = Core::parseJson(text);
            return row && *row == entry;
        });
        if (seen != rejected.end())
            rejected.erase(seen);
    }
    if (rejected.isEmpty())
        co_await m_store.remove(key(RejectedSalesKey));
    else
        co_await m_store.setTextList(key(RejectedSalesKey), std::move(rejected));
}

// Tells whether a wait is still running, and may rewrite the stored instant while doing so.
bool OfflineSaleQueue::waitAsked()
{
    const std::optional<qint64> until = m_store.getInteger(key(WaitUntilKey));
    if (!until)
        return false;
    const qint64 now = m_clock.nowMs();
    const qint64 latest = now + qint64(std::chrono::milliseconds(LongestDeliveryWait).count());
    // With the limit of 300 s, an instant stored 10 minutes ahead is rewritten to now + 300,000
    // ms. Storing the new instant lets the wait run out; capping it only for this call would push
    // the end forward on every call.
    if (*until > latest) {
        keepWriting(m_store.setInteger(key(WaitUntilKey), latest));
        return true;
    }
    return now < *until;
}

void OfflineSaleQueue::writeList(const char *name, const QStringList &texts)
{
    keepWriting(m_store.setTextList(key(name), texts));
}

// Changes only the rejected list. The caller takes the entry off the pending list afterwards, so
// in the store's memory the sale is in at least one of the two lists at any moment.
void OfflineSaleQueue::moveToRejected(Core::Json entry, const QString &error)
{
    // The delivery mark belongs to one sending attempt and is not kept with a rejected sale.
    entry.erase("desde_cola");
    entry["error"] = error.toStdString();
    entry["rechazada_en"] = Core::localTimestamp(m_clock.now()).toStdString();
    QStringList rejected = textList(m_store, RejectedSalesKey);
    rejected << Core::dumpJson(entry);
    writeList(RejectedSalesKey, rejected);
}

void OfflineSaleQueue::removeFromPending(const QString &rawFirst, const Core::Json &id)
{
    // The list is read afresh because sales may have been appended while the delivery was awaited;
    // writing back the run's earlier copy would drop them.
    QStringList pending = textList(m_store, PendingSalesKey);
    // Without an id the exact text is the only way to find the entry, and just one copy goes. With
    // an id, every pending entry carrying it goes, so a sale queued twice is not sent again once
    // it is settled.
    if (id.is_null()) {
        pending.removeOne(rawFirst);
    } else {
        pending.removeIf([&](const QString &text) {
            const std::optional<Core::Json> row = Core::parseJson(text);
            return row && row->is_object() && row->value("id", Core::Json()) == id;
        });
    }
    writeList(PendingSalesKey, pending);
    emit pendingChanged();
}

QCoro::Task<OfflineSaleQueue::Outcome> OfflineSaleQueue::deliverFirst(Core::Json entry,
                                                                      QString *error)
{
    // `entry` is this call's own copy, so the mark reaches the backend but not the stored text.
    entry["desde_cola"] = true;
    std::exception_ptr failure;
    try {
        auto sent = registerSale(m_backend, std::move(entry), m_callLimit);
        co_await sent;
        co_return Outcome::Accepted;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Rethrown to sort the failure by type. Only a `BackendError` that `refusesTheSale`
        // accepts gives `Refused`; the other failures give `Stop` and leave the entry first in
        // line.
        std::rethrow_exception(failure);
    } catch (const Core::BackendError &refused) {
        if (refused.code() == "PT429"_L1) {
            // The hint is in seconds and the clock in milliseconds: a hint of "30" at 1,000,000
            // stores 1,030,000. `waitAsked` compares this instant with the clock before the next
            // run.
            const qint64 until = m_clock.nowMs() + qint64(slowDownSeconds(refused.hint())) * 1000;
            keepWriting(m_store.setInteger(key(WaitUntilKey), until));
            co_return Outcome::Stop;
        }
        if (!refusesTheSale(refused)) {
            qInfo("Offline sale delivery stopped: the backend refused the caller (%s %d)",
                  qPrintable(refused.code()), refused.httpStatus());
            co_return Outcome::Stop;
        }
        *error = refused.message();
        co_return Outcome::Refused;
    } catch (const std::exception &other) {
        qInfo("Offline sale delivery stopped: %s", other.what());
    } catch (...) {
        qInfo("Offline sale delivery stopped");
    }
    co_return Outcome::Stop; // unreachable, timed out, sign-in trouble: the entry stays first
}

QCoro::Task<int> OfflineSaleQueue::sendOfflineSales()
{
    // Nothing suspends between this test and setting the flag, so a second call made while a
    // delivery is awaited returns 0 instead of sending the same first entry.
    if (m_delivering)
        co_return 0;
    m_delivering = true;
    QPointer<OfflineSaleQueue> self(this);
    // Clears the flag on every way out, the early returns included. The queue may be destroyed
    // while the run is suspended, hence the guarded pointer instead of `this`.
    const auto reset = qScopeGuard([self] {
        if (self)
            self->m_delivering = false;
    });
    if (waitAsked())
        co_return 0;

    int sent = 0;
    for (;;) {
        // Read again on each pass, so a sale queued during the previous delivery is still sent in
        // this run.
        const QStringList pending = textList(m_store, PendingSalesKey);
        if (pending.isEmpty())
            break;
        const QString raw = pending.first();
        std::optional<Core::Json> entry = Core::parseJson(raw);
        if (!entry || !entry->is_object()) {
            // A damaged entry must not hold up the sales behind it; its text stays readable.
            Core::Json damaged = Core::Json::object();
            damaged["texto"] = raw.toStdString();
            moveToRejected(std::move(damaged),
                           u"La venta guardada en este equipo está dañada y no se pudo enviar."_s);
            // A null id makes `removeFromPending` match the raw text, since a damaged entry has no
            // id to go by.
            removeFromPending(raw, Core::Json());
            continue;
        }
        const Core::Json id = entry->value("id", Core::Json());
        QString error;
        // `*entry` is copied because the original is still needed if the sale is refused. `error`
        // lives in this coroutine's frame, which outlasts the awaited delivery.
        auto delivery = deliverFirst(*entry, &error);
        const Outcome outcome = co_await delivery;
        // After the wait the queue may be gone, so this check comes before any member is used.
        if (!self)
            co_return sent;
        if (outcome == Outcome::Stop)
            break;
        if (outcome == Outcome::Accepted) {
            // An accepted sale shows the backend is taking sales again, so an earlier wait no
            // longer applies.
            keepWriting(m_store.remove(key(WaitUntilKey)));
            ++sent;
        } else {
            moveToRejected(*entry, error);
        }
        removeFromPending(raw, id);
    }
    // Also reached after a `Stop`: if the third of five sales times out, the signal and the result
    // both say 2. `m_delivering` is still set here, so a directly connected slot that starts a run
    // gets 0.
    if (sent > 0)
        emit salesDelivered(sent);
    co_return sent;
}

} // namespace Sale
