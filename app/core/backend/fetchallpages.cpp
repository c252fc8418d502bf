/*
 * Two coroutine loops gather a result of any length into one JSON array. Both send a freshly built
 * query, hand the reply to appendPage and let its count decide whether to go on. They differ in
 * how the next page finds its start: by the number of rows held, or by the key of the last row.
 */
#include "core/backend/fetchallpages.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Backend {

namespace {

// Appends a page's rows; gives how many it held.
size_t appendPage(Core::Json &rows, Core::Json page)
{
    if (!page.is_array())
        throw Core::NetworkError(u"El servidor envió una página que no es una lista."_s);
    const size_t count = page.size();
    for (auto &row : page)
        rows.push_back(std::move(row));
    return count;
}

} // namespace

QCoro::Task<Core::Json> fetchAllPages(BackendClient &backend, std::function<Query()> build)
{
    Core::Json rows = Core::Json::array();
    for (;;) {
        Query query = build();
        query.offset(qint64(rows.size())).limit(kPageSize);
        Core::Json page = co_await backend.run(std::move(query));
        // A full page does not prove the end: 1000 rows take three requests, with 500, 500 and 0
        // rows.
        if (qint64(appendPage(rows, std::move(page))) < kPageSize)
            break;
    }
    co_return rows;
}

QCoro::Task<Core::Json> fetchAllPagesByKey(BackendClient &backend, std::function<Query()> build,
                                           QString key)
{
    Core::Json rows = Core::Json::array();
    const std::string keyName = key.toStdString();
    for (;;) {
        Query query = build();
        // The first page has no lower bound. Later ones need the key in the last row, so a select
        // list in `build` that leaves it out fails here once a full page has come.
        if (!rows.empty()) {
            const Core::Json &last = rows.back();
            const auto it = last.is_object() ? last.find(keyName) : last.end();
            if (!last.is_object() || it == last.end() || it->is_null())
                throw Core::NetworkError(
                    u"El servidor envió una página sin la clave de sus filas."_s);
            query.gt(key, FilterValue(*it));
        }
        query.order(key).limit(kPageSize);
        Core::Json page = co_await backend.run(std::move(query));
        if (qint64(appendPage(rows, std::move(page))) < kPageSize)
            break;
    }
    co_return rows;
}

} // namespace Backend
