#pragma once

#include "core/clock/timer.h"

#include <QDateTime>

#include <memory>

namespace Core {

// The one source of "now" for logic, so tests can set the time. Logic takes a Clock & and never
// reads the wall clock itself; its waits (limits, pauses between tries) run on the clock's timers.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current instant (UTC-based QDateTime; convert with toLocalTime() for display).
    virtual QDateTime now() const = 0;
    // Milliseconds since 1 January 1970 UTC.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // A one-shot timer on this clock's time. The device's clock gives a QtTimer; a test's clock
    // fires it when the test moves its time on.
    virtual std::unique_ptr<Timer> newTimer() const;
};

// The device clock.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// The clock the running program uses.
Clock &systemClock();

} // namespace Core
