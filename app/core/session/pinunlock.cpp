#include "core/session/pinunlock.h"

#include "core/async/withtimeout.h"
#include "core/session/inactivitylock.h"
#include "core/session/pinbackend.h"

#include <QScopeGuard>

#include <cmath>

namespace Core {

using namespace Qt::StringLiterals;

// create() passes this empty tag to the constructor. Building through std::make_shared gives the
// object the shared owner that shared_from_this() needs.
struct PinUnlock::Private
{
};

namespace {

const QString TooManyAttempts = u"Demasiados intentos. Escribe tu contraseña."_s;

Json pinParams(const QString &pin)
{
    Json params = Json::object();
    params[PinWire::PinParam] = pin.toStdString();
    return params;
}

// `tengo_pin` within the limit on `clock`; nothing when it fails, runs out of time or does not
// answer a boolean.
QCoro::Task<std::optional<bool>> askHasPin(PinBackend &backend, std::chrono::milliseconds limit,
                                           const Clock &clock)
{
    try {
        auto call = backend.callFunction(QString::fromLatin1(PinWire::HasPin), Json::object());
        auto limited = Backend::withTimeout(std::move(call), limit, clock);
        const Json answer = co_await limited;
        if (answer.is_boolean())
            co_return answer.get<bool>();
    } catch (...) {
    }
    co_return std::nullopt;
}

// "PIN incorrecto. Te quedan N intentos." when the answer says how many are left, else "PIN
// incorrecto." (never a "null" count).
QString wrongPinText(const Json &answer)
{
    const std::optional<double> left = maybeNumber(answer, "restantes");
    // Infinity and NaN have no qint64 value, so they take the text without a count.
    if (!left || !std::isfinite(*left))
        return u"PIN incorrecto."_s;
    return u"PIN incorrecto. Te quedan %1 intentos."_s.arg(qint64(*left));
}

} // namespace

bool isValidNewPin(const QString &pin)
{
    if (pin.size() < 4 || pin.size() > 6)
        return false;
    // Only ASCII digits pass; QChar::isDigit() would also accept digits of other scripts. The PIN
    // stays text, so "0420" keeps its leading zero.
    for (const QChar c : pin) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

std::shared_ptr<PinUnlock> PinUnlock::create(PinBackend &backend, LocalStore &store,
                                             InactivityLock &lock, QString userId,
                                             ErrorText errorText, Limits limits)
{
    return std::make_shared<PinUnlock>(Private{}, backend, store, lock, std::move(userId),
                                       std::move(errorText), limits);
}

PinUnlock::PinUnlock(const Private &, PinBackend &backend, LocalStore &store, InactivityLock &lock,
                     QString userId, ErrorText errorText, Limits limits)
    : m_backend(backend), m_lock(lock), m_records(store, std::move(userId)),
      m_errorText(std::move(errorText)), m_limits(limits)
{
}

QCoro::Task<PinLockMode> PinUnlock::checkPinConfigured()
{
    const auto keep = shared_from_this();
    const bool local = m_records.hasRecord();
    auto server = askHasPin(m_backend, m_limits.hasPinCheck, m_lock.clock()); // asked in every case
    if (local)
        co_return PinLockMode::Pin; // the answer cannot change the mode; it finishes on its own
    const std::optional<bool> hasPin = co_await server;
    if (!hasPin)
        co_return PinLockMode::Password;
    co_return *hasPin ? PinLockMode::Pin : PinLockMode::Creating;
}

QCoro::Task<PinSubmitResult> PinUnlock::submitPin(PinLockMode mode, QString mainText,
                                                  QString repeatText)
{
    // Declared before the scope guard and so destroyed after it: the guard still writes to a
    // living object.
    const auto keep = shared_from_this();
    // Tested before the guard exists; otherwise a refused second call would clear the flag of the
    // attempt still running. It returns without an error text, so a double press shows no message.
    if (m_busy)
        co_return PinSubmitResult{.unlocked = false, .mode = mode, .error = std::nullopt};
    m_busy = true;
    const auto reset = qScopeGuard([this] { m_busy = false; });

    try {
        switch (mode) {
        case PinLockMode::Password: {
            auto signIn = m_backend.signInAgain(mainText); // the password exactly as typed
            co_await signIn;
            m_lock.unlock();
            co_return PinSubmitResult{.unlocked = true, .mode = mode, .error = std::nullopt};
        }
        case PinLockMode::Creating: {
            auto creating = createPin(mainText.trimmed(), repeatText.trimmed());
            // Awaited inside the try block, so that a failure of the backend or the store becomes
            // an error text below.
            co_return co_await creating;
        }
        case PinLockMode::Pin: {
            auto checking = checkPin(mainText.trimmed());
            co_return co_await checking;
        }
        }
    } catch (const std::exception &failure) {
        co_return PinSubmitResult{.unlocked = false, .mode = mode, .error = m_errorText(failure)};
    }
    // Reached only when the mode matches none of the cases.
    co_return PinSubmitResult{.unlocked = false, .mode = mode, .error = std::nullopt};
}

QCoro::Task<PinSubmitResult> PinUnlock::createPin(QString pin, QString repeat)
{
    constexpr PinLockMode mode = PinLockMode::Creating;
    if (!isValidNewPin(pin))
        co_return PinSubmitResult{
            .unlocked = false, .mode = mode, .error = u"El PIN debe tener de 4 a 6 números."_s};
    if (pin != repeat)
        co_return PinSubmitResult{
            .unlocked = false, .mode = mode, .error = u"Los PIN no coinciden."_s};
    // The backend comes first: if it refuses the PIN, the exception skips both the device record
    // and the unlock, and the device never holds a PIN the backend did not accept.
    auto define = m_backend.callFunction(QString::fromLatin1(PinWire::SetPin), pinParams(pin));
    co_await define;
    auto keepLocally = m_records.store(pin);
    co_await keepLocally;
    m_lock.unlock();
    co_return PinSubmitResult{.unlocked = true, .mode = mode, .error = std::nullopt};
}

QCoro::Task<PinSubmitResult> PinUnlock::checkPin(QString pin)
{
    constexpr PinLockMode mode = PinLockMode::Pin;
    auto onDevice = m_records.verify(pin);
    const std::optional<bool> local = co_await onDevice;
    // An empty optional equals neither true nor false, so a missing or unreadable record passes
    // both tests and goes on to the backend.
    if (local == true) {
        m_lock.unlock();
        co_return PinSubmitResult{.unlocked = true, .mode = mode, .error = std::nullopt};
    }
    if (local == false) {
        // Wrong attempts one to four leave the record in place and stay in Pin mode. The fifth
        // removes it, so this test fails and the password is asked for.
        if (m_records.hasRecord())
            co_return PinSubmitResult{
                .unlocked = false, .mode = mode, .error = u"PIN incorrecto."_s};
        co_return PinSubmitResult{
            .unlocked = false, .mode = PinLockMode::Password, .error = TooManyAttempts};
    }

    // No record on the device: the backend checks and counts the attempts.
    auto verify = m_backend.callFunction(QString::fromLatin1(PinWire::VerifyPin), pinParams(pin));
    const Json answer = co_await verify;
    if (flag(answer, "ok")) {
        // The accepted PIN is kept on the device with a count of 0, so the next unlock is checked
        // locally again.
        auto keepLocally = m_records.store(pin);
        co_await keepLocally;
        m_lock.unlock();
        co_return PinSubmitResult{.unlocked = true, .mode = mode, .error = std::nullopt};
    }
    // Only an explicit false switches to the password; an answer without a boolean `tiene_pin`
    // stays in Pin mode as a plain wrong PIN.
    const bool noPinLeft = answer.is_object() && answer.contains("tiene_pin") &&
                           answer["tiene_pin"].is_boolean() && !answer["tiene_pin"].get<bool>();
    if (noPinLeft)
        co_return PinSubmitResult{
            .unlocked = false, .mode = PinLockMode::Password, .error = TooManyAttempts};
    co_return PinSubmitResult{.unlocked = false, .mode = mode, .error = wrongPinText(answer)};
}

} // namespace Core
