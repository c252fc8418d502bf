/*
 * Checks the conversions between values and text: money, typed numbers, identifiers and dates,
 * both as shown to the user and as exchanged with the backend. Most tests walk a table of named
 * cases and compare the result with an exact text or value, so a change of one character or of a
 * number's kind shows up under the case's name. Date inputs are built from fixed days and times,
 * with a fixed UTC offset where the instant matters, which keeps results independent of the
 * machine's zone.
 */
#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/format/uuid.h"

#include "support.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Core::ParsedNumber;

namespace {

struct MoneyCase
{
    const char *name;
    double amount;
    const char *text;
};

TEST(FormatMoney, WritesPesosWithGroupsTwoDecimalsAndTheSignBeforeTheSymbol)
{
    // The sign is settled after rounding to cents: -0.005 rounds away from zero to -0.01 and keeps
    // its minus, while -0.004 rounds to zero and must not appear as "-$0.00". NaN has no digits to
    // write and is shown as zero.
    const MoneyCase cases[] = {
        {"decimals padded", 1234.5, "$1,234.50"},
        {"zero", 0, "$0.00"},
        {"negative", -5, "-$5.00"},
        {"millions", 1000000, "$1,000,000.00"},
        {"half a cent rounds away from zero", 0.005, "$0.01"},
        {"negative half a cent", -0.005, "-$0.01"},
        {"negative below half a cent is zero without sign", -0.004, "$0.00"},
        {"three decimals", -1234.567, "-$1,234.57"},
        {"under a thousand", 999, "$999.00"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "$0.00"},
    };
    for (const MoneyCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::formatMoney(c.amount), QString::fromUtf8(c.text));
    }
}

struct NumberCase
{
    const char *name;
    QString typed;
    std::optional<ParsedNumber> expected;
};

// Puts the kind in front of the value, so a failed comparison prints "whole 1000" against
// "floating 1000.000000" instead of two numbers that look the same.
std::string describe(const std::optional<ParsedNumber> &n)
{
    if (!n)
        return "nothing";
    if (const auto *whole = std::get_if<qint64>(&*n))
        return "whole " + std::to_string(*whole);
    return "floating " + std::to_string(std::get<double>(*n));
}

