#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace Core {

// Spanish names as es_MX writes them, in lower case, from our own table ("enero", "ene"; "lunes",
// "lun"). `month` is 1..12, `dayOfWeek` is 1 (Monday)..7 (Sunday), as QDate counts them; out of
// range gives "".
QString monthName(int month, bool abbreviated = false);
QString weekdayName(int dayOfWeek, bool abbreviated = false);

// Formats `when` in its own time zone (pass toLocalTime() for screen texts) with a date pattern:
//   d dd   day of month          M MM  month number       MMM abbreviated month   MMMM full month
//   y yyyy year (yy: two digits) H HH  hour 0-23          h hh  hour 1-12         a   "a.m." /
//   "p.m." mm     minutes               ss    seconds            EEE abbreviated weekday EEEE full
//   weekday
// Text inside single quotes is copied as it is ('' is a quote); other characters are copied too.
// An invalid date-time gives "".
QString formatDate(const QDateTime &when, QStringView pattern);
QString formatDate(const QDate &day, QStringView pattern);

// The instant as ISO 8601 UTC text for the backend: "2024-05-01T18:30:00.000Z". Invalid gives "".
QString isoUtc(const QDateTime &when);

// A calendar date for function parameters: "2024-05-01". Invalid gives "".
QString calendarDate(const QDate &day);

} // namespace Core
