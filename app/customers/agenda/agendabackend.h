#pragma once

#include "core/json/row.h"
#include "customers/agenda/agendaday.h"
#include "customers/agenda/weeklyschedule.h"

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Backend {
class BackendClient;
class RealtimeChannel;
} // namespace Backend

namespace Customers {

// The appointment book's reads and writes. Every call fails with the client's failure types;
// the screens decide what a failure shows.
class AgendaBackend
{
public:
    explicit AgendaBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // The five reads of a day at once; fails when any of them fails.
    QCoro::Task<AgendaDayData> loadDay(QString tenantId, QString branchId, QDate day, QDate today);
    // The free slots of the service on the day, in the backend's order.
    QCoro::Task<Core::Json> freeSlots(QString serviceId, QDate day);
    // Books; yields the new appointment's id (none when the answer carries none).
    QCoro::Task<std::optional<QString>> insertAppointment(Core::Json row);
    // Writes only the three slot fields.
    QCoro::Task<> moveAppointment(QString appointmentId, Core::Json slotFields);
    QCoro::Task<> setAppointmentStatus(QString appointmentId, QString state);

    // Yields the new row (`id`, `nombre`, `tipo`).
    QCoro::Task<Core::Json> addResource(QString tenantId, QString branchId, QString name,
                                        QString type);
    QCoro::Task<> renameResource(QString resourceId, QString name);
    QCoro::Task<> removeResource(QString resourceId);
    // Every stored row of the resource's weekly hours.
    QCoro::Task<Core::Json> loadResourceSchedule(QString resourceId);
    // Deletes the resource's rows, then inserts the schedule's. When the insert fails after the
    // delete, `storedRows` (as read before) are inserted back once and the insert's failure is
    // passed on, so a failed save does not leave the resource without hours.
    QCoro::Task<> saveResourceSchedule(QString tenantId, QString resourceId,
                                       WeeklySchedule schedule, Core::Json storedRows);

    // The deposits paid for the appointment in sales not cancelled; 0 when they cannot be read.
    QCoro::Task<double> paidDeposits(QString appointmentId);
    // The customer's active memberships in force on `today` that cover the service for
    // `sessions`, in the backend's order.
    QCoro::Task<Core::Json> coveringMemberships(QString customerId, QString serviceId,
                                                double sessions, QDate today);

    // A channel, not yet subscribed, that calls `changed` on every change of one of the business's
    // appointments. Its holder keeps it: the listener goes with it.
    std::unique_ptr<Backend::RealtimeChannel> appointmentChanges(QString tenantId,
                                                                 std::function<void()> changed);

private:
    Backend::BackendClient &m_backend;
};

} // namespace Customers
