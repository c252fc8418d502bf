/*
 * Turns service, slot and booking rows into the Spanish texts of the booking page, keeping no
 * state between calls. Every text with a clock time goes through localStart, so a slot and its
 * confirmation show the same hour for the same `inicio`.
 */
#include "customers/booking/portalrules.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "customers/wire.h"

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// Conversion comes before formatting because it can move the day too: at UTC-6, 01:30 UTC is 19:30
// of the previous day.
QDateTime localStart(const Core::Json &record)
{
    return Core::parseTimestamp(Core::text(record, Wire::inicio)).toLocalTime();
}

} // namespace

QString portalServiceText(const Core::Json &service)
{
    return Core::text(service, Wire::nombre) + u" · "_s +
           Core::text(service, Wire::duracion_minutos) + u" min · "_s +
           Core::formatMoney(Core::number(service, Wire::precio));
}

QString portalSlotText(const Core::Json &slot)
{
    return Core::formatDate(localStart(slot), u"HH:mm") + u" · "_s +
           Core::text(slot, Wire::recurso_nombre);
}

QString portalDayText(QDate day)
{
    return Core::formatDate(day, u"EEEE d MMM");
}

bool portalCanStepBack(QDate day, QDate today)
{
    return day > today;
}

QString portalConfirmationText(const QString &serviceName, const Core::Json &booked)
{
    return u"¡Listo! Tu cita de "_s + serviceName + u" quedó apartada para el "_s +
           Core::formatDate(localStart(booked), u"EEEE d 'de' MMMM 'a las' HH:mm") + u"."_s;
}

} // namespace Customers
