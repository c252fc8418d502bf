#pragma once

#include "core/session/pinrecord.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Core {

class InactivityLock;
class LocalStore;
class PinBackend;

// What the PIN lock screen asks for: a new PIN, the PIN, or the account password.
enum class PinLockMode { Creating, Pin, Password };

// The outcome of one unlock attempt, for the screen to show. The screen empties its main field
// after every attempt.
struct PinSubmitResult
{
    bool unlocked = false;
    PinLockMode mode = PinLockMode::Pin; // the mode the screen shows afterwards
    std::optional<QString> error;        // shown under the fields
};

// The decisions of the register PIN lock screen, without widgets: which mode it opens in, and what
// one press of the main button does (create the PIN, check it on the device and then with the
// backend, or sign in again with the password), unlocking the inactivity lock on success. Held by a
// shared_ptr (create()); a check or an attempt keeps it alive until it ends, so the screen may
// close meanwhile and simply drop the result.
class PinUnlock final : public std::enable_shared_from_this<PinUnlock>
{
    struct Private;

public:
    // The error translator's sentence for a failure (no network, backend error, wrong password …).
    using ErrorText = std::function<QString(const std::exception &)>;
    struct Limits
    {
        std::chrono::milliseconds hasPinCheck{8000}; // wait for `tengo_pin` at most this long
    };

    // `backend`, `store` (loaded) and `lock` are whole-run objects and outlive every attempt.
    static std::shared_ptr<PinUnlock> create(PinBackend &backend, LocalStore &store,
                                             InactivityLock &lock, QString userId,
                                             ErrorText errorText, Limits limits);
    static std::shared_ptr<PinUnlock> create(PinBackend &backend, LocalStore &store,
                                             InactivityLock &lock, QString userId,
                                             ErrorText errorText)
    {
        return create(backend, store, lock, std::move(userId), std::move(errorText), Limits{});
    }

    PinUnlock(const Private &, PinBackend &backend, LocalStore &store, InactivityLock &lock,
              QString userId, ErrorText errorText, Limits limits);

    // The mode the screen opens in: a PIN record on the device gives Pin mode; otherwise the
    // backend's `tengo_pin` decides (yes: Pin, no: Creating), and no answer within the limit gives
    // Password mode. The backend is asked in every case; with a record on the device its answer is
    // not waited for.
    QCoro::Task<PinLockMode> checkPinConfigured();

    // One attempt in `mode` with the main field's and the repeat field's texts. Never fails:
    // failures become the translated sentence. An attempt while another is under way is ignored.
    QCoro::Task<PinSubmitResult> submitPin(PinLockMode mode, QString mainText, QString repeatText);
    bool busy() const { return m_busy; }

private:
    QCoro::Task<PinSubmitResult> createPin(QString pin, QString repeat);
    QCoro::Task<PinSubmitResult> checkPin(QString pin);

    PinBackend &m_backend;
    InactivityLock &m_lock;
    PinRecords m_records;
    ErrorText m_errorText;
    Limits m_limits;
    bool m_busy = false;
};

// A PIN being created is 4 to 6 ASCII digits and nothing else.
bool isValidNewPin(const QString &pin);

} // namespace Core
