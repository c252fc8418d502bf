/*
 * Writes a business's configuration to the backend and, once the written row comes back, brings
 * the shared session in line with it.
 */
#include "business/settings/businessconfiguration.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Business {

QCoro::Task<> storeBusinessConfiguration(Backend::BackendClient &backend,
                                         Core::SharedBusinessSession session, Core::Json document)
{
    if (!session)
        throw Core::PlainMessage(u"No se guardó la configuración."_s);
    if (!document.is_object())
        throw Core::PlainMessage(u"No se guardó la configuración."_s);
    Core::Json changes = Core::Json::object();
    // Copied, not moved, because the session takes the same document after the write.
    changes["configuracion"] = document;
    Backend::Query query = backend.from(u"tenants"_s);
    query.update(std::move(changes)).eq(u"id"_s, Core::tenantId(*session)).select(u"id"_s);
    const Core::Json rows = co_await backend.run(std::move(query));
    // An update whose filter reaches no row comes back empty instead of failing, so the returned
    // id is the proof of the write.
    if (!rows.is_array() || rows.empty())
        throw Core::PlainMessage(
            u"No se guardó la configuración: no tienes permiso para cambiarla en este negocio."_s);
    session->replaceConfiguration(std::move(document));
}

} // namespace Business
