#pragma once

#include "core/json/row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Customers {

// The filter bounds of a range of local calendar days, as UTC ISO texts of local midnights.
struct DayBounds
{
    QString start;
    QString end; // exclusive
};

// The shown day: from its local midnight to the next calendar day's local midnight (23 or 25
// hours long on a day the clocks change).
DayBounds dayBounds(QDate day);
// The days after today that the busy-day chips look at: today + 1 to today + 91, exclusive.
DayBounds busyDayWindow(QDate today);
// The distinct local dates of the rows' `fecha_inicio` that lie in the busy-day window, ascending.
QList<QDate> busyDays(const Core::Json &rows, QDate today);

// pendiente, confirmada and en_curso offer actions; every other state does not.
bool isActiveAppointment(const Core::Json &row);
// The colour family of a card: booked (also any state not known), done, or closed.
enum class CardTone { Booked, Done, Closed };
CardTone cardTone(const QString &state);
// "09:00–09:30 Corte" in local time.
QString appointmentCardTitle(const Core::Json &row);
// "Lupita · pendiente" ("Sin cliente" without a customer).
QString appointmentCardSubtitle(const Core::Json &row);
// The sheet's information line: customer, phone, then the notes on a line of their own.
QString appointmentSheetText(const Core::Json &row);
// The question before marking the appointment `no_show` or `cancelada`.
QString statusQuestion(const QString &state);

bool rowMatchesResource(const Core::Json &row, const Core::Json &resource);
// The resource's hours on the weekday of `day` from the first matching row ("09:00–18:00"),
// "Cerrado este día" when it has hours on other days only, "Sin horario" when it has none.
QString describeDaySchedule(QDate day, const Core::Json &resource, const Core::Json &schedules);
// The question before taking a resource off the book, with the warning about the loaded day's
// pending and confirmed appointments of it.
QString removeResourceQuestion(const Core::Json &resource, const Core::Json &appointments);

// "lunes 3 junio 2030" and the busy-day chip's "lun 3 jun".
QString agendaDayTitle(QDate day);
QString busyDayChipText(QDate day);

} // namespace Customers
