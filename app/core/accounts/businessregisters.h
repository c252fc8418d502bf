#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Core {

class LocalStore;

// The read that opening a business starts with: its active registers. Its task uses the object
// only before its first wait, so a flow may hold it and its screen close while the read runs.
class BusinessRegisters
{
public:
    BusinessRegisters(Backend::BackendClient &backend, LocalStore &store)
        : m_backend(backend), m_store(store)
    {
    }

    // The business's active registers (`id`, `nombre`, `sucursal_id` and `sucursales(nombre)`),
    // ordered by name; kept under "cache:cajas:<id>" for when the backend can't be reached.
    QCoro::Task<Json> loadActive(QString tenantId);

private:
    Backend::BackendClient &m_backend;
    LocalStore &m_store;
};

} // namespace Core
