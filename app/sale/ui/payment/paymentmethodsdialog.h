#pragma once

#include "core/json/row.h"
#include "sale/payment/paymentmethodsettings.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Sale::Ui {

// Lets a manager choose the payment methods the registers offer and the suggested exchange rates.
// Yields the new `cobro` map, or nothing when cancelled or dismissed. The first-run form cannot be
// dismissed and has no "Cancelar". Nothing is stored here: the caller keeps the result.
QCoro::Task<std::optional<Core::Json>>
showPaymentMethodsDialog(QWidget *context, PaymentMethodSettings settings, bool firstRun = false);

} // namespace Sale::Ui
