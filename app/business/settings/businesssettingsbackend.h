#pragma once

#include "business/team/teambackend.h"
#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}

namespace Business {

// The backend calls of the "Ajustes" tab's business page. Failures are passed on for the page to
// show. Its tasks use the object only before their first wait, so a page may close while one runs.
class BusinessSettingsBackend
{
public:
    explicit BusinessSettingsBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // The business's 50 newest audit entries (`creado_en`, `tabla`, `operacion`, `datos`).
    QCoro::Task<Core::Json> auditLog(QString tenantId);
    // The active business types (`codigo`, `nombre`) by name.
    QCoro::Task<Core::Json> activeBusinessTypes();
    // Turns the business into one of type `typeCode` (its modules follow the type).
    QCoro::Task<> changeBusinessType(QString tenantId, QString typeCode);
    // Signs in again with the owner's e-mail and password, then deletes the business.
    QCoro::Task<> deleteBusiness(QString email, QString password, QString tenantId);
    // Stores `document` as the business's whole configuration (see storeBusinessConfiguration).
    QCoro::Task<> storeConfiguration(Core::SharedBusinessSession session, Core::Json document);

    // The signed-in user's e-mail, when someone is signed in.
    std::optional<QString> signedInEmail() const;
    // The members of the business `tenantId`.
    TeamBackend team(QString tenantId) const;

private:
    Backend::BackendClient &m_backend;
};

} // namespace Business
