#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Business {

// The members of one business against the backend. Failures are passed on for the screens to
// show; the backend refuses whatever the caller's role does not allow.
class TeamBackend
{
public:
    TeamBackend(Backend::BackendClient &backend, QString tenantId);

    // Every member (email, rol, titular, usuario_id), the owner first.
    QCoro::Task<Core::Json> loadMembers();
    QCoro::Task<> changeRole(QString userId, QString role);
    QCoro::Task<> removeMember(QString userId);
    // Creates a confirmed login with that password and makes it a member. A refusal of the
    // backend fails with a PlainMessage of its `error` text, or "No se pudo crear el correo".
    QCoro::Task<> createAccount(QString email, QString password, QString role);
    // Gives an existing account (the e-mail as typed) the role in this business.
    QCoro::Task<> authorize(QString email, QString role);

    const QString &tenantId() const { return m_tenantId; }

private:
    Backend::BackendClient &m_backend;
    QString m_tenantId;
};

} // namespace Business
