#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "sale/cart/cartline.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Customers {

// What the appointment dialog gives back: the service, the tapped free slot (`inicio`, `fin`,
// `recurso_id`, `recurso_nombre`), the customer, the notes and whether to take a deposit.
struct AppointmentChoice
{
    QString serviceId;
    Core::Json slot;
    std::optional<Core::Json> customer;
    std::optional<QString> notes; // trimmed; none when blank
    bool deposit = false;
};

// The module `agenda` is on and `anticipo_citas` is not the boolean false.
bool appointmentDepositsEnabled(const Core::BusinessSession &session);
// "Corte · 30 min · $120.00"
QString serviceEntryText(const Core::Json &service);
// "09:30 · Silla 1" in local time.
QString slotChipText(const Core::Json &slot);
// The three fields a booking or a move writes: `recurso_id`, `fecha_inicio`, `fecha_fin`.
Core::Json slotFields(const Core::Json &slot);
// The row inserted for a new appointment (the slot fields, business, branch, service, customer,
// notes).
Core::Json newAppointmentRow(const Core::BusinessSession &session, const AppointmentChoice &choice);
// Notes trimmed, none when nothing is left.
std::optional<QString> appointmentNotes(const QString &typed);

// "Cita apartada · Corte 3 jun 09:30" for the deposit line of a new appointment.
QString depositLineDescription(const QString &serviceName, const Core::Json &slot);
// The deposit line the register asks the amount of: price 0, editable, flagged.
Sale::CartLine depositLine(const QString &appointmentId, const QString &description);
// The line "Cobrar" puts in the cart: the service at its price, the deposit already paid, and
// the covering membership when one was chosen.
Sale::CartLine appointmentLine(const Core::Json &appointment, double depositPaid,
                               std::optional<QString> membershipId);
// The sum of the `importe` of the deposit rows read.
double paidDeposits(const Core::Json &rows);
// The deposit's unit price from the typed amount: a finite amount above 0, to the cent; nothing
// for anything else (the line is then dropped).
std::optional<double> depositAmount(const QString &typed);

// The membership covers the service (its list is empty or names it) with the sessions needed
// (no limit, or at least as many left as needed).
bool membershipCovers(const Core::Json &membership, const QString &serviceId, double sessions);
// "Dos cortes · quedan 2 · vence 2030-08-01"
QString membershipEntryText(const Core::Json &membership);

} // namespace Customers
