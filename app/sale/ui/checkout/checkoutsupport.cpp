/*
 * Owns the run's offline queue and connects it to the checkouts, the screens and the home shell.
 * install() puts functions into `app.lent`; the one that delivers the queue holds the support
 * object strongly, so the object lives at least as long as that function.
 */
#include "sale/ui/checkout/checkoutsupport.h"

#include "core/ui/app/appcontext.h"
#include "core/ui/shell/homeshellservices.h"
#include "sale/outbox/offlinesalequeue.h"
#include "sale/ui/outbox/rejectedsalesdialog.h"
#include "sale/ui/payment/paymentsettingssave.h"

#include <QPointer>

namespace Sale::Ui {

CheckoutSupport::CheckoutSupport(Core::Ui::AppContext &app, CheckoutServices services)
    : m_app(app), m_queue(std::make_unique<OfflineSaleQueue>(app.store, app.backend, app.clock)),
      m_services(std::move(services))
{
}

// Defined here because destroying the unique_ptr needs the full OfflineSaleQueue type, which the
// header only declares.
CheckoutSupport::~CheckoutSupport() = default;

std::function<QCoro::Task<>(std::shared_ptr<CheckoutHost>)>
CheckoutSupport::checkoutFor(Core::SharedBusinessSession session)
{
    // Each call makes a Checkout with its own "under way" flag; between two of them, only the hold
    // on the cart prevents a double charge.
    return Checkout(m_app, *m_queue, std::move(session), m_services);
}

std::function<void(QObject *, std::function<void()>)> CheckoutSupport::deliveryWatch()
{
    QPointer<OfflineSaleQueue> queue = m_queue.get();
    return [queue](QObject *receiver, std::function<void()> delivered) {
        // With `receiver` as context the connection ends when it is destroyed; if the queue has
        // already gone, nothing is connected.
        if (queue)
            QObject::connect(queue, &OfflineSaleQueue::salesDelivered, receiver,
                             [delivered = std::move(delivered)] { delivered(); });
    };
}

std::shared_ptr<CheckoutSupport> CheckoutSupport::install(Core::Ui::AppContext &app,
                                                          CheckoutServices services)
{
    auto support = std::make_shared<CheckoutSupport>(app, std::move(services));
    std::weak_ptr<CheckoutSupport> weak = support;
    Core::Ui::HomeShellServices &lent = app.lent.obtain<Core::Ui::HomeShellServices>();
    lent.deliverOfflineQueue = [support](QWidget *shell) {
        return flushOfflineSales(shell, support->queue(), support->m_rejectedDialogOpen);
    };
    // Holds the object weakly and counts 0 pending sales once it is gone.
    lent.pendingOfflineSales = [weak] {
        const std::shared_ptr<CheckoutSupport> alive = weak.lock();
        return alive ? alive->queue().countPendingOfflineSales() : 0;
    };
    Backend::BackendClient *backend = &app.backend;
    lent.promptPaymentMethods = [backend](QWidget *shell, Core::SharedBusinessSession session) {
        return promptPaymentMethodsOnFirstRun(shell, *backend, std::move(session));
    };
    return support;
}

} // namespace Sale::Ui
