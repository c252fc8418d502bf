#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace Core {
class Clock;
}

// The proof of work the booking page does before it books: the smallest n >= 0 such that the
// SHA-256 of the seed followed by n in decimal (as UTF-8) begins with `difficulty` zero hexadecimal
// digits. Every booking thus costs the booking device some computation.
namespace Customers {

// What one search is allowed: a difficulty above the highest would not end in useful time, and a
// search that has run this long is given up (the booking is then not sent).
inline constexpr int kHighestChallengeDifficulty = 8;
inline constexpr std::chrono::seconds kChallengeSearchLimit{60};
// Attempts between two pauses of the search, in which the page redraws.
inline constexpr qint64 kChallengeSlice = 2000;

// The lower-case hexadecimal SHA-256 of the UTF-8 text `seed` + `n`.
QByteArray challengeDigest(const QByteArray &seedUtf8, qint64 n);

// The first n of [first, first + count) that answers the challenge; nothing when none does.
std::optional<qint64> searchChallenge(const QByteArray &seedUtf8, int difficulty, qint64 first,
                                      qint64 count);

// Searches on the calling thread in slices of kChallengeSlice attempts, with a zero-length pause
// after each, so the event loop keeps drawing and answering. Fails with "No se pudo verificar la
// reserva. Intenta de nuevo." when the difficulty is outside 0..kHighestChallengeDifficulty or
// the search passes kChallengeSearchLimit on `clock`.
QCoro::Task<qint64> solvePortalChallenge(QString seed, int difficulty, const Core::Clock &clock);

} // namespace Customers
