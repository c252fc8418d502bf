/*
 * Solves the booking page's proof of work by trying numbers upward from 0 and hashing each after
 * the seed. solvePortalChallenge checks the difficulty, then runs searchChallenge slice by slice
 * and yields to the event loop between slices. Each search call has its own Attempt, which reuses
 * one text buffer and one hash object.
 */
#include "customers/booking/portalchallenge.h"

#include "core/clock/clock.h"
#include "core/errors/failures.h"

#include <QCryptographicHash>

#include <QCoroTimer>

#include <charconv>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// The seed followed by n, kept in one buffer whose tail is rewritten for every attempt.
class Attempt
{
public:
    explicit Attempt(const QByteArray &seedUtf8) : m_text(seedUtf8), m_seedLength(seedUtf8.size())
    {
    }

    // The returned view points into `m_hash` and holds only until the next call, so
    // challengeDigest copies it before its Attempt goes away.
    QByteArrayView digestOf(qint64 n)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_text.truncate(m_seedLength);
        m_text.append(digits, end - digits);
        m_hash.reset();
        m_hash.addData(m_text);
        return m_hash.resultView();
    }

private:
    QByteArray m_text;
    qsizetype m_seedLength;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// The first `difficulty` hexadecimal digits of the digest are zero: whole zero bytes, then the
// high half of the next byte for an odd count.
bool leadsWithZeroDigits(QByteArrayView digest, int difficulty)
{
    // Difficulty 5 gives two whole bytes and one half: a digest starting 00 00 0f passes, 00 00 1f
    // does not.
    const int whole = difficulty / 2;
    for (int i = 0; i < whole; ++i)
        if (digest[i] != 0)
            return false;
    return difficulty % 2 == 0 || (quint8(digest[whole]) >> 4) == 0;
}

QString unverifiable()
{
    return u"No se pudo verificar la reserva. Intenta de nuevo."_s;
}

} // namespace

QByteArray challengeDigest(const QByteArray &seedUtf8, qint64 n)
{
    Attempt attempt(seedUtf8);
    return attempt.digestOf(n).toByteArray().toHex();
}

std::optional<qint64> searchChallenge(const QByteArray &seedUtf8, int difficulty, qint64 first,
                                      qint64 count)
{
    Attempt attempt(seedUtf8);
    for (qint64 n = first; n < first + count; ++n)
        if (leadsWithZeroDigits(attempt.digestOf(n), difficulty))
            return n;
    return std::nullopt;
}

// `clock` is held by reference across the pauses and must outlive the task.
QCoro::Task<qint64> solvePortalChallenge(QString seed, int difficulty, const Core::Clock &clock)
{
    if (difficulty < 0 || difficulty > kHighestChallengeDifficulty)
        throw Core::Failure(unverifiable());
    const QByteArray seedUtf8 = seed.toUtf8();
    const qint64 started = clock.nowMs();
    const qint64 limit = std::chrono::milliseconds(kChallengeSearchLimit).count();
    // Slices cover 0 to 1999, then 2000 to 3999 and so on, so no number is skipped. The time limit
    // is checked only after a slice without an answer, so an answer found late still counts.
    for (qint64 first = 0;; first += kChallengeSlice) {
        if (const std::optional<qint64> found =
                searchChallenge(seedUtf8, difficulty, first, kChallengeSlice))
            co_return *found;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (clock.nowMs() - started > limit)
            throw Core::Failure(unverifiable());
    }
}

} // namespace Customers
