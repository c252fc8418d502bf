/*
 * Sorts failures by their dynamic type; a type not tested for here counts as answered and gives
 * false.
 */
#include "core/errors/failures.h"

namespace Core {

bool isNoAnswer(const std::exception &failure)
{
    if (dynamic_cast<const NetworkError *>(&failure) ||
        dynamic_cast<const TimeoutError *>(&failure))
        return true;
    if (const auto *auth = dynamic_cast<const AuthError *>(&failure))
        return auth->unreachable();
    return false;
}

} // namespace Core