// Whole and floating are told apart: a whole result must not come back as 1234.0, nor the reverse.
TEST(ParseNumberText, ReadsTypedAmountsAndTellsWholeFromFloating)
{
    // A lone comma is read by what follows it: three digits make it a thousands mark, so "0,750"
    // is 750, while "12,5" and "1,2345" are decimals. Once a point is present commas are simply
    // dropped, which turns "1.234,56" into 1.23456. An exponent makes the result floating even
    // when its value is whole, and twenty nines exceed qint64, so they come back as the double
    // 1e20.
    const NumberCase cases[] = {
        {"symbol, thousands and decimals", u"$1,234.50"_s, ParsedNumber(1234.5)},
        {"comma before three digits is thousands", u"1,234"_s, ParsedNumber(qint64(1234))},
        {"decimal comma", u"12,5"_s, ParsedNumber(12.5)},
        {"several thousands commas", u"1,234,567"_s, ParsedNumber(qint64(1234567))},
        {"leading zero before three digits", u"0,750"_s, ParsedNumber(qint64(750))},
        {"point present drops the comma", u"1.234,56"_s, ParsedNumber(1.23456)},
        {"minus sign U+2212", u"\u22125"_s, ParsedNumber(qint64(-5))},
        {"spaces inside", u"$ 1 200"_s, ParsedNumber(qint64(1200))},
        {"two commas, not thousands", u"1,2,3"_s, std::nullopt},
        {"empty", u""_s, std::nullopt},
        {"letters", u"abc"_s, std::nullopt},
        {"two points", u"1.2.3"_s, std::nullopt},
        {"symbol and space", u"$ 1,234.50"_s, ParsedNumber(1234.5)},
        {"minus sign U+2212 again", u"\u22123"_s, ParsedNumber(qint64(-3))},
        {"blanks around", u"  12,5  "_s, ParsedNumber(12.5)},
        {"comma before four digits is decimal", u"1,2345"_s, ParsedNumber(1.2345)},
        {"exponent", u"1e3"_s, ParsedNumber(1000.0)},
        {"plus sign", u"+5"_s, ParsedNumber(qint64(5))},
        {"sign alone", u"-"_s, std::nullopt},
        {"symbol after sign", u"-$5"_s, ParsedNumber(qint64(-5))},
        {"too large for a whole number", u"99999999999999999999"_s, ParsedNumber(1e20)},
        {"only blanks", u"   "_s, std::nullopt},
        {"decimal point only", u"."_s, std::nullopt},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ParsedNumber> got = Core::parseNumberText(c.typed);
        EXPECT_EQ(describe(got), describe(c.expected));
        // Needed beside the text comparison, because std::to_string writes only six decimals of a
        // double and would hide a smaller difference. Variants holding different alternatives also
        // compare unequal.
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ParseAmount, YieldsFloatingOrNothing)
{
    // Unlike parseNumberText, the whole 7 arrives here as a double, and unreadable text stays
    // apart from a real zero.
    EXPECT_EQ(Core::parseAmount(u"7"), std::optional<double>(7.0));
    EXPECT_EQ(Core::parseAmount(u"$1,234.50"), std::optional<double>(1234.5));
    EXPECT_EQ(Core::parseAmount(u"abc"), std::nullopt);
    EXPECT_EQ(Core::parseAmount(u""), std::nullopt);
}

TEST(ToDouble, NullIsZeroAndWholeNumbersBecomeFloating)
{
    EXPECT_EQ(Core::toDouble(Core::Json()), 0.0);
    EXPECT_EQ(Core::toDouble(Core::Json(3)), 3.0);
    EXPECT_EQ(Core::toDouble(Core::Json(2.5)), 2.5);
    // This is the largest unsigned 64-bit value. Read through a signed integer it would turn
    // negative; as a double, both sides round to 2^64.
    EXPECT_EQ(Core::toDouble(Core::Json::parse("18446744073709551615")), 18446744073709551615.0);
    // A text where a number belongs is the caller's mistake: logged, read as 0, no crash.
    EXPECT_EQ(Core::toDouble(Core::Json("12")), 0.0);
}

TEST(NewUuid, IsALowerCaseVersion4IdentifierAndNeverRepeats)
{
    // The 4 opening the third group is the version, and the fourth group starts with 8, 9, a or b
    // because its two top bits are fixed at 10.
    static const QRegularExpression shape(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    QSet<QChar> variants;
    for (int i = 0; i < 1000; ++i) {
        const QString id = Core::newUuid();
        ASSERT_EQ(id.size(), 36) << id.toStdString();
        // Counting the hyphens, 8+1+4+1 puts the version digit at index 14, and 14+4+1 puts the
        // variant digit at index 19.
        EXPECT_EQ(id[14], u'4') << id.toStdString();
        EXPECT_TRUE(QStringView(u"89ab").contains(id[19])) << id.toStdString();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        variants.insert(id[19]);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000);
    // With four equally likely digits, the chance that one is missing after 1000 draws is
    // negligible, so this does not fail at random.
    EXPECT_EQ(variants.size(), 4); // the two free variant bits are random too
}

struct DateCase
{
    const char *name;
    QDateTime when;
    const char16_t *pattern;
    const char16_t *text;
};

TEST(FormatDate, WritesSpanishNamesFromOurOwnTable)
{
    // The three moments are chosen for their edges: 9:05:03 shows padding, 21:00 needs the
    // twelve-hour clock, and 0:30 must become 12:30 rather than 00:30. Their days also cover
    // accented weekday names.
    const QDateTime monday(QDate(2024, 5, 6), QTime(9, 5, 3));
    const QDateTime wednesday(QDate(2024, 9, 11), QTime(21, 0, 0));
    const QDateTime saturday(QDate(2025, 1, 4), QTime(0, 30, 0));
    const DateCase cases[] = {
        {"long date with quoted words", monday, u"EEEE d 'de' MMMM 'de' yyyy",
         u"lunes 6 de mayo de 2024"},
        {"abbreviations", monday, u"EEE dd MMM yy", u"lun 06 may 24"},
        {"padded numbers", monday, u"dd/MM/yyyy HH:mm:ss", u"06/05/2024 09:05:03"},
        {"unpadded numbers", monday, u"d/M/y H:mm", u"6/5/2024 9:05"},
        {"accented weekday, September", wednesday, u"EEEE d MMMM", u"miércoles 11 septiembre"},
        {"accented abbreviation", saturday, u"EEE d MMM", u"sáb 4 ene"},
        {"short September", wednesday, u"MMM", u"sep"},
        {"twelve-hour clock", wednesday, u"h:mm a", u"9:00 p.m."},
        {"midnight on the twelve-hour clock", saturday, u"hh:mm a", u"12:30 a.m."},
        {"quote inside quoted text", monday, u"'l''oro' HH'h'", u"l'oro 09h"},
        {"doubled quote outside text", monday, u"HH''mm", u"09'05"},
        {"punctuation is kept", monday, u"[d.M]", u"[6.5]"},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core::formatDate(c.when, QStringView(c.pattern)), QString::fromUtf16(c.text));
    }
    // An invalid date gives no text at all, not a pattern filled with zeros.
    EXPECT_EQ(Core::formatDate(QDateTime(), u"dd/MM/yyyy"), QString());
    EXPECT_EQ(Core::formatDate(QDate(2024, 12, 25), u"d 'de' MMMM"), u"25 de diciembre"_s);
}

// Each date text of the program has one look; the instant is written in its own zone.
TEST(DateTexts, EachKindOfDateHasOneLook)
{
    // The offset of -6 hours is part of the value, so 14:05 must be written on a machine in
    // whatever zone; converting to local time first would break these cases.
    const QDateTime when(QDate(2026, 3, 2), QTime(14, 5, 9), QTimeZone(-6 * 3600));
    const struct
    {
        const char *name;
        QString text;
        const char16_t *expected;
    } cases[] = {
        {"a day", Core::dateText(QDate(2026, 3, 2)), u"02/03/2026"},
        {"the day of an instant", Core::dateText(when), u"02/03/2026"},
        {"a day and its time", Core::dateTimeText(when), u"02/03/2026 14:05"},
        {"a short day and its time", Core::shortDateTimeText(when), u"02/03/26 14:05"},
        {"a time of day", Core::timeText(when), u"14:05"},
        {"a local time stamp, without its zone",
         Core::localTimestamp(QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0, 7), Qt::LocalTime)),
         u"2024-05-01T12:30:00.007"},
        {"a stamp for a file name", Core::fileStamp(when.addMSecs(7)), u"20260302-140509-007"},
        {"no day", Core::dateText(QDate()), u""},
        {"no instant", Core::dateTimeText(QDateTime()), u""},
        {"no instant in a file name", Core::fileStamp(QDateTime()), u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, QString::fromUtf16(c.expected));
    }
}

