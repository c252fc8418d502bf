#pragma once

#include "core/json/row.h"

#include <QDate>
#include <QString>

// What the public booking page writes about the business's services, the free times and the
// booked appointment, and which days it lets a customer choose.
namespace Customers {

// `nombre` · `duracion_minutos` min · `precio` as money.
QString portalServiceText(const Core::Json &service);
// The start in the device's local time ("HH:mm") · `recurso_nombre`.
QString portalSlotText(const Core::Json &slot);
// The chosen day as "EEEE d MMM" ("martes 3 mar").
QString portalDayText(QDate day);
// No day before today can be chosen: the back arrow works only while the day is after today.
bool portalCanStepBack(QDate day, QDate today);
// "¡Listo! Tu cita de <service> quedó apartada para el <inicio in local time>."
QString portalConfirmationText(const QString &serviceName, const Core::Json &booked);

} // namespace Customers
