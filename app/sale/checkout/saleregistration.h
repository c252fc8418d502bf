#pragma once

#include "core/json/row.h"

#include <QCoroTask>

#include <chrono>

namespace Backend {
class BackendClient;
}

namespace Sale {

// The limit of each call of a sale registration.
inline constexpr std::chrono::milliseconds SaleCallLimit{15000};

// Sends one sale: `registrar_venta` with the document within `limit`,
// whose failure (the time-out included) is passed on; then, for a document charging a quotation,
// the quotation's marking, whose failure is ignored: the sale is registered by then.
QCoro::Task<> registerSale(Backend::BackendClient &backend, Core::Json document,
                           std::chrono::milliseconds limit = SaleCallLimit);

} // namespace Sale
