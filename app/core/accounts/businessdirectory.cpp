/*
 * Wraps the backend calls about a user's businesses as tasks. Only the list of businesses goes
 * through the local cache; the other calls need the backend to answer. Failures reach the caller,
 * except in the operator check, which turns them into false.
 */
#include "core/accounts/businessdirectory.h"

#include "core/accounts/businesslist.h"
#include "core/backend/backend.h"
#include "core/cache/cachedloader.h"
#include "core/wire.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Core {

QString businessesCacheKey(const QString &userId)
{
    return u"negocios:"_s + userId;
}

QCoro::Task<Json> BusinessDirectory::loadMyBusinesses()
{
    // The loader captures this pointer rather than `this`, because it can still be running after
    // the directory object is gone.
    Backend::BackendClient *backend = &m_backend;
    const std::optional<Backend::AuthUser> user = backend->auth().currentUser();
    // With nobody signed in the id is empty and the key is just "negocios:"; otherwise each user
    // has a separate copy.
    const QString userId = user ? user->id : QString();
    // Not a coroutine itself: the cached loader may give up on it while it still runs.
    RowsLoader loader = [backend] {
        return backend->rpc(QString::fromLatin1(Wire::rpcMyBusinesses));
    };
    auto loading = loadWithCache(m_store, businessesCacheKey(userId), std::move(loader));
    co_return co_await loading;
}

QCoro::Task<bool> BusinessDirectory::isOperator()
{
    try {
        auto asking = m_backend.rpc(QString::fromLatin1(Wire::rpcIsOperator));
        const Json answer = co_await asking;
        // Only a JSON true counts: null, a number or the text "true" gives false.
        co_return answer.is_boolean() && answer.get<bool>();
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<Json> BusinessDirectory::businessTypes()
{
    auto reading = m_backend.run(
        m_backend.from(u"giros"_s).select(u"codigo, nombre, modelo_negocio"_s).order(u"nombre"_s));
    co_return co_await reading;
}

QCoro::Task<> BusinessDirectory::createBusiness(QString name, QString typeCode)
{
    auto creating = m_backend.rpc(QString::fromLatin1(Wire::rpcCreateBusiness),
                                  createBusinessParams(name, typeCode));
    co_await creating;
}

} // namespace Core
