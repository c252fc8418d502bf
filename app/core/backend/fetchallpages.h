#pragma once

#include "core/backend/query.h"
#include "core/json/row.h"

#include <QCoroTask>

#include <functional>

namespace Backend {

class BackendClient;

inline constexpr qint64 kPageSize = 500;

// Every row of a query, in its order: runs a fresh query from `build` with offset = rows so far and
// limit = 500 until a page holds fewer than 500 rows. The query must carry a total order (order by
// `id` last) so pages neither repeat nor skip rows. Any failing page fails the whole read. No time
// limit of its own: wrap it in withTimeout when one is needed.
QCoro::Task<Core::Json> fetchAllPages(BackendClient &backend, std::function<Query()> build);

// Every row of a query in the order of `key` (a unique, never null column, `id` by default), read
// in pages of 500 where each page asks for the rows whose key is greater than the last one read.
// Each page costs the backend the same however deep into the table it starts, where an offset has
// it pass over every row before it, so a large table loads in linear time. `build` gives the query
// with its filters and without an order; the key's order and limit are added here. Any failing
// page fails the whole read; no time limit of its own.
QCoro::Task<Core::Json> fetchAllPagesByKey(BackendClient &backend, std::function<Query()> build,
                                           QString key = QStringLiteral("id"));

} // namespace Backend
