/*
 * Checks a PIN against a salted hash kept on the device and counts consecutive failures beside it.
 * store() writes the record and verify() reads it, derives the key again on a worker thread,
 * compares, and then writes the new count or removes the record. Both use deriveKey(), so a change
 * to its rounds or key length makes existing records fail to match.
 */
#include "core/session/pinrecord.h"

#include "core/secure/constanttime.h"

#include "core/async/offuithread.h"
#include "core/json/row.h"
#include "core/store/localstore.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace Core {

using namespace Qt::StringLiterals;

QString pinRecordKey(const QString &userId)
{
    return u"pin:"_s + userId;
}

static QByteArray deriveKey(const QByteArray &pinUtf8, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pinUtf8, salt,
                                              PinHashRounds, PinKeyBytes);
}

QString hashPin(const QString &pin, const QByteArray &salt)
{
    return QString::fromLatin1(deriveKey(pin.toUtf8(), salt).toBase64());
}

static std::optional<QByteArray> decodeBase64(const Json &record, const char *key)
{
    const std::optional<QString> value = maybeText(record, key);
    if (!value)
        return std::nullopt;
    // Strict decoding turns a damaged value into nothing instead of a shortened salt or hash; an
    // empty one is refused too.
    const auto decoded =
        QByteArray::fromBase64Encoding(value->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

PinRecords::PinRecords(LocalStore &store, QString userId)
    : m_store(store), m_key(pinRecordKey(userId))
{
}

bool PinRecords::hasRecord() const
{
    return m_store.contains(m_key);
}

// Calls for one user must not overlap: the count is read before the derivation and written after
// it, so one failure would be lost. PinUnlock's busy flag keeps them apart.
QCoro::Task<std::optional<bool>> PinRecords::verify(QString pin)
{
    const std::optional<QString> stored = m_store.getText(m_key);
    if (!stored)
        co_return std::nullopt;
    std::optional<Json> record = parseJson(*stored);
    const std::optional<QByteArray> salt = record ? decodeBase64(*record, "sal") : std::nullopt;
    const std::optional<QByteArray> expected = record ? decodeBase64(*record, "h") : std::nullopt;
    if (!record || !record->is_object() || !salt || !expected) {
        co_await m_store.remove(m_key);
        co_return std::nullopt;
    }

    // The lambda owns copies of the bytes, so the worker thread touches neither the record nor the
    // store.
    auto derive = [pinUtf8 = pin.toUtf8(), salt = *salt] { return deriveKey(pinUtf8, salt); };
    auto derivation = runOffUiThread(std::move(derive));
    const QByteArray derived = co_await derivation;
    const bool ok = constantTimeEquals(derived, *expected);

    const auto previous = record->find("fallos");
    // With `fallos` at 3 a wrong PIN gives 4 and the record stays; at 4 it gives 5, which removes
    // it. A missing or non-numeric count starts from 0.
    const qint64 failures =
        ok ? 0
           : (previous != record->end() && previous->is_number() ? qint64(previous->get<double>())
                                                                 : 0) +
                 1;
    (*record)["fallos"] = failures;
    if (failures >= PinLocalAttempts)
        co_await m_store.remove(m_key);
    else
        co_await m_store.setText(m_key, dumpJson(*record));
    // The attempt that removes the record still yields false; the caller learns of the removal
    // through hasRecord().
    co_return ok;
}

QCoro::Task<> PinRecords::store(QString pin)
{
    QByteArray salt(PinSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());

    auto derive = [pinUtf8 = pin.toUtf8(), salt] { return deriveKey(pinUtf8, salt); };
    auto derivation = runOffUiThread(std::move(derive));
    const QByteArray derived = co_await derivation;

    Json record = Json::object();
    record["sal"] = salt.toBase64().toStdString();
    record["h"] = derived.toBase64().toStdString();
    record["fallos"] = 0;
    co_await m_store.setText(m_key, dumpJson(record));
}

} // namespace Core
