#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Customers::Ui {

// The sheet of a card: the service, the customer with the phone and the notes, and for an active
// appointment "Cobrar", "Reprogramar", "No asistió" and "Cancelar cita". Yields "cobrar",
// "reprogramar", "no_show" or "cancelada", or nothing when it was closed without one.
QCoro::Task<std::optional<QString>> showAppointmentSheet(QWidget *context, Core::Json appointment);

} // namespace Customers::Ui
