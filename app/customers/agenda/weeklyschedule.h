#pragma once

#include "core/json/row.h"

#include <QList>
#include <QString>
#include <QTime>

namespace Customers {

// A resource's weekly hours as the editor holds them: the open weekdays (0 = Sunday), in the
// order they were read and then chosen, and one opening and one closing time for all of them.
struct WeeklySchedule
{
    QList<int> days;
    QTime opens = QTime(9, 0);
    QTime closes = QTime(18, 0);

    void setDay(int weekday, bool open);
    // The closing time comes after the opening time.
    bool timesValid() const;
};

// The editor's start from the stored rows: their weekdays; the first row's hours ("HH:MM…"),
// 09:00 and 18:00 without rows or when a text is not a time.
WeeklySchedule scheduleFromRows(const Core::Json &rows);
// "09:00"
QString scheduleTimeText(QTime time);
// One row per open weekday for the bulk insert.
Core::Json scheduleRows(const QString &tenantId, const QString &resourceId,
                        const WeeklySchedule &schedule);
// The stored rows as they can be written back (their weekday and hours, without ids).
Core::Json rowsToWriteBack(const Core::Json &storedRows);

} // namespace Customers
