#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

namespace StandIn {

// Sliding-window counters kept in memory (per key: the times of the counted hits).
class RateLimiter
{
public:
    // Counts one hit under `key` unless `limit` hits already fall in the last `windowSeconds`;
    // then yields the whole seconds until the oldest of them leaves the window (nothing counted).
    std::optional<int> hit(const QString &key, int limit, int windowSeconds);
    // Same answer as hit() without counting.
    std::optional<int> check(const QString &key, int limit, int windowSeconds);

private:
    std::optional<int> evaluate(const QString &key, int limit, int windowSeconds, bool record);
    std::mutex m_mutex;
    QHash<QString, std::deque<qint64>> m_hits;
};

} // namespace StandIn
