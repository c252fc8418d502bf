#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QCoroTask>

class QWidget;

namespace Backend {
class BackendClient;
}

namespace Sale::Ui {

// Writes `changes` (a map holding `cobro`) into the business's configuration, showing "Formas de
// pago guardadas" or the failure; on success every holder of the session sees the new document.
// Yields whether it was saved.
QCoro::Task<bool> savePaymentMethodSettings(QWidget *context, Backend::BackendClient &backend,
                                            Core::SharedBusinessSession session,
                                            Core::Json changes);

// After the home shell's first frame: a manager or master account of a business that never chose
// its payment methods is asked for them, and the answer is saved while the shell is still shown.
QCoro::Task<> promptPaymentMethodsOnFirstRun(QWidget *shell, Backend::BackendClient &backend,
                                             Core::SharedBusinessSession session);

} // namespace Sale::Ui
