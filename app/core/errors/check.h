#pragma once

#include <QtGlobal>

namespace Core::detail {
// Logs "check failed: <condition>" with file and line (and asserts in a debug build).
void checkFailed(const char *condition, const char *file, int line);
} // namespace Core::detail

// For a condition that cannot happen unless the calling code is wrong: a debug build stops at once;
// a release build logs where it happened and runs `bail` (e.g. `return`, `return false`,
// `continue`), so a shopkeeper's sale is not lost to an abort.
//     APP_CHECK(index >= 0 && index < lineCount(), return false);
#define APP_CHECK(condition, bail)                                                                 \
    do {                                                                                           \
        if (Q_UNLIKELY(!(condition))) {                                                            \
            ::Core::detail::checkFailed(#condition, __FILE__, __LINE__);                           \
            bail;                                                                                  \
        }                                                                                          \
    } while (false)
