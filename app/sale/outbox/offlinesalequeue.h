#pragma once

#include "core/json/row.h"
#include "sale/checkout/saleregistration.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <vector>

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Sale {

// Local store keys of the queue.
inline constexpr char PendingSalesKey[] = "outbox:pendientes";
inline constexpr char RejectedSalesKey[] = "outbox:rechazadas";
inline constexpr char WaitUntilKey[] = "outbox:esperar_hasta";

// The longest wait the backend may ask for; a stored instant further ahead (a clock moved back)
// counts as this far from now.
inline constexpr std::chrono::seconds LongestDeliveryWait{300};

// The sales the register could not send: kept in the local store, oldest first, and delivered one
// at a time in order. A run stops at the first sign that the backend is unreachable, busy or not
// accepting the caller (sign-in, access to the business), so the order never changes; a sale the
// backend refuses for what it holds moves to the rejected list and never blocks the ones behind
// it. Each read, change and write of a list happens
// without a wait in between, so a sale queued during a run is neither lost nor sent twice. One
// queue per run.
class OfflineSaleQueue final : public QObject
{
    Q_OBJECT
public:
    OfflineSaleQueue(Core::LocalStore &store, Backend::BackendClient &backend, Core::Clock &clock,
                     std::chrono::milliseconds callLimit = SaleCallLimit,
                     QObject *parent = nullptr);

    // Appends the document; yields whether it is on disk. When it is not, the sale is still in the
    // store's memory and goes out during this run.
    QCoro::Task<bool> enqueueOfflineSale(Core::Json document);
    int countPendingOfflineSales() const;
    // Delivers the queue; yields how many sales the backend accepted in this run. 0 at once while
    // another run is under way or the backend asked to wait.
    QCoro::Task<int> sendOfflineSales();
    bool delivering() const { return m_delivering; }

    std::vector<Core::Json> readRejectedSales() const;
    // Removes the refused sales the cashier was shown; those refused since stay to be shown.
    QCoro::Task<> clearRejectedSales(std::vector<Core::Json> shown);

signals:
    // The pending list changed (a sale queued or delivered).
    void pendingChanged();
    // A run ended in which the backend accepted sales: stock and totals changed.
    void salesDelivered(int count);

private:
    enum class Outcome { Accepted, Refused, Stop };
    QCoro::Task<Outcome> deliverFirst(Core::Json entry, QString *error);
    bool waitAsked();
    void moveToRejected(Core::Json entry, const QString &error);
    void removeFromPending(const QString &rawFirst, const Core::Json &id);
    void writeList(const char *key, const QStringList &texts);

    Core::LocalStore &m_store;
    Backend::BackendClient &m_backend;
    Core::Clock &m_clock;
    std::chrono::milliseconds m_callLimit;
    bool m_delivering = false;
};

// The key's list of texts, each decoded as a JSON object (texts that are none are left out).
std::vector<Core::Json> readJsonList(const Core::LocalStore &store, const QString &key);
// Stores the maps as their JSON texts, in order; the task completes when they are on disk.
QCoro::Task<> writeJsonList(Core::LocalStore &store, const QString &key,
                            const std::vector<Core::Json> &list);

// Seconds to wait for the backend's "PT429" hint: a whole number within 2..300, 60 when there is
// none.
int slowDownSeconds(const QString &hint);

} // namespace Sale
