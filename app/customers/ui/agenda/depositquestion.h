#pragma once

#include <QCoroTask>

class QWidget;

namespace Customers::Ui {

// Run by the register after its first frame: asks the amount of the deposit line the book left in
// its cart ("Anticipo · …", "Monto a cobrar", "Cobrar") and charges it, or drops the line.
QCoro::Task<> chargeAppointmentDeposit(QWidget *saleScreen);

} // namespace Customers::Ui
