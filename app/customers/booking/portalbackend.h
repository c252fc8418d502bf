#pragma once

#include "core/json/row.h"

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>

namespace Backend {
class BackendClient;
}
namespace Core {
class Clock;
}

namespace Customers {

// What a customer asks to book: the chosen service, the free time as the backend gave it and the
// three fields exactly as typed.
struct PortalBookingRequest
{
    QString tenantId;
    QString serviceId;
    Core::Json slot; // one record of the free times: `inicio`, `recurso_id`, `recurso_nombre`
    QString name;
    QString phone;
    QString email;
};

// The public booking page's calls, made without a signed-in user. Every call fails with the
// client's failure types; the page decides what a failure shows.
class PortalBackend
{
public:
    PortalBackend(Backend::BackendClient &backend, const Core::Clock &clock)
        : m_backend(backend), m_clock(clock)
    {
    }

    // The device's local day now: no earlier day can be chosen.
    QDate today() const;

    // The business's name and active services.
    QCoro::Task<Core::Json> loadBusiness(QString tenantId);
    // The free times of the service on the local `day`, in the backend's order (a list always).
    QCoro::Task<Core::Json> loadSlots(QString tenantId, QString serviceId, QDate day);
    // Fetches a challenge and solves it: the object of `p_reto` and `p_solucion`, or nothing when
    // the backend has no challenge function. Any other failure is passed on.
    QCoro::Task<std::optional<Core::Json>> fetchChallenge(QString tenantId);
    // Solves a fresh challenge and books; yields the booked appointment. The slot's `inicio` goes
    // back exactly as it came, the fields untrimmed, an empty e-mail as empty text.
    QCoro::Task<Core::Json> submitBooking(PortalBookingRequest request);

private:
    Backend::BackendClient &m_backend;
    const Core::Clock &m_clock;
};

// The refusal that says the time was taken meanwhile (the page then reads the day again).
bool slotTakenMeanwhile(const std::exception &failure);

} // namespace Customers
