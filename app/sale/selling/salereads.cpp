/*
 * Binds the catalog reads to one tenant and branch, handing them on to the catalog loader, and
 * asks the backend itself for a customer's points. The points bypass the store, so they are never
 * an older kept value. The backend, store and clock are held by reference and must outlive this
 * object.
 */
#include "sale/selling/salereads.h"

#include "core/backend/backend.h"

using namespace Qt::StringLiterals;

namespace Sale {

BackendSaleReads::BackendSaleReads(Backend::BackendClient &backend, Core::LocalStore &store,
                                   const Core::Clock &clock, QString tenantId, QString branchId)
    : m_backend(backend), m_store(store), m_clock(clock), m_tenantId(std::move(tenantId)),
      m_branchId(std::move(branchId))
{
}

QCoro::Task<SaleCatalogRows> BackendSaleReads::loadCatalog()
{
    return loadSaleCatalogRows(m_backend, m_store, m_clock, m_tenantId, m_branchId);
}

QCoro::Task<std::optional<SaleCatalogRows>> BackendSaleReads::loadKeptCatalog()
{
    return loadKeptSaleCatalogRows(m_store, m_tenantId, m_branchId);
}

QCoro::Task<Core::Json> BackendSaleReads::readCustomerPoints(QString customerId)
{
    auto reading = m_backend.run(
        m_backend.from(u"clientes"_s).select(u"puntos"_s).eq(u"id"_s, customerId).single());
    const Core::Json row = co_await reading;
    // A missing row and a row without `puntos` both give null.
    co_return row.is_object() && row.contains("puntos") ? row["puntos"] : Core::Json();
}

} // namespace Sale
