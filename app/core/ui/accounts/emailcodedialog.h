#pragma once

#include "core/accounts/emailcodesignin.h"

#include <QString>

#include <QCoroTask>

class QWidget;

namespace Core::Ui {

// The "¿Olvidaste tu contraseña?" dialog: step 1 asks for a code by e-mail, step 2 signs in with it
// (raising the password-change flag first). Completes when the dialog closes.
QCoro::Task<> showEmailCodeDialog(Core::EmailCodeSignIn calls, QWidget *context,
                                  QString startEmail);

} // namespace Core::Ui
