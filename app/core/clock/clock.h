#pragma once

#include <QDateTime>

namespace Core {

// The one source of "now" for logic, so tests can set the time. Logic takes a Clock & and never
// reads the wall clock itself.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current instant (UTC-based QDateTime; convert with toLocalTime() for display).
    virtual QDateTime now() const = 0;
    // Milliseconds since 1 January 1970 UTC.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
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
