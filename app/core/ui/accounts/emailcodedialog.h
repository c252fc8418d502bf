#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

class QWidget;

namespace Backend {
class BackendClient;
}
namespace Core {
class LocalStore;
}

namespace Core::Ui {

struct AppContext;

// Calls the edge function `codigo-verificacion` and turns its refusals into sentences: 429 becomes
// the wait sentence (or the one-hour sentence from 600 seconds on), any other refusal the
// function's own `error` with the attempts left. Failures without an answer pass on unchanged.
QCoro::Task<Json> callVerificationCode(Backend::BackendClient &backend, Json body);

// The sentence for a refusal of `codigo-verificacion` (status and decoded body).
QString verificationRefusalText(int status, const Json &body);

// The code as sent: the typed text with everything but ASCII digits removed.
QString codeDigits(const QString &typed);

// A stable text naming this installation, made once and kept in the local store.
QCoro::Task<QString> deviceIdentifier(Core::LocalStore &store);
// "Windows · " and the computer's host name.
QString deviceName();

// The "¿Olvidaste tu contraseña?" dialog: step 1 asks for a code by e-mail, step 2 signs in with it
// (raising the password-change flag first). Completes when the dialog closes.
QCoro::Task<> showEmailCodeDialog(AppContext &app, QWidget *context, QString startEmail);

} // namespace Core::Ui
