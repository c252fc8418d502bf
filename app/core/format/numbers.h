#pragma once

#include "core/json/row.h"

#include <QStringView>

#include <optional>
#include <variant>

namespace Core {

// A number read from typed text: whole when the cleaned text is a whole-number literal, floating
// otherwise.
using ParsedNumber = std::variant<qint64, double>;

// Reads a typed number the way every form of the program does: "$", spaces and thousands separators
// are dropped, a lone comma is the decimal separator, the minus sign U+2212 counts as "-". Nothing
// when the text is no number ("", "abc", "1,2,3").
std::optional<ParsedNumber> parseNumberText(QStringView text);

// parseNumberText() as a floating number ("7" gives 7.0), or nothing.
std::optional<double> parseAmount(QStringView text);

double asDouble(const ParsedNumber &number);

// A number read from a backend row or a stored document: its value as floating, 0 for null. Any
// other kind of value is a mistake of the caller: it is logged (without the value) and reads as 0.
double toDouble(const Json &value);

} // namespace Core
