#pragma once

#include "core/json/row.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Core::Ui {

struct AppContext;

// The simple choice dialog "¿Qué caja es este equipo?": one row per option, no cancel button;
// yields the chosen index, or nothing when it was dismissed.
QCoro::Task<std::optional<int>> showRegisterPicker(QWidget *context, QString title,
                                                   QStringList options);

// Loads the registers, takes the only one or asks which one this device is, and opens the home
// shell above `screen` with the new session; completes when the shell is closed. Fails with
// "El negocio no tiene cajas activas." when there is none. Nothing opens when `screen` is gone.
QCoro::Task<> pickRegisterAndOpenShell(AppContext &app, QWidget *screen, Json businessRow);

// The same inside runWithFeedback: a failure is shown as a notice on `screen`. True when the choice
// ran without failure (whether or not a register was picked).
QCoro::Task<bool> chooseRegisterForBusiness(AppContext &app, QWidget *screen, Json businessRow);

} // namespace Core::Ui
