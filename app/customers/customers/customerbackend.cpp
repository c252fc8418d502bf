/*
 * Turns customer operations into backend queries and returns their rows as JSON. The list goes
 * through a cached loader and reads page by page, search and save run one query each, and the
 * detail view gathers four reads into one struct. Nothing is caught for good here: failures reach
 * the caller through the awaited task.
 */
#include "customers/customers/customerbackend.h"

#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/cache/cachedloader.h"
#include "customers/customers/customerqueries.h"
#include "customers/wire.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

constexpr int kNewestRows = 20;

// Rows of one table that belong to the customer, sorted descending by `orderColumn`; with a limit
// added, that order is what makes the kept rows the newest.
Backend::Query detailRead(const QString &table, const QString &columns, const QString &customerId,
                          const QString &orderColumn)
{
    Backend::Query query(table);
    query.select(columns)
        .eq(QString::fromLatin1(Wire::cliente_id), customerId)
        .order(orderColumn, Backend::Order::Descending);
    return query;
}

} // namespace

QCoro::Task<Core::Json> CustomerBackend::loadCustomers(QString tenantId)
{
    // The loader captures the client's address and a copy of the tenant id, not `this`, so it does
    // not depend on this object or on the coroutine's frame. The client itself must outlive it.
    Backend::BackendClient *backend = &m_backend;
    // Not a coroutine itself: the cached loader may give up on it while it still runs.
    Core::RowsLoader loader = [backend, tenantId] {
        return Backend::fetchAllPages(*backend, [tenantId] { return allCustomersQuery(tenantId); });
    };
    // The key holds the tenant id, so one business is not shown another's kept list.
    auto loading =
        Core::loadWithCache(m_backend.store(), customersCacheKey(tenantId), std::move(loader));
    co_return co_await loading;
}

QCoro::Task<Core::Json> CustomerBackend::searchCustomers(QString tenantId, QString typed)
{
    auto searching = m_backend.run(customerSearchQuery(tenantId, typed));
    co_return co_await searching;
}

QCoro::Task<Core::Json> CustomerBackend::saveCustomer(Core::Json record, std::optional<QString> id)
{
    auto saving = m_backend.run(saveCustomerQuery(std::move(record), id));
    co_return co_await saving;
}

QCoro::Task<CustomerDetail> CustomerBackend::loadDetail(QString customerId)
{
    Backend::Query memberships = detailRead(
        u"cliente_membresias"_s, u"estado, sesiones_restantes, fecha_fin, membresias(nombre)"_s,
        customerId, QString::fromLatin1(Wire::creado_en));
    Backend::Query purchases = detailRead(u"ventas"_s, u"creado_en, total, estado"_s, customerId,
                                          QString::fromLatin1(Wire::creado_en));
    purchases.limit(kNewestRows);
    // Sorted by start time, not creation time, so the 20 kept can include appointments still to
    // come.
    Backend::Query appointments =
        detailRead(u"citas"_s, u"fecha_inicio, estado, servicios(nombre)"_s, customerId,
                   QString::fromLatin1(Wire::fecha_inicio));
    appointments.limit(kNewestRows);
    Backend::Query customer(u"clientes"_s);
    customer.select(u"*"_s).eq(QString::fromLatin1(Wire::id), customerId).single();

    // All four run at once.
    QCoro::Task<Core::Json> reads[] = {
        m_backend.run(std::move(memberships)), m_backend.run(std::move(purchases)),
        m_backend.run(std::move(appointments)), m_backend.run(std::move(customer))};
    std::exception_ptr failure;
    CustomerDetail detail;
    // Same order as `reads`: result i is stored through pointer i, so a new read needs its place
    // in both arrays and in the loop's count.
    Core::Json *into[] = {&detail.memberships, &detail.purchases, &detail.appointments,
                          &detail.customer};
    // Every read ends before the first failure is passed on.
    for (int i = 0; i < 4; ++i) {
        try {
            *into[i] = co_await reads[i];
        } catch (...) {
            // Keeps the first failure in array order, not in time: if purchases and the customer
            // row both fail, the purchases error is the one passed on.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return detail;
}

QCoro::Task<> CustomerBackend::registerPayment(QString customerId, double amount,
                                               std::optional<QString> registerId)
{
    Core::Json params = Core::Json::object();
    params[Wire::p_cliente_id] = Core::toStd(customerId);
    params[Wire::p_monto] = amount;
    // Without a register the parameter is still sent, as an explicit null.
    params[Wire::p_caja_id] =
        registerId ? Core::Json(Core::toStd(*registerId)) : Core::Json(nullptr);
    auto paying = m_backend.rpc(u"abonar_cliente"_s, std::move(params));
    co_await paying;
}

} // namespace Customers
