#pragma once

#include "core/session/businesssession.h"
#include "sale/checkout/checkouthost.h"
#include "sale/ui/checkout/checkout.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace Core::Ui {
struct AppContext;
}

namespace Sale {
class OfflineSaleQueue;
}

namespace Sale::Ui {

// The checkout's whole-run part: the one offline queue of the run, the services the checkout uses
// and what the home shell asks of them.
class CheckoutSupport
{
public:
    explicit CheckoutSupport(Core::Ui::AppContext &app, CheckoutServices services = {});
    ~CheckoutSupport();

    OfflineSaleQueue &queue() { return *m_queue; }
    CheckoutServices &services() { return m_services; }

    // The entry the sale screen calls when the cashier presses "Cobrar".
    std::function<QCoro::Task<>(std::shared_ptr<CheckoutHost>)>
    checkoutFor(Core::SharedBusinessSession session);
    // Tells a screen (while it lives) each time the queue delivered sales.
    std::function<void(QObject *receiver, std::function<void()> delivered)> deliveryWatch();

    // Lends the home shell its services (delivery of the queue, its pending count, the first-run
    // question about payment methods) over this run's queue; the delivery keeps the returned
    // object alive.
    static std::shared_ptr<CheckoutSupport> install(Core::Ui::AppContext &app,
                                                    CheckoutServices services = {});

private:
    Core::Ui::AppContext &m_app;
    std::unique_ptr<OfflineSaleQueue> m_queue;
    CheckoutServices m_services;
    std::shared_ptr<bool> m_rejectedDialogOpen = std::make_shared<bool>(false);
};

} // namespace Sale::Ui
