/*
 * Turns each operation of the appointment book into backend queries and hands the rows back as
 * JSON, leaving most of their reading to the rule functions. It keeps no state beyond the client
 * reference, so calls may overlap and the caller decides which answer is still wanted. The client
 * must outlive every running call. Arguments are taken by value because the coroutines still use
 * them after a wait. Failures pass through to the caller, except in paidDeposits and in the
 * write-back of a failed schedule save.
 */
#include "customers/agenda/agendabackend.h"

#include "core/backend/backend.h"
#include "core/backend/realtime.h"
#include "core/format/dates.h"
#include "customers/agenda/agendarules.h"
#include "customers/agenda/bookingrules.h"
#include "customers/customers/awaitall.h"
#include "customers/wire.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

QString w(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Uses two windows: `day` selects the appointments shown, while `today` selects the range searched
// for busy days. Moving to another day therefore leaves the busy days' range unchanged.
QCoro::Task<AgendaDayData> AgendaBackend::loadDay(QString tenantId, QString branchId, QDate day,
                                                  QDate today)
{
    const DayBounds shown = dayBounds(day);
    const DayBounds window = busyDayWindow(today);

    Backend::Query resources(w(Wire::recursos));
    resources.select(u"id, nombre, tipo"_s)
        .eq(w(Wire::sucursal_id), branchId)
        .eq(w(Wire::activo), true)
        .order(w(Wire::nombre));
    Backend::Query appointments(w(Wire::citas));
    // The embedded service and customer names are what the card and sheet texts read; dropping
    // them here would blank those texts.
    appointments
        .select(u"id, recurso_id, servicio_id, fecha_inicio, fecha_fin, estado, notas, "
                u"servicios(nombre, precio, categoria), clientes(id, nombre, telefono, puntos)"_s)
        .eq(w(Wire::sucursal_id), branchId)
        .gte(w(Wire::fecha_inicio), shown.start)
        .lt(w(Wire::fecha_inicio), shown.end)
        .order(w(Wire::fecha_inicio));
    Backend::Query services(w(Wire::servicios));
    services.select(u"id, nombre, duracion_minutos, precio"_s)
        .eq(w(Wire::tenant_id), tenantId)
        .eq(w(Wire::activo), true)
        .order(w(Wire::nombre));
    // Read for the whole business, not the branch; describeDaySchedule later picks the rows of one
    // resource by its id.
    Backend::Query schedules(w(Wire::disponibilidad_recurso));
    schedules.select(u"recurso_id, dia_semana, hora_inicio, hora_fin"_s)
        .eq(w(Wire::tenant_id), tenantId);
    // Only the start times are needed, since the rows are reduced to dates. The three states are
    // the same ones isActiveAppointment accepts, and the two lists have to change together.
    Backend::Query busy(w(Wire::citas));
    busy.select(w(Wire::fecha_inicio))
        .eq(w(Wire::sucursal_id), branchId)
        .in(w(Wire::estado),
            QStringList{w(Wire::pendiente), w(Wire::confirmada), w(Wire::en_curso)})
        .gte(w(Wire::fecha_inicio), window.start)
        .lt(w(Wire::fecha_inicio), window.end)
        .order(w(Wire::fecha_inicio));

    // The answers are told apart by position alone, so the order here must match the indexes read
    // from `rows` below.
    std::array<QCoro::Task<Core::Json>, 5> reads = {
        m_backend.run(std::move(resources)), m_backend.run(std::move(appointments)),
        m_backend.run(std::move(services)), m_backend.run(std::move(schedules)),
        m_backend.run(std::move(busy))};
    auto all = awaitAll(std::move(reads));
    const std::array<Core::Json, 5> rows = co_await all;
    AgendaDayData data;
    data.resources = rows[0];
    data.appointments = rows[1];
    data.services = rows[2];
    data.schedules = rows[3];
    data.busyDays = busyDays(rows[4], today);
    co_return data;
}

QCoro::Task<Core::Json> AgendaBackend::freeSlots(QString serviceId, QDate day)
{
    auto calling =
        m_backend.rpc(u"disponibilidad"_s, {{Wire::p_servicio_id, Core::toStd(serviceId)},
                                            {Wire::p_fecha, Core::toStd(Core::calendarDate(day))}});
    Core::Json answer = co_await calling;
    // An answer that is not an array becomes an empty one, so callers can loop over the result
    // without a test.
    co_return answer.is_array() ? answer : Core::Json::array();
}

QCoro::Task<std::optional<QString>> AgendaBackend::insertAppointment(Core::Json row)
{
    Backend::Query query(w(Wire::citas));
    // single() asks for one row instead of a list, so the id can be read straight from the answer.
    query.insert(std::move(row)).select(w(Wire::id)).single();
    auto inserting = m_backend.run(std::move(query));
    const Core::Json answer = co_await inserting;
    co_return Core::maybeText(answer, Wire::id);
}

QCoro::Task<> AgendaBackend::moveAppointment(QString appointmentId, Core::Json slotFields)
{
    Backend::Query query(w(Wire::citas));
    // The fields are sent as given, without a check, so keeping other columns out is up to the
    // caller.
    query.update(std::move(slotFields)).eq(w(Wire::id), appointmentId);
    auto moving = m_backend.run(std::move(query));
    co_await moving;
}

// Writes the state as it comes, checking neither that it is a known one nor what the appointment's
// current state is.
QCoro::Task<> AgendaBackend::setAppointmentStatus(QString appointmentId, QString state)
{
    Backend::Query query(w(Wire::citas));
    query.update({{Wire::estado, Core::toStd(state)}}).eq(w(Wire::id), appointmentId);
    auto writing = m_backend.run(std::move(query));
    co_await writing;
}

QCoro::Task<Core::Json> AgendaBackend::addResource(QString tenantId, QString branchId, QString name,
                                                   QString type)
{
    Backend::Query query(w(Wire::recursos));
    query
        .insert({{Wire::tenant_id, Core::toStd(tenantId)},
                 {Wire::sucursal_id, Core::toStd(branchId)},
                 {Wire::nombre, Core::toStd(name)},
                 {Wire::tipo, Core::toStd(type)}})
        .select(u"id, nombre, tipo"_s)
        .single();
    auto adding = m_backend.run(std::move(query));
    co_return co_await adding;
}

QCoro::Task<> AgendaBackend::renameResource(QString resourceId, QString name)
{
    Backend::Query query(w(Wire::recursos));
    query.update({{Wire::nombre, Core::toStd(name)}}).eq(w(Wire::id), resourceId);
    auto renaming = m_backend.run(std::move(query));
    co_await renaming;
}

// Only switches the row to inactive. It stays stored, so appointments can still refer to it, while
// loadDay's filter on `activo` leaves it out of the book.
QCoro::Task<> AgendaBackend::removeResource(QString resourceId)
{
    Backend::Query query(w(Wire::recursos));
    query.update({{Wire::activo, false}}).eq(w(Wire::id), resourceId);
    auto removing = m_backend.run(std::move(query));
    co_await removing;
}

QCoro::Task<Core::Json> AgendaBackend::loadResourceSchedule(QString resourceId)
{
    Backend::Query query(w(Wire::disponibilidad_recurso));
    // Reads whole rows because they can serve as the `storedRows` of saveResourceSchedule, which
    // may have to insert them again.
    query.select(u"*"_s).eq(w(Wire::recurso_id), resourceId);
    auto reading = m_backend.run(std::move(query));
    co_return co_await reading;
}

QCoro::Task<> AgendaBackend::saveResourceSchedule(QString tenantId, QString resourceId,
                                                  WeeklySchedule schedule, Core::Json storedRows)
{
    Backend::Query clearing(w(Wire::disponibilidad_recurso));
    clearing.remove().eq(w(Wire::recurso_id), resourceId);
    auto deleting = m_backend.run(std::move(clearing));
    // A failed delete throws from here, before any insert, so there is nothing to write back in
    // that case.
    co_await deleting;
    // An empty schedule is saved by the delete alone.
    if (schedule.days.isEmpty())
        co_return;

    // co_await is not allowed inside a catch block, so the failure is kept and the write-back runs
    // after the handler.
    std::exception_ptr failure;
    try {
        Backend::Query adding(w(Wire::disponibilidad_recurso));
        adding.insert(scheduleRows(tenantId, resourceId, schedule));
        auto inserting = m_backend.run(std::move(adding));
        co_await inserting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const Core::Json back = rowsToWriteBack(storedRows);
    // A resource without earlier rows has nothing to restore, and only the failure is passed on.
    if (!back.empty()) {
        try {
            Backend::Query restoring(w(Wire::disponibilidad_recurso));
            restoring.insert(back);
            auto putting = m_backend.run(std::move(restoring));
            co_await putting;
        } catch (...) {
            // The insert's failure is the one shown; the hours may then be missing.
        }
    }
    // Thrown even when the old rows were restored, because the new hours were not saved.
    std::rethrow_exception(failure);
}

QCoro::Task<double> AgendaBackend::paidDeposits(QString appointmentId)
{
    Backend::Query query(u"venta_detalle"_s);
    // The inner join makes the filter on the sale's state drop the detail line itself; with a
    // plain embed the line would stay, only without its sale, and its amount would still be added.
    query.select(u"importe, ventas!inner(estado)"_s)
        .eq(u"cita_anticipo_id"_s, appointmentId)
        .neq(u"ventas.estado"_s, w(Wire::cancelada));
    try {
        auto reading = m_backend.run(std::move(query));
        const Core::Json rows = co_await reading;
        // Qualified because this method has the same name and hides the free function that adds up
        // the rows.
        co_return Customers::paidDeposits(rows);
    } catch (const std::exception &) {
        // The caller cannot tell a failed read from an appointment without deposits; both give 0.
        co_return 0.0;
    }
}

QCoro::Task<Core::Json> AgendaBackend::coveringMemberships(QString customerId, QString serviceId,
                                                           double sessions, QDate today)
{
    const QString day = Core::calendarDate(today);
    Backend::Query query(u"cliente_membresias"_s);
    query.select(u"id, sesiones_restantes, fecha_fin, membresias(nombre, servicios_cubiertos)"_s)
        .eq(w(Wire::cliente_id), customerId)
        .eq(w(Wire::estado), w(Wire::activa))
        .anyOf({Backend::Condition::isNull(w(Wire::fecha_fin)),
                Backend::Condition::gte(w(Wire::fecha_fin), day)});
    auto reading = m_backend.run(std::move(query));
    const Core::Json rows = co_await reading;
    Core::Json covering = Core::Json::array();
    if (rows.is_array())
        for (const Core::Json &row : rows)
            if (membershipCovers(row, serviceId, sessions))
                covering.push_back(row);
    co_return covering;
}

std::unique_ptr<Backend::RealtimeChannel>
AgendaBackend::appointmentChanges(QString tenantId, std::function<void()> changed)
{
    std::unique_ptr<Backend::RealtimeChannel> channel =
        m_backend.realtime().channel(u"citas:"_s + tenantId);
    // The change's content is dropped, so `changed` learns only that something happened and has to
    // read the appointments again to see it.
    channel->onPostgresChanges(
        w(Wire::citas),
        [changed = std::move(changed)](const Backend::RealtimeChange &) { changed(); },
        Backend::RowFilter{w(Wire::tenant_id), tenantId});
    return channel;
}

} // namespace Customers
