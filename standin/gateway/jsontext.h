#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace StandIn {

// Deepest nesting of arrays and objects accepted in a body, a frame or a token part.
constexpr int kMaxJsonDepth = 64;

// Whether `text` nests arrays/objects deeper than `maxDepth` (one pass; strings are skipped).
bool jsonNestsDeeperThan(std::string_view text, int maxDepth);

// Parses text that came from a client. A text nested deeper than kMaxJsonDepth, or holding a
// number too large for a double (1e309 would become Infinity), is refused like a malformed one (the
// result is discarded), so every caller answers it with its own "invalid JSON" error.
nlohmann::ordered_json parseClientJson(std::string_view text);

// Whether a JSON text, read by PostgreSQL as a number, would be NaN or ±Infinity ("NaN",
// " -infinity", "inf") or overflow a double ("1e309").
bool isNonFiniteNumberText(std::string_view text);

} // namespace StandIn
