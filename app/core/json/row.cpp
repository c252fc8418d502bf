/*
 * Converts JSON to and from text and reads single fields of a row. The field readers all go
 * through find, which answers a row that is no object, a missing key and a null value alike, so
 * each reader only has to check the type it wants.
 */
#include "core/json/row.h"

namespace Core {

std::optional<Json> parseJson(const QByteArray &utf8)
{
    // With exceptions off, a syntax error comes back as a discarded value. The valid text "null"
    // still yields a value.
    Json value =
        Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString &text)
{
    return parseJson(text.toUtf8());
}

QString dumpJson(const Json &value)
{
    // Invalid UTF-8 inside a string is replaced instead of making dump throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The pointer leads into `row` and is valid only while that row lives unchanged.
static const Json *find(const Json &row, const char *key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString text(const Json &row, const char *key)
{
    const Json *v = find(row, key);
    if (!v)
        return {};
    if (v->is_string())
        return QString::fromStdString(v->get_ref<const std::string &>());
    return QString::fromStdString(v->dump());
}

double number(const Json &row, const char *key)
{
    const Json *v = find(row, key);
    if (!v || !v->is_number())
        return 0.0;
    return v->get<double>();
}

bool flag(const Json &row, const char *key)
{
    const Json *v = find(row, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool has(const Json &row, const char *key)
{
    return find(row, key) != nullptr;
}

std::optional<QString> maybeText(const Json &row, const char *key)
{
    const Json *v = find(row, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string &>());
}

std::optional<double> maybeNumber(const Json &row, const char *key)
{
    const Json *v = find(row, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

} // namespace Core
