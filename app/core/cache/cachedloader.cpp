#include "core/cache/cachedloader.h"

#include "core/async/withtimeout.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace Core {

Q_LOGGING_CATEGORY(lcCache, "vendalia.store.cache")

std::optional<Json> keptRows(const LocalStore &store, const QString &key)
{
    const std::optional<QString> text = store.getText(u"cache:"_s + key);
    if (!text)
        return std::nullopt;
    std::optional<Json> rows = parseJson(*text);
    if (!rows || !rows->is_array()) {
        qCWarning(lcCache) << "the kept copy of" << key << "cannot be read; treating it as absent";
        return std::nullopt;
    }
    return rows;
}

// Whether a failure is final (the backend or the auth service answered no) rather than "no answer".
static bool isAnsweredRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &) {
        return true;
    } catch (const AuthError &e) {
        return !e.unreachable();
    } catch (...) {
        return false;
    }
}

QCoro::Task<Json> loadWithCache(LocalStore &store, QString key, RowsLoader loader,
                                std::chrono::milliseconds limit, const Clock &clock)
{
    co_await store.load();
    std::exception_ptr failure;
    std::optional<Json> rows;
    try {
        // The loader object lives as long as its task: a loader that outlasts the limit still runs
        // on its own captures after this call has returned.
        auto keep = std::make_shared<RowsLoader>(std::move(loader));
        auto load = [](std::shared_ptr<RowsLoader> f) -> QCoro::Task<Json> {
            co_return co_await (*f)();
        }(keep);
        rows = co_await Backend::withTimeout(std::move(load), limit, clock);
    } catch (...) {
        failure = std::current_exception();
    }
    if (rows) {
        // The fresh rows are the answer even when keeping their copy fails: a full disk must not
        // turn a successful read into an error.
        // Rows as they were kept already make no write: the store is one file, so every write
        // costs as much as all the kept copies together.
        try {
            QString text = dumpJson(*rows);
            if (store.getText(u"cache:"_s + key) != text)
                co_await store.setText(u"cache:"_s + key, std::move(text));
        } catch (const LocalError &) {
            qCWarning(lcCache) << "the copy of" << key << "could not be kept";
        }
        co_return std::move(*rows);
    }
    if (isAnsweredRefusal(failure))
        std::rethrow_exception(failure);
    if (std::optional<Json> kept = keptRows(store, key))
        co_return std::move(*kept);
    std::rethrow_exception(failure);
}

} // namespace Core
