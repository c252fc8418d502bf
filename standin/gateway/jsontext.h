#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace StandIn {

// Deepest nesting of arrays and objects accepted in a body, a frame or a token part.
constexpr int kMaxJsonDepth = 64;

// Whether `text` nests arrays/objects deeper than `maxDepth` (one pass; strings are skipped).
bool jsonNestsDeeperThan(std::string_view text, int maxDepth);

// Parses text that came from a client. A text nested deeper than kMaxJsonDepth is refused like a
// malformed one (the result is discarded), so every caller answers it with its own "invalid JSON"
// error.
nlohmann::ordered_json parseClientJson(std::string_view text);

} // namespace StandIn
