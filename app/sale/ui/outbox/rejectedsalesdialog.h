#pragma once

#include "core/json/row.h"

#include <QCoroTask>

#include <vector>

class QWidget;

namespace Sale {
class OfflineSaleQueue;
}

namespace Sale::Ui {

// Lists the sales the backend refused (when each was made and why); "Enterado" removes those listed
// from the rejected list. Cannot be dismissed by a tap outside.
QCoro::Task<> showRejectedSales(QWidget *shell, OfflineSaleQueue &queue,
                                std::vector<Core::Json> entries);

// One delivery of the queue from the home shell: sends what waits, tells how many left the queue
// and shows the refused ones, unless their dialog is already open (`rejectedDialogOpen` is the
// shell's). Notices and dialogs appear only while the shell is still shown.
QCoro::Task<> flushOfflineSales(QWidget *shell, OfflineSaleQueue &queue,
                                std::shared_ptr<bool> rejectedDialogOpen);

} // namespace Sale::Ui
