#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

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
    Core::Json services = Core::Json::array();
    Core::Json memberships = Core::Json::array();
    Core::Json promotions = Core::Json::array(); // in force: active and not ended before today
};

// Products of the branch and services through the catalog cache, memberships and promotions
// through the cached loader, one after another. A failure of any read is passed on.
QCoro::Task<SaleCatalogRows> loadSaleCatalogRows(Backend::BackendClient &backend,
                                                 Core::LocalStore &store, const Core::Clock &clock,
                                                 QString tenantId, QString branchId);

} // namespace Sale
