#include "customers/booking/portalbackend.h"

#include "core/backend/backend.h"
#include "core/clock/clock.h"
#include "core/errors/failures.h"
#include "core/format/dates.h"
#include "customers/booking/portalchallenge.h"
#include "customers/wire.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// The member `key` of a record as the backend sent it; null when absent.
Core::Json member(const Core::Json &record, const char *key)
{
    return record.is_object() ? record.value(key, Core::Json()) : Core::Json();
}

// The challenge's difficulty when it is a whole number the search can take; -1 (refused by the
// search) for anything else, so no number from outside is cut into an int unchecked.
int difficultyOf(const Core::Json &challenge)
{
    const std::optional<double> difficulty = Core::maybeNumber(challenge, Wire::dificultad);
    if (!difficulty || !(*difficulty >= 0 && *difficulty <= kHighestChallengeDifficulty) ||
        *difficulty != std::floor(*difficulty))
        return -1;
    return int(*difficulty);
}

} // namespace

QDate PortalBackend::today() const
{
    return m_clock.now().toLocalTime().date();
}

QCoro::Task<Core::Json> PortalBackend::loadBusiness(QString tenantId)
{
    auto calling = m_backend.rpc(u"portal_negocio"_s, {{Wire::p_tenant_id, Core::toStd(tenantId)}});
    co_return co_await calling;
}

QCoro::Task<Core::Json> PortalBackend::loadSlots(QString tenantId, QString serviceId, QDate day)
{
    auto calling = m_backend.rpc(u"portal_disponibilidad"_s,
                                 {{Wire::p_tenant_id, Core::toStd(tenantId)},
                                  {Wire::p_servicio_id, Core::toStd(serviceId)},
                                  {Wire::p_fecha, Core::toStd(Core::calendarDate(day))}});
    Core::Json answer = co_await calling;
    co_return answer.is_array() ? answer : Core::Json::array();
}

QCoro::Task<std::optional<Core::Json>> PortalBackend::fetchChallenge(QString tenantId)
{
    // The page that holds this object may close while the call runs: only the run's own client
    // and clock are used after the first wait.
    const Core::Clock &clock = m_clock;
    Core::Json challenge;
    try {
        auto calling =
            m_backend.rpc(u"portal_reto"_s, {{Wire::p_tenant_id, Core::toStd(tenantId)}});
        challenge = co_await calling;
    } catch (const Core::BackendError &error) {
        if (error.code() == u"PGRST202"_s) // an older backend without challenges
            co_return std::nullopt;
        throw;
    }
    auto solving =
        solvePortalChallenge(Core::text(challenge, Wire::semilla), difficultyOf(challenge), clock);
    const qint64 solution = co_await solving;
    Core::Json params = Core::Json::object();
    params[Wire::p_reto] = member(challenge, Wire::id);
    params[Wire::p_solucion] = solution;
    co_return params;
}

QCoro::Task<Core::Json> PortalBackend::submitBooking(PortalBookingRequest request)
{
    Backend::BackendClient &backend = m_backend; // see fetchChallenge
    auto fetching = fetchChallenge(request.tenantId);
    const std::optional<Core::Json> challenge = co_await fetching;
    Core::Json params = {
        {Wire::p_tenant_id, Core::toStd(request.tenantId)},
        {Wire::p_servicio_id, Core::toStd(request.serviceId)},
        {Wire::p_recurso_id, member(request.slot, Wire::recurso_id)},
        {Wire::p_inicio, member(request.slot, Wire::inicio)},
        {Wire::p_nombre, Core::toStd(request.name)},
        {Wire::p_telefono, Core::toStd(request.phone)},
        {Wire::p_email, Core::toStd(request.email)},
    };
    if (challenge)
        params.update(*challenge);
    auto booking = backend.rpc(u"portal_reservar"_s, std::move(params));
    co_return co_await booking;
}

bool slotTakenMeanwhile(const std::exception &failure)
{
    const auto *backend = dynamic_cast<const Core::BackendError *>(&failure);
    return backend && backend->code() == u"23P01"_s;
}

} // namespace Customers
