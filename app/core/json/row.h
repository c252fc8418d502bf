#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace Core {

// Every record exchanged with the backend or kept in the local store. ordered_json keeps key order
// and tells 5 from 5.0, which the client must keep as the backend sent them.
using Json = nlohmann::ordered_json;
using Row = Json;

inline std::string toStd(const QString &s)
{
    return s.toStdString();
}
inline QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

// Parses JSON text; nothing when it is not valid JSON.
std::optional<Json> parseJson(const QString &text);
std::optional<Json> parseJson(const QByteArray &utf8);
// Compact JSON text.
QString dumpJson(const Json &value);

// Typed reads of a row; a missing key or null reads as the empty text, 0 or false.
// text(): a string as is, a number or boolean in its JSON form.
QString text(const Json &row, const char *key);
double number(const Json &row, const char *key);
bool flag(const Json &row, const char *key);
// Present and not null.
bool has(const Json &row, const char *key);
// A string value, or nothing when the key is absent, null or not a string.
std::optional<QString> maybeText(const Json &row, const char *key);
// A numeric value, or nothing when the key is absent, null or not a number.
std::optional<double> maybeNumber(const Json &row, const char *key);

} // namespace Core
