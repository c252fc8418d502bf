/*
 * Wraps three operator functions of the backend as coroutines. Each starts its rpc from the member
 * before suspending and lets a failure pass through to the caller.
 */
#include "business/operator/operatorbackend.h"

#include "business/wire.h"
#include "core/backend/backend.h"

namespace Business {

QCoro::Task<Core::Json> OperatorBackend::loadAllBusinesses()
{
    auto reading = m_backend.rpc(QString::fromLatin1(Wire::rpcAllBusinesses));
    Core::Json rows = co_await reading;
    // An answer that is not an array becomes an empty one, so callers can loop over it.
    co_return rows.is_array() ? rows : Core::Json::array();
}

QCoro::Task<Core::Json> OperatorBackend::businessToOpen(QString tenantId)
{
    auto reading = m_backend.rpc(QString::fromLatin1(Wire::rpcOpenAsOperator),
                                 Core::Json{{Wire::p_tenant_id, Core::toStd(tenantId)}});
    // Handed on as it comes, with no check of its shape.
    co_return co_await reading;
}

QCoro::Task<> OperatorBackend::setBusinessActive(QString tenantId, bool active)
{
    // In the function's order: the business, the plan (null: unchanged), the switch.
    Core::Json params = Core::Json::object();
    params[Wire::p_tenant_id] = Core::toStd(tenantId);
    // Sent explicitly as null, not left out.
    params[Wire::p_plan] = nullptr;
    params[Wire::p_activo] = active;
    auto changing = m_backend.rpc(QString::fromLatin1(Wire::rpcUpdateBusiness), std::move(params));
    co_await changing;
}

} // namespace Business
