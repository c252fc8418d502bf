/*
 * Runs the two remote procedures behind the money panels and passes both answers through rowsOf,
 * so a caller can loop over the result without checking its shape.
 */
#include "business/panels/moneypanelsbackend.h"

#include "business/wire.h"
#include "core/backend/backend.h"

namespace Business::Panels {

namespace {

Core::Json rowsOf(Core::Json answer)
{
    return answer.is_array() ? std::move(answer) : Core::Json::array();
}

} // namespace

QCoro::Task<Core::Json> MoneyPanelsBackend::loadBalance()
{
    auto reading = m_backend.rpc(QString::fromLatin1(Wire::rpcBalance));
    co_return rowsOf(co_await reading);
}

QCoro::Task<Core::Json> MoneyPanelsBackend::loadMonthlyNet(int year,
                                                           std::optional<QString> business)
{
    Core::Json params = Core::Json::object();
    params["p_anio"] = year;
    // The key is sent even when no business is given: null then stands for all of them.
    params["p_tenant"] = business ? Core::Json(Core::toStd(*business)) : Core::Json(nullptr);
    auto reading = m_backend.rpc(QString::fromLatin1(Wire::rpcMonthlyNet), std::move(params));
    co_return rowsOf(co_await reading);
}

} // namespace Business::Panels
