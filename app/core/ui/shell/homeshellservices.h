#pragma once

#include "core/session/businesssession.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace Core::Ui {

// What the home shell takes from the modules, lent through the run's services (the sale module
// fills it when it registers). An empty entry is skipped.
struct HomeShellServices
{
    // Delivers the offline sale queue (the shell calls it at opening and every 30 seconds, passing
    // itself for the notices and dialogs of the run).
    std::function<QCoro::Task<>(QWidget *shell)> deliverOfflineQueue;
    // How many sales wait in the offline queue; when empty, the shell counts the stored entries
    // itself.
    std::function<int()> pendingOfflineSales;
    // After the shell's first frame: asks for the business's payment methods when it never chose
    // them.
    std::function<QCoro::Task<>(QWidget *shell, SharedBusinessSession session)>
        promptPaymentMethods;
};

} // namespace Core::Ui
