#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Core {

class LocalStore;

// The backend calls of "Mis negocios": the signed-in user's businesses, whether that user is the
// service's operator, the business types and the creation of a business. Its tasks use the object
// only before their first wait, so a screen may hold it and close while a call runs.
class BusinessDirectory
{
public:
    BusinessDirectory(Backend::BackendClient &backend, LocalStore &store)
        : m_backend(backend), m_store(store)
    {
    }

    // The signed-in user's businesses; the kept copy stands in when the backend can't be reached.
    QCoro::Task<Json> loadMyBusinesses();
    // Whether the signed-in user is the service's operator; a failed check says no.
    QCoro::Task<bool> isOperator();
    // Every business type (`codigo`, `nombre`, `modelo_negocio`) by name.
    QCoro::Task<Json> businessTypes();
    // Creates a business of the type `typeCode`, filled from the type's template.
    QCoro::Task<> createBusiness(QString name, QString typeCode);

private:
    Backend::BackendClient &m_backend;
    LocalStore &m_store;
};

// The cache key of the signed-in user's businesses: "negocios:" followed by the user id.
QString businessesCacheKey(const QString &userId);

} // namespace Core
