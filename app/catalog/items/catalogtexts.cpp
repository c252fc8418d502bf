/*
 * Turns JSON values and doubles into text without any locale, so the decimal sign is a point
 * whatever the device's language.
 */
#include "catalog/items/catalogtexts.h"

#include <charconv>
#include <cmath>

namespace Catalog {

QString numberAsSent(const Core::Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return Core::fromStd(value.get<std::string>());
    return Core::fromStd(value.dump());
}

QString numberWithPoint(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 5 is written as "5" and gains ".0"; 1e+22 keeps its exponent form.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace Catalog
