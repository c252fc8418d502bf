#pragma once

#include "core/json/row.h"
#include "customers/agenda/agendabackend.h"

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace Customers {

// What the membership question needs of the screen that asks it.
struct CoverageHooks
{
    std::function<bool()> screenShown;
    // The question "¿Cubrir con membresía o paquete?" over the rows: the chosen row or nothing.
    std::function<QCoro::Task<std::optional<Core::Json>>(Core::Json rows)> choose;
    std::function<void(QString)> notice;
};

// The customer's membership the user chose to cover the service for `sessions` sessions, or
// nothing: none covers it, the read failed (after a notice), the user declined or the screen
// went away.
QCoro::Task<std::optional<Core::Json>> findCoveringMembership(AgendaBackend backend,
                                                              CoverageHooks hooks,
                                                              QString customerId, QString serviceId,
                                                              double sessions, QDate today);

} // namespace Customers
