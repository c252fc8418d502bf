#pragma once

#include "core/clock/clock.h"
#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace Core {

class LocalStore;

using RowsLoader = std::function<QCoro::Task<Json>()>;

inline constexpr std::chrono::milliseconds kCachedLoadLimit = std::chrono::seconds(10);

// A read that the local store can stand in for: runs `loader` with a total limit of 10 seconds and
// keeps its rows under "cache:" + key. When the backend cannot be reached (network failure,
// time-out, the unreachable auth variant, any failure that is not an answer), yields the kept copy
// instead, or passes the failure on when there is none. An answered refusal (BackendError) or an
// auth refusal is passed on even when a copy is kept: the copy must not hide the backend's answer.
// A late result after the limit is dropped, never stored. A kept copy that cannot be decoded counts
// as absent. The limit runs on `clock` (the device's by default).
QCoro::Task<Json> loadWithCache(LocalStore &store, QString key, RowsLoader loader,
                                std::chrono::milliseconds limit = kCachedLoadLimit,
                                const Clock &clock = systemClock());

// The kept copy under "cache:" + key, or nothing when absent or not a JSON array.
std::optional<Json> keptRows(const LocalStore &store, const QString &key);

} // namespace Core
