/*
 * Passes the checkout's requests on to the sale screen and to a callback. The screen is held
 * weakly and tested at each use, so a checkout that outlives it gets a null widget, false, or no
 * effect; the pending count needs no screen.
 */
#include "sale/ui/sale/salecheckouthost.h"

#include "core/ui/kit/frame/notices.h"
#include "sale/cart/cart.h"
#include "sale/ui/sale/salescreen.h"

namespace Sale {

SaleCheckoutHost::SaleCheckoutHost(SaleScreen *screen, Cart *cart,
                                   std::function<void()> refreshPendingCount)
    : m_screen(screen), m_cart(cart), m_refreshPendingCount(std::move(refreshPendingCount))
{
}

QWidget *SaleCheckoutHost::hostWidget() const
{
    return m_screen.data();
}

bool SaleCheckoutHost::stillShown() const
{
    return m_screen && Core::Ui::isStillShown(m_screen);
}

void SaleCheckoutHost::refreshPendingCount()
{
    if (m_refreshPendingCount)
        m_refreshPendingCount();
}

void SaleCheckoutHost::reloadCatalog()
{
    if (m_screen)
        m_screen->reloadCatalog();
}

void SaleCheckoutHost::focusScanField()
{
    if (m_screen)
        m_screen->focusSearchField();
}

} // namespace Sale
