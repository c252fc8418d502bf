#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "sale/checkout/checkouthost.h"
#include "sale/checkout/localarticles.h"
#include "sale/checkout/salereceiptdata.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Core::Ui {
struct AppContext;
}

namespace Sale {
class OfflineSaleQueue;
}

namespace Sale::Ui {

// What the checkout uses of other parts of the program; an empty member hides its action or does
// nothing.
struct CheckoutServices
{
    // Builds and prints the customer's receipt; empty hides "Imprimir ticket".
    std::function<QCoro::Task<>(QWidget *context, SaleReceiptData receipt)> printReceipt;
    // Lowers the device's equipment list by the replacement lines a sale charged (and deletes the
    // pictures of the articles used up); empty leaves the list as it is.
    std::function<QCoro::Task<>(Core::SharedBusinessSession session, ArticleQuantities charged)>
        decrementLocalArticles;
    // Picks a customer for a credit sale that has none; empty leaves the cashier to choose one on
    // the sale screen first.
    std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context,
                                                         Core::SharedBusinessSession session)>
        pickCustomer;
};

// Turns the host's cart into a sale: takes the payment, registers the sale or keeps it in the
// offline queue when the backend cannot be reached, empties the cart, files the transfer proof,
// lowers the local articles, refreshes the pending count and the catalog and offers the receipt. A
// copy is cheap; every copy shares one "under way" flag over the payment and the registration, so
// a second call meanwhile does nothing; the cart itself is held (Cart::startCharging) while its
// sale is sent, so no other screen's checkout charges it again. Both end before the sale-done
// dialog: whatever becomes of the receipt, the next sale can be charged. The flow finishes
// (registered or queued, the cart cleared) even when the screen or the whole shell goes meanwhile;
// only its dialogs and notices are skipped then.
class Checkout
{
public:
    Checkout(Core::Ui::AppContext &app, OfflineSaleQueue &queue,
             Core::SharedBusinessSession session, CheckoutServices services = {});

    QCoro::Task<> operator()(std::shared_ptr<CheckoutHost> host) const;
    bool underWay() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Sale::Ui
