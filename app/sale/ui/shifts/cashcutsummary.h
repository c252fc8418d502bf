#pragma once

#include "core/json/row.h"

#include <QCoroTask>

class QWidget;

namespace Sale::Ui {

// The content of the cash-cut summary: title, the lines of the answer, "Cerrar".
QWidget *makeCashCutSummary(const Core::Json &answer);

// Shows the summary of a `cerrar_turno` answer over `context` and completes when it is closed.
QCoro::Task<> showCashCutSummary(QWidget *context, Core::Json answer);

} // namespace Sale::Ui
