#pragma once

#include <QString>

namespace Core {

// A new random identifier in the backend's UUID form (version 4, lower-case, 8-4-4-4-12), drawn
// from the platform's cryptographically secure random source.
QString newUuid();

} // namespace Core
