/*
 * Writes dates and times as Spanish screen texts and as fixed machine-readable texts, and reads
 * dates and timestamps back. The screen texts go through formatDate() to format(), which cuts a
 * pattern into runs of one letter and lets field() write each run. The fixed texts use Qt's own
 * conversion, since they hold digits and no names. Nothing here keeps state beyond the constant
 * name tables, and the functions that write a date give an empty string for an invalid one.
 */
#include "core/format/dates.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace Core {

namespace {

// Qt's locale data abbreviates differently ("ene.", "sept."), so the program keeps its own names.
constexpr const char16_t *kMonths[12] = {u"enero",      u"febrero", u"marzo",     u"abril",
                                         u"mayo",       u"junio",   u"julio",     u"agosto",
                                         u"septiembre", u"octubre", u"noviembre", u"diciembre"};
constexpr const char16_t *kMonthsShort[12] = {u"ene", u"feb", u"mar", u"abr", u"may", u"jun",
                                              u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};
// Monday comes first because QDate::dayOfWeek() counts it as 1; the lookup subtracts one from that
// number, so the order must stay.
constexpr const char16_t *kWeekdays[7] = {u"lunes",   u"martes", u"miércoles", u"jueves",
                                          u"viernes", u"sábado", u"domingo"};
constexpr const char16_t *kWeekdaysShort[7] = {u"lun", u"mar", u"mié", u"jue",
                                               u"vie", u"sáb", u"dom"};

// The width is a minimum: 5 at width 2 gives "05", while 2026 at width 1 stays "2026".
QString padded(int value, qsizetype width)
{
    return u"%1"_s.arg(value, int(width), 10, QChar(u'0'));
}

bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// One run of a pattern letter, e.g. "MMMM"; nothing for a letter this formatter does not know.
std::optional<QString> field(QChar letter, qsizetype n, const QDate &date, const QTime &time)
{
    switch (letter.unicode()) {
    case u'd':
        return padded(date.day(), n);
    case u'M':
    case u'L':
        if (n >= 4)
            return monthName(date.month());
        if (n == 3)
            return monthName(date.month(), true);
        return padded(date.month(), n);
    case u'y':
        // The second modulo keeps the result in 0..99 for years before 1 too: 2026 gives 26, and
        // -1 gives 99.
        if (n == 2)
            return padded(((date.year() % 100) + 100) % 100, 2);
        return padded(date.year(), n);
    case u'E':
        return weekdayName(date.dayOfWeek(), n <= 3);
    case u'H':
        return padded(time.hour(), n);
    case u'h': {
        // Hours 0 and 12 both leave 0 and are written as 12; 13 becomes 1.
        const int h = time.hour() % 12;
        return padded(h == 0 ? 12 : h, n);
    }
    case u'a':
        return time.hour() < 12 ? u"a.m."_s : u"p.m."_s;
    case u'm':
        return padded(time.minute(), n);
    case u's':
        return padded(time.second(), n);
    default:
        return std::nullopt;
    }
}

// Walks the pattern once from left to right; each branch moves i past what it consumed. For 2
// March 2026, "d 'de' MMMM" gives "2 de marzo".
QString format(const QDate &date, const QTime &time, QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < n && pattern[i + 1] == u'\'') { // '' outside quotes: one quote
                out.append(u'\'');
                i += 2;
                continue;
            }
            // Skips the opening quote, then copies up to the closing one. A doubled quote inside
            // gives one quote, and text left unclosed runs to the end of the pattern.
            ++i;
            while (i < n) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < n && pattern[i + 1] == u'\'') {
                        out.append(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.append(pattern[i++]);
            }
            continue;
        }
        if (!isPatternLetter(c)) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern[i + run] == c)
            ++run;
        // A letter that field() does not know is copied as it stands, with its whole run.
        if (const std::optional<QString> text = field(c, run, date, time))
            out.append(*text);
        else
            out.append(pattern.mid(i, run));
        i += run;
    }
    return out;
}

} // namespace

QString monthName(int month, bool abbreviated)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(abbreviated ? kMonthsShort[month - 1] : kMonths[month - 1]);
}

QString weekdayName(int dayOfWeek, bool abbreviated)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf16(abbreviated ? kWeekdaysShort[dayOfWeek - 1]
                                          : kWeekdays[dayOfWeek - 1]);
}

QString formatDate(const QDateTime &when, QStringView pattern)
{
    if (!when.isValid())
        return {};
    return format(when.date(), when.time(), pattern);
}

QString formatDate(const QDate &day, QStringView pattern)
{
    if (!day.isValid())
        return {};
    // Midnight stands in for the missing time, so "HH:mm" in the pattern would give "00:00".
    return format(day, QTime(0, 0), pattern);
}

QString dateText(const QDate &day)
{
    return formatDate(day, u"dd/MM/yyyy");
}

QString dateText(const QDateTime &when)
{
    return formatDate(when, u"dd/MM/yyyy");
}

QString dateTimeText(const QDateTime &when)
{
    return formatDate(when, u"dd/MM/yyyy HH:mm");
}

QString shortDateTimeText(const QDateTime &when)
{
    return formatDate(when, u"dd/MM/yy HH:mm");
}

QString timeText(const QDateTime &when)
{
    return formatDate(when, u"HH:mm");
}

QDate parseCalendarDate(QStringView text)
{
    // Only the first ten characters count, so "2024-05-01T18:30:00Z" gives 1 May as written, with
    // no zone conversion.
    return QDate::fromString(text.left(10).toString(), u"yyyy-MM-dd");
}

QDateTime parseTimestamp(const QString &text)
{
    // The result keeps the zone or offset found in the text, so convert it with toLocalTime()
    // before showing it.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString localTimestamp(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    return when.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz");
}

QString fileStamp(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    // Fixed widths from year down to milliseconds make names from one zone sort by time, and there
    // is no colon, which Windows does not allow in file names.
    return when.toString(u"yyyyMMdd-HHmmss-zzz");
}

QString isoUtc(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    // The Z is quoted, literal text, so the conversion to UTC must come first: 12:30 at UTC-6 is
    // written as 18:30.
    return when.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

QString calendarDate(const QDate &day)
{
    if (!day.isValid())
        return {};
    return day.toString(u"yyyy-MM-dd");
}

} // namespace Core
