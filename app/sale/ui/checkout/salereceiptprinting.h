#pragma once

#include "sale/checkout/salereceiptdata.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

namespace Sale::Ui {

// "Imprimir ticket" after a sale: the receipt laid out from the finished sale, printed through the
// system's print dialog over `context`. Fails with the reason when it could not print; a cancelled
// dialog prints nothing and says nothing.
QCoro::Task<> printSaleReceipt(QPointer<QWidget> context, SaleReceiptData receipt);

} // namespace Sale::Ui
