#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "customers/customers/customerbackend.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Customers::Ui {

// The customer form, for a new customer (no row) or for changing `row`. Yields the row as the
// backend stored it, or nothing when nothing was saved: cancelled, an empty name, a credit limit
// that is no amount (a notice says so), a refused write (its sentence is shown) or `context` closed
// before the write.
QCoro::Task<std::optional<Core::Json>> editCustomer(QWidget *context, CustomerBackend customers,
                                                    Core::SharedBusinessSession session,
                                                    std::optional<Core::Json> row = std::nullopt);

} // namespace Customers::Ui
