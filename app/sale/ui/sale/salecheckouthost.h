#pragma once

#include "sale/checkout/checkouthost.h"

#include <QPointer>

#include <functional>

namespace Sale {

class SaleScreen;

// The checkout's view of the sale screen that started it: weak pointers to the screen and the
// shell's cart, so a screen closed mid-sale is simply gone for the checkout.
class SaleCheckoutHost final : public CheckoutHost
{
public:
    SaleCheckoutHost(SaleScreen *screen, Cart *cart, std::function<void()> refreshPendingCount);

    QPointer<Cart> cart() const override { return m_cart; }
    QWidget *hostWidget() const override;
    bool stillShown() const override;
    void refreshPendingCount() override;
    void reloadCatalog() override;
    void focusScanField() override;

private:
    QPointer<SaleScreen> m_screen;
    QPointer<Cart> m_cart;
    std::function<void()> m_refreshPendingCount;
};

} // namespace Sale
