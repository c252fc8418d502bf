#include "core/accounts/businessregisters.h"

#include "core/backend/backend.h"
#include "core/cache/cachedloader.h"
#include "core/session/registerchoice.h"

using namespace Qt::StringLiterals;

namespace Core {

QCoro::Task<Json> BusinessRegisters::loadActive(QString tenantId)
{
    Backend::BackendClient *backend = &m_backend;
    // Not a coroutine itself: the cached loader may give up on it while it still runs.
    RowsLoader loader = [backend, tenantId] {
        return backend->run(backend->from(u"cajas"_s)
                                .select(u"id, nombre, sucursal_id, sucursales(nombre)"_s)
                                .eq(u"tenant_id"_s, tenantId)
                                .eq(u"activo"_s, true)
                                .order(u"nombre"_s));
    };
    auto loading = loadWithCache(m_store, registersCacheKey(tenantId), std::move(loader));
    co_return co_await loading;
}

} // namespace Core
