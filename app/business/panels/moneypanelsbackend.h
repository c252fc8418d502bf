#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}

namespace Business::Panels {

// The reads of the money panels: every business's income and expenses of this month, and each
// month's net of a year for all the managed businesses or one of them. Failures are passed on.
class MoneyPanelsBackend
{
public:
    explicit MoneyPanelsBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // Rows of tenant_id, nombre, ingresos and egresos.
    QCoro::Task<Core::Json> loadBalance();
    // Twelve rows of mes, ingresos, egresos and neto.
    QCoro::Task<Core::Json> loadMonthlyNet(int year, std::optional<QString> business);

    Backend::BackendClient &client() { return m_backend; }

private:
    Backend::BackendClient &m_backend;
};

} // namespace Business::Panels
