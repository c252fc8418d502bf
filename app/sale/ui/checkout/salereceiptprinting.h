#pragma once

#include "sale/checkout/salereceiptdata.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

namespace Core::Ui {
class Printing;
}

namespace Sale::Ui {

// "Imprimir ticket" after a sale: the receipt laid out from the finished sale, printed through
// `printing` (the system's print dialog over `context`). Fails with the reason when it could not
// print; a cancelled dialog prints nothing and says nothing.
QCoro::Task<> printSaleReceipt(Core::Ui::Printing &printing, QPointer<QWidget> context,
                               SaleReceiptData receipt);

} // namespace Sale::Ui
