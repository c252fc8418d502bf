/*
 * Replaces the `configuracion` column of one `tenants` row and reports an empty answer as missing
 * permission.
 */
#include "sale/payment/paymentconfiguration.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Sale {

QCoro::Task<> storePaymentConfiguration(Backend::BackendClient &backend, QString tenantId,
                                        Core::Json document)
{
    Core::Json changes = Core::Json::object();
    changes["configuracion"] = std::move(document);
    Backend::Query query = backend.from(u"tenants"_s);
    // Selecting `id` makes the update return the rows it changed; without it, the check below
    // could not tell a hidden row from a written one.
    query.update(std::move(changes)).eq(u"id"_s, tenantId).select(u"id"_s);
    const Core::Json rows = co_await backend.run(std::move(query));
    if (!rows.is_array() || rows.empty())
        throw Core::PlainMessage(
            u"No tienes permiso para cambiar las formas de pago de este negocio."_s);
}

} // namespace Sale