// What the backend writes reads back: a date column or the day a timestamp starts with, and a
// timestamp with its zone, with or without milliseconds.
TEST(BackendDates, DatesAndTimestampsOfTheBackendReadBack)
{
    // The day is taken as written, without a zone conversion.
    EXPECT_EQ(Core::parseCalendarDate(u"2024-05-01"), QDate(2024, 5, 1));
    EXPECT_EQ(Core::parseCalendarDate(u"2024-05-01T18:30:00.000Z"), QDate(2024, 5, 1));
    EXPECT_FALSE(Core::parseCalendarDate(u"01/05/2024").isValid());
    EXPECT_FALSE(Core::parseCalendarDate(u"").isValid());
    const QDateTime utc(QDate(2024, 5, 1), QTime(18, 30, 0, 7), QTimeZone::utc());
    // QDateTime compares instants, so 12:30 at -06:00 equals 18:30 UTC. The third text has no
    // milliseconds, hence the 7 taken off the expected value.
    EXPECT_EQ(Core::parseTimestamp(u"2024-05-01T18:30:00.007Z"_s), utc);
    EXPECT_EQ(Core::parseTimestamp(u"2024-05-01T12:30:00.007-06:00"_s), utc);
    EXPECT_EQ(Core::parseTimestamp(u"2024-05-01T18:30:00+00:00"_s), utc.addMSecs(-7));
    EXPECT_FALSE(Core::parseTimestamp(u"ayer"_s).isValid());
}

TEST(BackendDates, InstantsAreUtcTextAndDaysAreCalendarDates)
{
    // 12:30 in Mexico City (UTC-6) is 18:30 UTC.
    const QDateTime local(QDate(2024, 5, 1), QTime(12, 30, 0, 7), QTimeZone(-6 * 3600));
    EXPECT_EQ(Core::isoUtc(local), u"2024-05-01T18:30:00.007Z"_s);
    // Late evening local time is already the next day in UTC.
    const QDateTime late(QDate(2024, 12, 31), QTime(23, 0), QTimeZone(-6 * 3600));
    // 23:00 plus 6 hours is 05:00 on the following day, which here also changes the year.
    EXPECT_EQ(Core::isoUtc(late), u"2025-01-01T05:00:00.000Z"_s);
    EXPECT_EQ(Core::isoUtc(QDateTime()), QString());
    EXPECT_EQ(Core::calendarDate(QDate(2024, 1, 5)), u"2024-01-05"_s);
    EXPECT_EQ(Core::calendarDate(QDate()), QString());
}

} // namespace
