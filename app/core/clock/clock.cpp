/*
 * Gives all callers one shared device clock, created on first use.
 */
#include "core/clock/clock.h"

namespace Core {

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace Core
