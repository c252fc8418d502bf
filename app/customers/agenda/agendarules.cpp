/*
 * Turns backend rows and calendar days into what the appointment book shows: query bounds, busy
 * days, card and sheet texts, schedule captions and questions. Stored times are moved to local
 * time before a date or an hour is taken from them, and bounds go the other way, from local
 * midnight to UTC text. The functions keep no state, so results depend only on the arguments, the
 * local time zone and the text formatting.
 */
#include "customers/agenda/agendarules.h"

#include "core/format/dates.h"
#include "customers/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// Shared by busyDayWindow and busyDays, which must agree on the range. The last day is excluded,
// so it covers the 90 days after today.
constexpr int kBusyDaysAhead = 91;
constexpr QChar kEnDash = QChar(0x2013);

// startOfDay gives the day's first valid moment, which matters where a clock change skips
// midnight.
QDateTime localMidnight(QDate day)
{
    return day.startOfDay(Qt::LocalTime);
}

QDateTime localTime(const Core::Json &row, const char *key)
{
    return Core::parseTimestamp(Core::text(row, key)).toLocalTime();
}

QString embeddedName(const Core::Json &row, const char *embed)
{
    // The embed is null or absent when nothing is linked; the empty name lets the caller choose a
    // substitute.
    const auto it = row.find(embed);
    if (it == row.end() || !it->is_object())
        return {};
    return Core::text(*it, Wire::nombre);
}

} // namespace

// The end is the next day's midnight, not 24 hours later, so days with a clock change are covered
// exactly. At six hours behind UTC, 10 March runs from 06:00 UTC on the 10th to 06:00 UTC on the
// 11th.
DayBounds dayBounds(QDate day)
{
    return {Core::isoUtc(localMidnight(day)), Core::isoUtc(localMidnight(day.addDays(1)))};
}

DayBounds busyDayWindow(QDate today)
{
    return {Core::isoUtc(localMidnight(today.addDays(1))),
            Core::isoUtc(localMidnight(today.addDays(kBusyDaysAhead)))};
}

QList<QDate> busyDays(const Core::Json &rows, QDate today)
{
    QList<QDate> days;
    if (!rows.is_array())
        return days;
    for (const Core::Json &row : rows) {
        const QDate day = localTime(row, Wire::fecha_inicio).date();
        // With today on 1 March, days from 2 March to 30 May are kept; 31 May is day 91 and falls
        // out. Rows without a readable start are skipped.
        if (day.isValid() && day > today && day < today.addDays(kBusyDaysAhead))
            days.push_back(day);
    }
    // std::unique drops only neighbouring duplicates, so the days are sorted first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

bool isActiveAppointment(const Core::Json &row)
{
    const QString state = Core::text(row, Wire::estado);
    return state == QLatin1StringView(Wire::pendiente) ||
           state == QLatin1StringView(Wire::confirmada) ||
           state == QLatin1StringView(Wire::en_curso);
}

CardTone cardTone(const QString &state)
{
    if (state == QLatin1StringView(Wire::completada))
        return CardTone::Done;
    if (state == QLatin1StringView(Wire::cancelada) || state == QLatin1StringView(Wire::no_show))
        return CardTone::Closed;
    // Any other state, including one not known here, is shown as booked.
    return CardTone::Booked;
}

QString appointmentCardTitle(const Core::Json &row)
{
    return Core::timeText(localTime(row, Wire::fecha_inicio)) + kEnDash +
           Core::timeText(localTime(row, Wire::fecha_fin)) + u' ' +
           embeddedName(row, Wire::servicios);
}

QString appointmentCardSubtitle(const Core::Json &row)
{
    const QString customer = embeddedName(row, Wire::clientes);
    return (customer.isEmpty() ? u"Sin cliente"_s : customer) + u" · "_s +
           Core::text(row, Wire::estado);
}

QString appointmentSheetText(const Core::Json &row)
{
    const auto it = row.find(Wire::clientes);
    const bool hasCustomer = it != row.end() && it->is_object();
    const QString name = hasCustomer ? Core::text(*it, Wire::nombre) : QString();
    const QString phone = hasCustomer ? Core::text(*it, Wire::telefono) : QString();
    return (name.isEmpty() ? u"Sin cliente"_s : name) + u" · "_s + phone + u'\n' +
           Core::text(row, Wire::notas);
}

// Every state except `no_show` is worded as a cancellation, so it suits only those two changes.
QString statusQuestion(const QString &state)
{
    return u"¿Marcar la cita como "_s +
           (state == QLatin1StringView(Wire::no_show) ? u"no asistió"_s : u"cancelada"_s) + u'?';
}

bool rowMatchesResource(const Core::Json &row, const Core::Json &resource)
{
    return Core::text(row, Wire::recurso_id) == Core::text(resource, Wire::id);
}

QString describeDaySchedule(QDate day, const Core::Json &resource, const Core::Json &schedules)
{
    // Qt counts Monday as 1 to Sunday as 7, while the stored `dia_semana` is compared with Sunday
    // as 0: 7 % 7 = 0, and Saturday stays 6.
    const int weekday = day.dayOfWeek() % 7;
    const QString resourceId = Core::text(resource, Wire::id);
    bool hasOtherDays = false;
    if (schedules.is_array()) {
        for (const Core::Json &row : schedules) {
            if (Core::text(row, Wire::recurso_id) != resourceId)
                continue;
            // The first row for the weekday wins. Five characters keep hours and minutes, so
            // "09:00:00" shows as "09:00".
            if (int(Core::number(row, Wire::dia_semana)) == weekday)
                return Core::text(row, Wire::hora_inicio).left(5) + kEnDash +
                       Core::text(row, Wire::hora_fin).left(5);
            // Tells a resource that is closed on this day from one that has no hours at all.
            hasOtherDays = true;
        }
    }
    return hasOtherDays ? u"Cerrado este día"_s : u"Sin horario"_s;
}

QString removeResourceQuestion(const Core::Json &resource, const Core::Json &appointments)
{
    int pending = 0;
    if (appointments.is_array()) {
        for (const Core::Json &row : appointments) {
            const QString state = Core::text(row, Wire::estado);
            // Appointments under way are not counted: one `pendiente`, one `confirmada` and one
            // `en_curso` of this resource give 2.
            if (rowMatchesResource(row, resource) && (state == QLatin1StringView(Wire::pendiente) ||
                                                      state == QLatin1StringView(Wire::confirmada)))
                ++pending;
        }
    }
    QString question = u"¿Quitar "_s + Core::text(resource, Wire::nombre) + u" de la agenda?"_s;
    if (pending > 0)
        question += u" Hoy tiene "_s + QString::number(pending) +
                    u" cita(s) pendiente(s): reprográmalas antes."_s;
    return question;
}

QString agendaDayTitle(QDate day)
{
    return Core::formatDate(day, u"EEEE d MMMM y");
}

QString busyDayChipText(QDate day)
{
    return Core::formatDate(day, u"EEE d MMM");
}

} // namespace Customers
