/*
 * Logs the failed condition before asserting, so the message is out when a debug build stops.
 */
#include "core/errors/check.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCheck, "vendalia.check")

namespace Core::detail {

void checkFailed(const char *condition, const char *file, int line)
{
    qCCritical(lcCheck, "check failed: %s (%s:%d)", condition, file, line);
    Q_ASSERT_X(false, file, condition);
}

} // namespace Core::detail
