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

// The program's date texts, one pattern each, so every screen, receipt and list writes a date the
// same way. `when` is written in its own time zone (pass toLocalTime() for a screen text); invalid
// gives "".
QString dateText(const QDate &day);               // "02/03/2026"
QString dateText(const QDateTime &when);          // the day of `when`: "02/03/2026"
QString dateTimeText(const QDateTime &when);      // "02/03/2026 14:05"
QString shortDateTimeText(const QDateTime &when); // "02/03/26 14:05"
QString timeText(const QDateTime &when);          // "14:05"

// The instant as ISO 8601 UTC text for the backend: "2024-05-01T18:30:00.000Z". Invalid gives "".
QString isoUtc(const QDateTime &when);

// A calendar date for function parameters: "2024-05-01". Invalid gives "".
QString calendarDate(const QDate &day);
// The calendar date a date column holds ("2024-05-01"), or the one a timestamp starts with; invalid
// for anything else.
QDate parseCalendarDate(QStringView text);
// A timestamp as the backend writes it (ISO 8601 with its zone, with or without milliseconds);
// invalid for anything else.
QDateTime parseTimestamp(const QString &text);
// The local date and time without a zone, with milliseconds: "2024-05-01T12:30:00.000".
QString localTimestamp(const QDateTime &when);
// A moment for a file name, in the zone of `when`: "20240501-183000-123".
QString fileStamp(const QDateTime &when);

} // namespace Core
