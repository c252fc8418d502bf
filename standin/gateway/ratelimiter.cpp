/*
 * Keeps the hit times of each key oldest first; both public calls end in evaluate(), which drops
 * expired times, then refuses or records under one lock.
 */
#include "gateway/ratelimiter.h"

#include <QDateTime>

namespace StandIn {

std::optional<int> RateLimiter::hit(const QString &key, int limit, int windowSeconds)
{
    return evaluate(key, limit, windowSeconds, true);
}

std::optional<int> RateLimiter::check(const QString &key, int limit, int windowSeconds)
{
    return evaluate(key, limit, windowSeconds, false);
}

std::optional<int> RateLimiter::evaluate(const QString &key, int limit, int windowSeconds,
                                         bool record)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 windowMs = qint64(windowSeconds) * 1000;
    std::lock_guard lock(m_mutex);
    auto &hits = m_hits[key];
    while (!hits.empty() && hits.front() <= now - windowMs)
        hits.pop_front();
    if (int(hits.size()) >= limit) {
        const qint64 waitMs = hits.front() + windowMs - now;
        // Rounded up to whole seconds and at least 1: 1200 ms gives (1200 + 999) / 1000 = 2.
        return int(std::max<qint64>(1, (waitMs + 999) / 1000));
    }
    if (record)
        hits.push_back(now);
    return std::nullopt;
}

} // namespace StandIn
