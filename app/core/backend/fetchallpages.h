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

} // namespace Backend
