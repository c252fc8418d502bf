/*
 * Reads the register's rows in two ways: fresh through the backend, and from what the store kept
 * of earlier reads. Both ways take their cache keys from the small functions at the top, so a
 * fresh read fills the very entries the kept read looks up later. A key changed in one way only
 * would leave the kept catalog empty. The tenant is part of each key, so businesses sharing a
 * device do not see each other's rows.
 */
#include "sale/selling/salecatalogloader.h"

#include "core/backend/backend.h"
#include "core/cache/cachedloader.h"
#include "core/cache/catalogcache.h"
#include "core/clock/clock.h"
#include "core/format/dates.h"

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// The branch is in the key as well as in the source, so two branches of one business keep separate
// product lists.
Core::CatalogSource productSource(const QString &tenantId, const QString &branchId)
{
    return {
        u"productos:"_s + tenantId + u':' + branchId,
        u"id, nombre, codigo_barras, sku, categoria, unidad, precio, inventariable, atributos"_s,
        u"productos"_s, tenantId, branchId};
}

// No branch is given: one list of services serves the whole business.
Core::CatalogSource serviceSource(const QString &tenantId)
{
    return {u"servicios:"_s + tenantId, u"id, nombre, categoria, precio, atributos"_s,
            u"servicios"_s, tenantId, std::nullopt};
}

QString membershipsKey(const QString &tenantId)
{
    return u"membresias:"_s + tenantId;
}

QString promotionsKey(const QString &tenantId)
{
    return u"promociones:"_s + tenantId;
}

} // namespace

QCoro::Task<std::optional<SaleCatalogRows>>
loadKeptSaleCatalogRows(Core::LocalStore &store, QString tenantId, QString branchId)
{
    auto products = Core::keptCatalogRowsInPlace(store, productSource(tenantId, branchId).cacheKey);
    std::optional<Core::KeptRowsInPlace> productRows = co_await products;
    auto services = Core::keptCatalogCache(store, serviceSource(tenantId).cacheKey);
    std::optional<Core::Json> serviceRows = co_await services;
    // Either of the two is enough to sell from. Kept memberships or promotions alone do not count
    // as a catalog.
    if (!productRows && !serviceRows)
        co_return std::nullopt;
    SaleCatalogRows rows;
    rows.keptProducts = std::move(productRows);
    if (serviceRows)
        rows.services = std::move(*serviceRows);
    // A list that was never kept becomes an empty array, so readers need no separate case for it.
    rows.memberships =
        Core::keptRows(store, membershipsKey(tenantId)).value_or(Core::Json::array());
    rows.promotions = Core::keptRows(store, promotionsKey(tenantId)).value_or(Core::Json::array());
    co_return rows;
}

QCoro::Task<SaleCatalogRows> loadSaleCatalogRows(Backend::BackendClient &backend,
                                                 Core::LocalStore &store, const Core::Clock &clock,
                                                 QString tenantId, QString branchId)
{
    SaleCatalogRows rows;
    auto productSync =
        Core::syncCatalogCache(backend, store, clock, productSource(tenantId, branchId));
    rows.products = co_await productSync;

    auto serviceSync = Core::syncCatalogCache(backend, store, clock, serviceSource(tenantId));
    rows.services = co_await serviceSync;

    Backend::BackendClient *client = &backend;
    // Not coroutines themselves: the cached loader may give up on them while they still run.
    Core::RowsLoader membershipLoader = [client, tenantId] {
        return client->run(client->from(u"membresias"_s)
                               .select(u"id, nombre, precio"_s)
                               .eq(u"tenant_id"_s, tenantId)
                               .eq(u"activo"_s, true)
                               .order(u"nombre"_s));
    };
    auto memberships =
        Core::loadWithCache(store, membershipsKey(tenantId), std::move(membershipLoader));
    rows.memberships = co_await memberships;

    // The cashier's calendar day, not the UTC one, decides what is in force: a promotion whose
    // `fecha_fin` is today is still read, one that ended yesterday is not.
    const QString today = Core::calendarDate(clock.now().toLocalTime().date());
    Core::RowsLoader promotionLoader = [client, tenantId, today] {
        return client->run(client->from(u"promociones"_s)
                               .select(u"*"_s)
                               .eq(u"tenant_id"_s, tenantId)
                               .eq(u"activa"_s, true)
                               .gte(u"fecha_fin"_s, today));
    };
    auto promotions =
        Core::loadWithCache(store, promotionsKey(tenantId), std::move(promotionLoader));
    rows.promotions = co_await promotions;
    co_return rows;
}

} // namespace Sale
