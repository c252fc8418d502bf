#pragma once

#include "core/session/businesssession.h"

#include <functional>

class QWidget;

namespace Core::Ui {
class Printing;
}
namespace Sale {
class ReceiptPrinter;
}

namespace Sale::Ui {

// What the cash-shift screen takes from other parts of the program. An empty entry hides or skips
// what it serves.
struct ShiftServices
{
    // Sales still waiting in the device's offline queue (asked before a cash cut); when empty, the
    // count kept in the local store is read.
    std::function<int()> countPendingOfflineSales;
    // The weekly picture clean-up, started without waiting after a successful cash cut.
    std::function<void()> purgeOrphanPhotos;
    // Where reprinted receipts go; when empty, the run's printing (the system print dialog).
    std::function<Sale::ReceiptPrinter *()> receiptPrinter;
    // The run's printing.
    Core::Ui::Printing *printing = nullptr;
    // The business-expense screens of the register tab's second tab for managers; when empty, that
    // tab shows its empty state.
    std::function<QWidget *(const Core::SharedBusinessSession &)> businessExpenses;
};

} // namespace Sale::Ui
