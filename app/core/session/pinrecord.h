#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace Core {

class LocalStore;

// Length of the key derivation, its salt and its output for the device's PIN record.
inline constexpr int PinHashRounds = 20000;
inline constexpr int PinSaltBytes = 16;
inline constexpr int PinKeyBytes = 32;
// Consecutive wrong PINs after which the device's record is removed and the backend decides.
inline constexpr int PinLocalAttempts = 5;

// The local-store key of a user's PIN record: "pin:" followed by the user id.
QString pinRecordKey(const QString &userId);

// PBKDF2-HMAC-SHA-256 of the PIN's UTF-8 bytes with `salt`, 20,000 rounds, 32 bytes, in standard
// Base64. Slow on purpose: call it off the UI thread (PinRecords does).
QString hashPin(const QString &pin, const QByteArray &salt);

// The device's record of the last accepted PIN of one user, under pinRecordKey(): {"sal", "h",
// "fallos"}. Only the salted hash is kept, never the PIN. The key derivation runs on a worker
// thread; the store is read and written on the UI thread. The store must be loaded.
class PinRecords
{
public:
    PinRecords(LocalStore &store, QString userId);

    bool hasRecord() const;
    // True or false when a record exists, nothing when there is none. A wrong PIN counts a failure;
    // the fifth consecutive one removes the record. A right PIN sets the count back to 0. A record
    // that cannot be read (broken JSON, missing or bad salt or hash) is removed and reads as none.
    QCoro::Task<std::optional<bool>> verify(QString pin);
    // Writes a fresh record for `pin` with a new random salt, replacing any earlier one.
    QCoro::Task<> store(QString pin);

private:
    LocalStore &m_store;
    QString m_key;
};

} // namespace Core
