#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Sale {

// Writes `document` as the whole configuration of the business `tenantId`. A write the backend
// answers without a row (row security hides a business the user may not change) fails with "No
// tienes permiso para cambiar las formas de pago de este negocio."
QCoro::Task<> storePaymentConfiguration(Backend::BackendClient &backend, QString tenantId,
                                        Core::Json document);

} // namespace Sale
