#pragma once

#include "catalog/stock/stockmovement.h"
#include "core/session/businesssession.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace Catalog::Ui {

// Sends one movement's parameters to the backend (`adjustStock` in the program).
using AdjustStock = std::function<QCoro::Task<>(Core::Json params)>;

// Records one purchase or adjustment of `product`: asks for the quantity (and the unit cost of a
// purchase) and a note, sends the movement, tells the outcome and runs `done` once something was
// sent, whatever the answer. Completes when the dialog is closed (and, after a submit, after
// `done`).
QCoro::Task<> openStockMovementDialog(QWidget *context, Core::SharedBusinessSession session,
                                      Core::Json product, StockMovementKind kind,
                                      AdjustStock adjust, std::function<void()> done);

} // namespace Catalog::Ui
