#include "core/format/numbers.h"

#include <QLoggingCategory>
#include <QString>

#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(lcNumbers, "vendalia.format")

namespace Core {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Spaces typed or pasted into an amount: the ASCII space and the other Unicode blanks (no-break
// space, narrow no-break space) that copied amounts often carry as group separators.
bool isBlank(QChar c)
{
    return c.isSpace();
}

QString clean(QStringView typed)
{
    QString s;
    s.reserve(typed.size());
    for (const QChar c : typed.trimmed()) {
        if (c == u'$' || isBlank(c))
            continue;
        s.append(c == QChar(0x2212) ? QChar(u'-') : c);
    }
    if (s.contains(u'.')) {
        s.remove(u',');
        return s;
    }
    const qsizetype lastComma = s.lastIndexOf(u',');
    const bool thousandsAtEnd = lastComma >= 0 && lastComma == s.size() - 4 &&
                                isAsciiDigit(s[lastComma + 1]) && isAsciiDigit(s[lastComma + 2]) &&
                                isAsciiDigit(s[lastComma + 3]);
    if (thousandsAtEnd)
        s.remove(u',');
    else if (s.count(u',') == 1)
        s.replace(u',', u'.');
    return s;
}

// Optional sign and at least one digit.
bool isWholeLiteral(QStringView s)
{
    qsizetype i = (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!isAsciiDigit(s[i]))
            return false;
    return true;
}

// Optional sign, digits with an optional fraction (at least one digit in all), optional exponent.
bool isDecimalLiteral(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

std::optional<ParsedNumber> parseNumberText(QStringView text)
{
    const QString s = clean(text);
    // Both literals are plain ASCII by now.
    QByteArray ascii = s.toLatin1();
    if (!ascii.isEmpty() && ascii.front() == '+')
        ascii.remove(0, 1);
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    if (isWholeLiteral(s)) {
        qint64 whole = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, whole);
        if (ec == std::errc() && ptr == end)
            return ParsedNumber(whole);
        // Too large for a whole number: it still reads as a floating one below.
    }
    if (!isDecimalLiteral(s))
        return std::nullopt;
    double floating = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, floating);
    if (ec != std::errc() || ptr != end || !std::isfinite(floating))
        return std::nullopt;
    return ParsedNumber(floating);
}

std::optional<double> parseAmount(QStringView text)
{
    const std::optional<ParsedNumber> number = parseNumberText(text);
    if (!number)
        return std::nullopt;
    return asDouble(*number);
}

double asDouble(const ParsedNumber &number)
{
    return std::visit([](auto n) { return double(n); }, number);
}

double toDouble(const Json &value)
{
    if (value.is_null())
        return 0.0;
    if (value.is_number())
        return value.get<double>();
    qCWarning(lcNumbers) << "toDouble: expected a number or null, got a value of kind"
                         << value.type_name();
    return 0.0;
}

} // namespace Core
