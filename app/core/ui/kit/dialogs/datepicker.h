#pragma once

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core::Ui {

// A modal calendar from `first` to `last`, opened at `initial` (kept within that range), with an
// optional help text over it. The chosen date, or nothing when dismissed ("Cancelar", Escape, a tap
// outside). Only the calendar dates count.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate first, QDate initial, QDate last,
                                           QString helpText = {});

} // namespace Core::Ui
