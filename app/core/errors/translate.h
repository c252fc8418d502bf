#pragma once

#include <QString>

#include <exception>

namespace Core {

// The one Spanish sentence shown for a failure: known backend and sign-in refusals get the
// program's own words, a network failure gets the no-connection sentence, and a plain message comes
// back unchanged. Never fails.
QString translateBackendError(const std::exception &failure);

} // namespace Core
