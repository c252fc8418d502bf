#pragma once

#include "core/clock/clock.h"

#include <chrono>

namespace TestSupport {

// A clock that stands still until the test moves it.
class FakeClock final : public Core::Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(QDateTime when) { m_now = std::move(when); }
    void advance(std::chrono::milliseconds step) { m_now = m_now.addMSecs(step.count()); }

private:
    QDateTime m_now;
};

} // namespace TestSupport
