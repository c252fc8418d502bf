#pragma once

#include "customers/agenda/weeklyschedule.h"

#include <QCoroTask>

#include <memory>

class QWidget;

namespace Customers::Ui {

// "Horario de …": the seven weekday chips and the opening and closing times, edited in
// `schedule`. True for "Guardar" (or Enter), false for "Cancelar" or when dismissed.
QCoro::Task<bool> showWeeklyScheduleDialog(QWidget *context, QString resourceName,
                                           std::shared_ptr<WeeklySchedule> schedule);

} // namespace Customers::Ui
