/*
 * Converts between stored schedule rows and the editor's single pair of hours for all open days.
 * scheduleFromRows starts an edit, setDay changes the weekdays, and scheduleRows expands the
 * result to one row per day. rowsToWriteBack is a separate path that keeps each stored row's own
 * hours.
 */
#include "customers/agenda/weeklyschedule.h"

#include "customers/wire.h"

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

QTime storedTime(const QString &text, QTime fallback)
{
    bool hourOk = false;
    bool minuteOk = false;
    // Reads fixed positions: "09:30:00" gives 9 and 30, while "9:30" fails because "9:" is no
    // number. "24:00" parses but is no valid QTime, so it also gives the fallback.
    const int hour = text.mid(0, 2).toInt(&hourOk);
    const int minute = text.mid(3, 2).toInt(&minuteOk);
    const QTime time(hour, minute);
    return hourOk && minuteOk && time.isValid() ? time : fallback;
}

} // namespace

void WeeklySchedule::setDay(int weekday, bool open)
{
    if (open && !days.contains(weekday))
        days.push_back(weekday);
    else if (!open)
        days.removeAll(weekday);
}

bool WeeklySchedule::timesValid() const
{
    // Zero-padded 24-hour texts sort like times. Equal times fail, and so does closing at 00:00.
    return scheduleTimeText(opens) < scheduleTimeText(closes);
}

WeeklySchedule scheduleFromRows(const Core::Json &rows)
{
    WeeklySchedule schedule;
    if (!rows.is_array() || rows.empty())
        return schedule;
    for (const Core::Json &row : rows) {
        const int day = int(Core::number(row, Wire::dia_semana));
        // Several rows for one weekday give one entry, so scheduleRows later writes that day once.
        if (!schedule.days.contains(day))
            schedule.days.push_back(day);
    }
    schedule.opens = storedTime(Core::text(rows.front(), Wire::hora_inicio), schedule.opens);
    schedule.closes = storedTime(Core::text(rows.front(), Wire::hora_fin), schedule.closes);
    return schedule;
}

QString scheduleTimeText(QTime time)
{
    return time.toString(u"HH:mm"_s);
}

Core::Json scheduleRows(const QString &tenantId, const QString &resourceId,
                        const WeeklySchedule &schedule)
{
    Core::Json rows = Core::Json::array();
    for (const int day : schedule.days)
        rows.push_back({{Wire::tenant_id, Core::toStd(tenantId)},
                        {Wire::recurso_id, Core::toStd(resourceId)},
                        {Wire::dia_semana, day},
                        {Wire::hora_inicio, Core::toStd(scheduleTimeText(schedule.opens))},
                        {Wire::hora_fin, Core::toStd(scheduleTimeText(schedule.closes))}});
    return rows;
}

Core::Json rowsToWriteBack(const Core::Json &storedRows)
{
    Core::Json rows = Core::Json::array();
    if (!storedRows.is_array())
        return rows;
    for (const Core::Json &row : storedRows) {
        Core::Json copy = Core::Json::object();
        // Only these keys are copied; a key the row lacks stays out rather than becoming null.
        for (const char *key : {Wire::tenant_id, Wire::recurso_id, Wire::dia_semana,
                                Wire::hora_inicio, Wire::hora_fin})
            if (row.contains(key))
                copy[key] = row[key];
        rows.push_back(std::move(copy));
    }
    return rows;
}

} // namespace Customers
