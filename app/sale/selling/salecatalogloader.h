#pragma once

#include "core/cache/catalogcache.h"
#include "core/json/row.h"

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

// Everything the register sells, as the backend (or its kept copy) gave it.
struct SaleCatalogRows
{
    Core::Json products = Core::Json::array();
    // Read from the kept copy: its products in place of `products` (left empty then).
    std::optional<Core::KeptRowsInPlace> keptProducts;
    Core::Json services = Core::Json::array();
    Core::Json memberships = Core::Json::array();
    Core::Json promotions = Core::Json::array(); // in force: active and not ended before today
};

// Products of the branch and services through the catalog cache, memberships and promotions
// through the cached loader, one after another. A failure of any read is passed on.
QCoro::Task<SaleCatalogRows> loadSaleCatalogRows(Backend::BackendClient &backend,
                                                 Core::LocalStore &store, const Core::Clock &clock,
                                                 QString tenantId, QString branchId);

// What the device kept of the same reads, without asking the backend: nothing when no catalog was
// ever kept. The register sells from it while the fresh reads run.
QCoro::Task<std::optional<SaleCatalogRows>>
loadKeptSaleCatalogRows(Core::LocalStore &store, QString tenantId, QString branchId);

} // namespace Sale
