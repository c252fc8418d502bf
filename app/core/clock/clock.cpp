/*
 * Supplies the default QtTimer for clocks and one shared system clock.
 */
#include "core/clock/clock.h"

namespace Core {

std::unique_ptr<Timer> Clock::newTimer() const
{
    return std::make_unique<QtTimer>();
}

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace Core
