#include "sale/selling/salecatalogloader.h"

#include "core/backend/backend.h"
#include "core/cache/cachedloader.h"
#include "core/cache/catalogcache.h"
#include "core/clock/clock.h"
#include "core/format/dates.h"

using namespace Qt::StringLiterals;

namespace Sale {

QCoro::Task<SaleCatalogRows> loadSaleCatalogRows(Backend::BackendClient &backend,
                                                 Core::LocalStore &store, const Core::Clock &clock,
                                                 QString tenantId, QString branchId)
{
    SaleCatalogRows rows;
    Core::CatalogSource products{
        u"productos:"_s + tenantId + u':' + branchId,
        u"id, nombre, codigo_barras, sku, categoria, unidad, precio, inventariable, atributos"_s,
        u"productos"_s, tenantId, branchId};
    auto productSync = Core::syncCatalogCache(backend, store, clock, std::move(products));
    rows.products = co_await productSync;

    Core::CatalogSource services{u"servicios:"_s + tenantId,
                                 u"id, nombre, categoria, precio, atributos"_s, u"servicios"_s,
                                 tenantId, std::nullopt};
    auto serviceSync = Core::syncCatalogCache(backend, store, clock, std::move(services));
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
        Core::loadWithCache(store, u"membresias:"_s + tenantId, std::move(membershipLoader));
    rows.memberships = co_await memberships;

    const QString today = Core::calendarDate(clock.now().toLocalTime().date());
    Core::RowsLoader promotionLoader = [client, tenantId, today] {
        return client->run(client->from(u"promociones"_s)
                               .select(u"*"_s)
                               .eq(u"tenant_id"_s, tenantId)
                               .eq(u"activa"_s, true)
                               .gte(u"fecha_fin"_s, today));
    };
    auto promotions =
        Core::loadWithCache(store, u"promociones:"_s + tenantId, std::move(promotionLoader));
    rows.promotions = co_await promotions;
    co_return rows;
}

} // namespace Sale
