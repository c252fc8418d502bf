#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Business {

// The service operator's calls: every business of the system, one business opened as its master
// account, and its active switch. The backend refuses them to anyone who is not an operator;
// failures are passed on for the console to show.
class OperatorBackend
{
public:
    explicit OperatorBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // The rows of admin_tenants, in the backend's order.
    QCoro::Task<Core::Json> loadAllBusinesses();
    // The business as a row of the user's own businesses, with the role "admin".
    QCoro::Task<Core::Json> businessToOpen(QString tenantId);
    // Switches the business on or off; its plan stays as it is.
    QCoro::Task<> setBusinessActive(QString tenantId, bool active);

private:
    Backend::BackendClient &m_backend;
};

} // namespace Business
