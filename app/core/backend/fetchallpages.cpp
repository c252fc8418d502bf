/*
 * Gathers a whole result into one array by running offset pages one after another, each awaited
 * before the next is built.
 */
#include "core/backend/fetchallpages.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Backend {

QCoro::Task<Core::Json> fetchAllPages(BackendClient &backend, std::function<Query()> build)
{
    Core::Json rows = Core::Json::array();
    for (;;) {
        Query query = build();
        query.offset(qint64(rows.size())).limit(kPageSize);
        Core::Json page = co_await backend.run(std::move(query));
        if (!page.is_array())
            throw Core::NetworkError(u"El servidor envió una página que no es una lista."_s);
        const size_t count = page.size();
        for (auto &row : page)
            rows.push_back(std::move(row));
        // Only a short page ends the loop: 1000 rows take three requests, the last one returning
        // none.
        if (qint64(count) < kPageSize)
            break;
    }
    co_return rows;
}

} // namespace Backend
