/*
 * Turns each team operation into one backend request bound to the business in m_tenantId. Listing
 * and authorizing go through remote procedures, role changes and removals act on the memberships
 * table, and account creation calls a server function. The methods are coroutines that take their
 * texts by value, so the arguments stay valid while a request is pending. The client is held by
 * reference and must outlive this object.
 */
#include "business/team/teambackend.h"

#include "business/wire.h"
#include "core/backend/backend.h"
#include "core/backend/functionerror.h"
#include "core/backend/functions.h"
#include "core/errors/failures.h"

using namespace Qt::StringLiterals;

namespace Business {

namespace {

QString w(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

TeamBackend::TeamBackend(Backend::BackendClient &backend, QString tenantId)
    : m_backend(backend), m_tenantId(std::move(tenantId))
{
}

QCoro::Task<Core::Json> TeamBackend::loadMembers()
{
    auto reading =
        m_backend.rpc(w(Wire::rpcMembers), Core::Json{{"p_tenant_id", Core::toStd(m_tenantId)}});
    Core::Json members = co_await reading;
    // A reply that is not a list, such as null, becomes an empty list, so callers can iterate
    // without checking.
    co_return members.is_array() ? members : Core::Json::array();
}

QCoro::Task<> TeamBackend::changeRole(QString userId, QString role)
{
    Backend::Query update(w(Wire::memberships));
    // Both filters are needed: without the tenant one the update would address the user's
    // memberships in other businesses too, and without the user one every member of this business.
    update.update(Core::Json{{Wire::rol, Core::toStd(role)}})
        .eq(w(Wire::tenant_id), m_tenantId)
        .eq(w(Wire::usuario_id), userId);
    auto changing = m_backend.run(std::move(update));
    co_await changing;
}

QCoro::Task<> TeamBackend::removeMember(QString userId)
{
    Backend::Query remove(w(Wire::memberships));
    // The same pair of filters limits the delete to this user's membership in this business; the
    // request does not address the login itself.
    remove.remove().eq(w(Wire::tenant_id), m_tenantId).eq(w(Wire::usuario_id), userId);
    auto removing = m_backend.run(std::move(remove));
    co_await removing;
}

QCoro::Task<> TeamBackend::createAccount(QString email, QString password, QString role)
{
    Core::Json body{{"tenant_id", Core::toStd(m_tenantId)},
                    {"correo", Core::toStd(email)},
                    {"password", Core::toStd(password)},
                    {"rol", Core::toStd(role)}};
    auto creating = m_backend.functions().invoke(w(Wire::fnUsers), std::move(body));
    // Only a FunctionError is translated into a message here; any other exception reaches the
    // caller unchanged. The reply of a successful call is not used.
    try {
        co_await creating;
    } catch (const Backend::FunctionError &refused) {
        const Core::Json &reply = refused.body();
        // The order of the tests matters: `[]` on a const JSON object requires the key to exist.
        // {"error": "X"} shows X, while {"error": 5} or a list falls through to the fixed text.
        if (reply.is_object() && reply.contains("error") && reply["error"].is_string())
            throw Core::PlainMessage(Core::fromStd(reply["error"].get<std::string>()));
        throw Core::PlainMessage(u"No se pudo crear el correo"_s);
    }
}

QCoro::Task<> TeamBackend::authorize(QString email, QString role)
{
    auto adding =
        m_backend.rpc(w(Wire::rpcAddMember), Core::Json{{"p_tenant_id", Core::toStd(m_tenantId)},
                                                        {"p_email", Core::toStd(email)},
                                                        {"p_rol", Core::toStd(role)}});
    co_await adding;
}

} // namespace Business
