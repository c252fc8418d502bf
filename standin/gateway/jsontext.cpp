/*
 * Screens client text for nesting depth before the recursive work of reading it starts, so too
 * deep and malformed input both reach the caller as one discarded value.
 */
#include "gateway/jsontext.h"

namespace StandIn {

bool jsonNestsDeeperThan(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The escaped character is jumped over, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

nlohmann::ordered_json parseClientJson(std::string_view text)
{
    if (jsonNestsDeeperThan(text, kMaxJsonDepth))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

} // namespace StandIn
