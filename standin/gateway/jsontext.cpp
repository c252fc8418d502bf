/*
 * Screens JSON text from clients before it is used as data. A flat scan bounds the nesting first,
 * so the recursive search for non-finite numbers works only on shallow values. Either refusal
 * gives the same discarded value as a syntax error.
 */
#include "gateway/jsontext.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace StandIn {

bool jsonNestsDeeperThan(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, [[1]] passes and [[[1]]] returns true at its third bracket.
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

namespace {

bool holdsNonFiniteNumber(const nlohmann::ordered_json &value)
{
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const auto &item : value)
            if (holdsNonFiniteNumber(item))
                return true;
    return false;
}

} // namespace

nlohmann::ordered_json parseClientJson(std::string_view text)
{
    if (jsonNestsDeeperThan(text, kMaxJsonDepth))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // With exceptions off, a syntax error yields a discarded value, which is neither float nor
    // structured and passes the next check unchanged.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (holdsNonFiniteNumber(json))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return json;
}

bool isNonFiniteNumberText(std::string_view text)
{
    // PostgreSQL skips blanks around a number and reads its words in any case.
    std::string t;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            t += char(std::tolower(static_cast<unsigned char>(c)));
    std::string_view word(t);
    if (!word.empty() && (word.front() == '+' || word.front() == '-'))
        word.remove_prefix(1);
    if (word == "nan" || word == "inf" || word == "infinity")
        return true;
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    // 1e309 overflows to infinity and counts; a number too small for a double may also set ERANGE
    // but is not infinite.
    return end != t.c_str() && errno == ERANGE && std::isinf(value);
}

} // namespace StandIn
