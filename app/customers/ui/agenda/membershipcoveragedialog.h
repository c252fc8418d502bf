#pragma once

#include "core/json/row.h"
#include "customers/agenda/agendabackend.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core {
class Clock;
}

namespace Customers::Ui {

// "¿Cubrir con membresía o paquete?": one entry per row, then "No, cobrar normal". The tapped row,
// or nothing for the last entry or when dismissed.
QCoro::Task<std::optional<Core::Json>> showMembershipCoverageDialog(QWidget *context,
                                                                    Core::Json rows);

// The covering membership the user chose for the service, asked over `context`, or nothing.
QCoro::Task<std::optional<Core::Json>>
findCoveringMembership(QWidget *context, AgendaBackend agenda, const Core::Clock &clock,
                       QString customerId, QString serviceId, double sessions = 1);

} // namespace Customers::Ui
