/*
 * Turns backend rows and dialog choices into booking rows, cart lines and display texts, keeping
 * no state between calls. A chosen slot passes through slotFields into newAppointmentRow, while
 * depositLineDescription and depositLine prepare the unpriced cart line whose typed amount
 * depositAmount later checks. For charging an appointment, paidDeposits sums what was paid and
 * appointmentLine carries such a sum beside the service price. Slot and appointment times are
 * shown through localTime but written back as the text they came in.
 */
#include "customers/agenda/bookingrules.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "customers/wire.h"

#include <QDateTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

QDateTime localTime(const Core::Json &row, const char *key)
{
    return Core::parseTimestamp(Core::text(row, key)).toLocalTime();
}

// The pointer leads into `row`, so it may be used only while that row lives unchanged. A missing
// key and a value that is not an object, such as JSON null, both give nullptr.
const Core::Json *embedded(const Core::Json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_object() ? &*it : nullptr;
}

Core::Json nullableText(const std::optional<QString> &value)
{
    return value ? Core::Json(Core::toStd(*value)) : Core::Json(nullptr);
}

} // namespace

bool appointmentDepositsEnabled(const Core::BusinessSession &session)
{
    if (!Core::isModuleOn(session, Wire::agenda))
        return false;
    const Core::Json config = Core::businessConfiguration(session);
    // With the module on, only an explicit false turns deposits off: a missing key, null or the
    // text "false" leaves them on.
    const auto it = config.is_object() ? config.find(Wire::anticipo_citas) : config.end();
    return !(config.is_object() && it != config.end() && it->is_boolean() && !it->get<bool>());
}

QString serviceEntryText(const Core::Json &service)
{
    return Core::text(service, Wire::nombre) + u" · "_s +
           QString::number(qint64(Core::number(service, Wire::duracion_minutos))) + u" min · "_s +
           Core::formatMoney(Core::number(service, Wire::precio));
}

QString slotChipText(const Core::Json &slot)
{
    return Core::timeText(localTime(slot, Wire::inicio)) + u" · "_s +
           Core::text(slot, Wire::recurso_nombre);
}

Core::Json slotFields(const Core::Json &slot)
{
    // The slot's `inicio` and `fin` get the booking's column names; their texts skip localTime, so
    // no time zone conversion touches what is written.
    return {{Wire::recurso_id, Core::toStd(Core::text(slot, Wire::recurso_id))},
            {Wire::fecha_inicio, Core::toStd(Core::text(slot, Wire::inicio))},
            {Wire::fecha_fin, Core::toStd(Core::text(slot, Wire::fin))}};
}

Core::Json newAppointmentRow(const Core::BusinessSession &session, const AppointmentChoice &choice)
{
    Core::Json row = slotFields(choice.slot);
    row[Wire::tenant_id] = Core::toStd(Core::tenantId(session));
    row[Wire::sucursal_id] = Core::toStd(session.branchId());
    row[Wire::servicio_id] = Core::toStd(choice.serviceId);
    // Without a customer the key is still written, as JSON null; the notes do the same through
    // nullableText.
    row[Wire::cliente_id] = choice.customer
                                ? Core::Json(Core::toStd(Core::text(*choice.customer, Wire::id)))
                                : Core::Json(nullptr);
    row[Wire::notas] = nullableText(choice.notes);
    return row;
}

std::optional<QString> appointmentNotes(const QString &typed)
{
    const QString notes = typed.trimmed();
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

QString depositLineDescription(const QString &serviceName, const Core::Json &slot)
{
    const QDateTime start = localTime(slot, Wire::inicio);
    return u"Cita apartada · "_s + serviceName + u' ' + Core::formatDate(start, u"d MMM") + u' ' +
           Core::timeText(start);
}

Sale::CartLine depositLine(const QString &appointmentId, const QString &description)
{
    Sale::CartLine line;
    line.kind = Sale::LineKind::Concept;
    line.itemId = appointmentId;
    line.description = description;
    // The price stays 0 until chargeAppointmentDeposit has an answer. It finds this line first by
    // `depositLine`, then again by its Concept kind and `depositAppointmentId`, so all three must
    // be set here.
    line.unitPrice = 0;
    line.listPrice = 0;
    line.priceEditable = true;
    line.depositAppointmentId = appointmentId;
    line.depositLine = true;
    return line;
}

Sale::CartLine appointmentLine(const Core::Json &appointment, double depositPaid,
                               std::optional<QString> membershipId)
{
    const Core::Json *service = embedded(appointment, Wire::servicios);
    const double price = service ? Core::number(*service, Wire::precio) : 0;
    Sale::CartLine line;
    line.kind = Sale::LineKind::Appointment;
    line.itemId = Core::text(appointment, Wire::id);
    line.description = (service ? Core::text(*service, Wire::nombre) : QString()) + u' ' +
                       Core::timeText(localTime(appointment, Wire::fecha_inicio));
    // The deposit is not subtracted here: a service of 120 with 50 paid gives unitPrice 120 and
    // depositPaid 50.
    line.unitPrice = price;
    line.listPrice = price;
    line.depositPaid = depositPaid;
    line.customerMembershipId = std::move(membershipId);
    line.promotionKey = Core::text(appointment, Wire::servicio_id);
    if (service)
        line.category = Core::maybeText(*service, Wire::categoria);
    return line;
}

double paidDeposits(const Core::Json &rows)
{
    double sum = 0;
    if (rows.is_array()) {
        for (const Core::Json &row : rows) {
            const auto it = row.find(Wire::importe);
            if (it != row.end())
                sum += Core::toDouble(*it);
        }
    }
    // Rounding once after the sum removes binary remainders: 0.1 + 0.2 adds up to
    // 0.30000000000000004 and comes back as 0.3.
    return Core::roundToCents(sum);
}

std::optional<double> depositAmount(const QString &typed)
{
    const std::optional<double> amount = Core::parseAmount(typed);
    if (!amount || !std::isfinite(*amount) || *amount <= 0)
        return std::nullopt;
    // The amount is checked again after rounding, since 0.004 is above 0 but rounds to 0 and must
    // count as no amount.
    const double cents = Core::roundToCents(*amount);
    if (!std::isfinite(cents) || cents <= 0)
        return std::nullopt;
    return cents;
}

bool membershipCovers(const Core::Json &membership, const QString &serviceId, double sessions)
{
    if (const Core::Json *plan = embedded(membership, Wire::membresias)) {
        const auto list = plan->find(Wire::servicios_cubiertos);
        // A missing plan, a missing list and an empty list all mean no restriction. Ids are
        // compared as JSON strings, so an entry stored as a number does not match.
        if (list != plan->end() && list->is_array() && !list->empty()) {
            const std::string wanted = Core::toStd(serviceId);
            if (std::find(list->begin(), list->end(), Core::Json(wanted)) == list->end())
                return false;
        }
    }
    const std::optional<double> left = Core::maybeNumber(membership, Wire::sesiones_restantes);
    // With 2 sessions left, a need of 2 passes and a need of 3 fails.
    return !left || *left >= sessions;
}

QString membershipEntryText(const Core::Json &membership)
{
    const Core::Json *plan = embedded(membership, Wire::membresias);
    QString entry = plan ? Core::text(*plan, Wire::nombre) : QString();
    if (const auto left = Core::maybeNumber(membership, Wire::sesiones_restantes))
        entry += u" · quedan "_s + QString::number(qint64(*left));
    const QString ends = Core::text(membership, Wire::fecha_fin);
    if (!ends.isEmpty())
        entry += u" · vence "_s + ends;
    return entry;
}

} // namespace Customers
