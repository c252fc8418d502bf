#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>

namespace Backend {
class BackendClient;
}

namespace Core {

class Clock;

// The backend call of the forced password change. Its task uses the object only before its first
// wait, so a screen may hold it and close while the call runs.
class PasswordChange
{
public:
    PasswordChange(Backend::BackendClient &backend, const Clock &clock)
        : m_backend(backend), m_clock(clock)
    {
    }

    // Gives the signed-in user `password`; fails with a TimeoutError when no answer came within
    // `limit` of the clock.
    QCoro::Task<> save(QString password, std::chrono::milliseconds limit);

private:
    Backend::BackendClient &m_backend;
    const Clock &m_clock;
};

} // namespace Core
