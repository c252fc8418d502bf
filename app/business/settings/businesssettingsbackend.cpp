/*
 * Builds the queries and procedure calls behind the business settings page and hands back their
 * answers or failures unchanged. The methods share nothing but the reference to the backend, which
 * has to outlive every running task. Texts come in by value, so each task owns what it still needs
 * after a wait.
 */
#include "business/settings/businesssettingsbackend.h"

#include "business/settings/businessconfiguration.h"
#include "core/backend/backend.h"

using namespace Qt::StringLiterals;

namespace Business {

QCoro::Task<Core::Json> BusinessSettingsBackend::auditLog(QString tenantId)
{
    Backend::Query query(u"auditoria"_s);
    // The descending order decides which 50 entries the limit keeps; ascending would yield the
    // oldest.
    query.select(u"creado_en,tabla,operacion,datos"_s)
        .eq(u"tenant_id"_s, tenantId)
        .order(u"creado_en"_s, Backend::Order::Descending)
        .limit(50);
    auto reading = m_backend.run(std::move(query));
    co_return co_await reading;
}

QCoro::Task<Core::Json> BusinessSettingsBackend::activeBusinessTypes()
{
    Backend::Query query(u"giros"_s);
    query.select(u"codigo,nombre"_s).eq(u"activo"_s, true).order(u"nombre"_s);
    auto reading = m_backend.run(std::move(query));
    co_return co_await reading;
}

QCoro::Task<> BusinessSettingsBackend::changeBusinessType(QString tenantId, QString typeCode)
{
    Core::Json params = Core::Json::object();
    params["p_tenant_id"] = Core::toStd(tenantId);
    params["p_giro"] = Core::toStd(typeCode);
    auto changing = m_backend.rpc(u"cambiar_giro"_s, std::move(params));
    co_await changing;
}

QCoro::Task<> BusinessSettingsBackend::deleteBusiness(QString email, QString password,
                                                      QString tenantId)
{
    Backend::BackendClient *backend = &m_backend; // the object may be gone after the sign-in
    auto signingIn = backend->auth().signInWithPassword(std::move(email), std::move(password));
    // The sign-in has to finish first: a failure thrown here ends the task before the deletion is
    // sent.
    co_await signingIn;
    Core::Json params = Core::Json::object();
    params["p_tenant_id"] = Core::toStd(tenantId);
    auto deleting = backend->rpc(u"eliminar_negocio"_s, std::move(params));
    co_await deleting;
}

QCoro::Task<> BusinessSettingsBackend::storeConfiguration(Core::SharedBusinessSession session,
                                                          Core::Json document)
{
    // The shared function also updates the session, which it takes by value and so keeps alive
    // until the write has been answered.
    auto storing = storeBusinessConfiguration(m_backend, std::move(session), std::move(document));
    co_await storing;
}

std::optional<QString> BusinessSettingsBackend::signedInEmail() const
{
    const std::optional<Backend::AuthUser> user = m_backend.auth().currentUser();
    if (!user)
        return std::nullopt;
    return user->email;
}

TeamBackend BusinessSettingsBackend::team(QString tenantId) const
{
    return TeamBackend(m_backend, std::move(tenantId));
}

} // namespace Business
