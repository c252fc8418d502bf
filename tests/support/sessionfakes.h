#pragma once

#include "core/clock/timer.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"

#include "fakeclock.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace SessionTests {

// An idle timer driven by the test's fake clock: advance() moves the clock and fires the pending
// expiry once its moment has come.
class ManualIdleTimer final : public Core::Timer
{
public:
    explicit ManualIdleTimer(TestSupport::FakeClock &clock) : m_clock(clock) {}
    void start(std::chrono::milliseconds delay, std::function<void()> onExpiry) override
    {
        m_due = m_clock.now().addMSecs(delay.count());
        m_onExpiry = std::move(onExpiry);
    }
    void stop() override { m_onExpiry = nullptr; }
    bool isActive() const override { return bool(m_onExpiry); }

    void advance(std::chrono::milliseconds step)
    {
        m_clock.advance(step);
        if (m_onExpiry && m_clock.now() >= m_due) {
            auto onExpiry = std::move(m_onExpiry);
            m_onExpiry = nullptr;
            onExpiry();
        }
    }

private:
    TestSupport::FakeClock &m_clock;
    QDateTime m_due;
    std::function<void()> m_onExpiry;
};

// A business row as `mis_negocios` returns it, with the given role and configuration (none:
// absent).
inline Core::Json businessRow(const char *role, const char *configurationJson = nullptr)
{
    Core::Json row = {{"tenant_id", "t-1"}, {"nombre", "Abarrotes Lupita"}, {"rol", role}};
    if (configurationJson)
        row["configuracion"] = Core::Json::parse(configurationJson);
    return row;
}

inline std::shared_ptr<Core::BusinessSession> sessionOf(Core::Json row)
{
    return std::make_shared<Core::BusinessSession>(std::move(row), QStringLiteral("s-1"),
                                                   QStringLiteral("c-1"));
}

} // namespace SessionTests
