#pragma once

#include "core/json/row.h"
#include "sale/selling/salecatalogloader.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Sale {

// What the register reads for itself: the catalog it sells, fresh or as the device kept it, and
// the current points of the customer put on the ticket. Every read fails with the client's failure
// types; the screen decides what a failure shows.
class SaleReads
{
public:
    virtual ~SaleReads() = default;
    // Everything the register sells (the catalog, memberships, promotions in force).
    virtual QCoro::Task<SaleCatalogRows> loadCatalog() = 0;
    // The same as the device kept it, without asking the backend; nothing when none was kept.
    virtual QCoro::Task<std::optional<SaleCatalogRows>> loadKeptCatalog() = 0;
    // The customer's `puntos` as stored now (null when the row has none).
    virtual QCoro::Task<Core::Json> readCustomerPoints(QString customerId) = 0;
};

// The reads of one business's branch over the run's backend client, store and clock, which outlive
// every screen.
class BackendSaleReads final : public SaleReads
{
public:
    BackendSaleReads(Backend::BackendClient &backend, Core::LocalStore &store,
                     const Core::Clock &clock, QString tenantId, QString branchId);

    QCoro::Task<SaleCatalogRows> loadCatalog() override;
    QCoro::Task<std::optional<SaleCatalogRows>> loadKeptCatalog() override;
    QCoro::Task<Core::Json> readCustomerPoints(QString customerId) override;

private:
    Backend::BackendClient &m_backend;
    Core::LocalStore &m_store;
    const Core::Clock &m_clock;
    QString m_tenantId;
    QString m_branchId;
};

} // namespace Sale
