#pragma once

#include <QPointer>

class QWidget;

namespace Sale {

class Cart;

// What a checkout needs of the screen that started it. The screen can close (or sign-out can
// destroy the whole shell) while the checkout waits: every call answers safely then (a null widget,
// a null cart, a no-op), so the checkout holds this object by shared_ptr and asks before each UI
// step.
class CheckoutHost
{
public:
    virtual ~CheckoutHost() = default;

    // The shell's cart, or null once the shell is gone.
    virtual QPointer<Cart> cart() const = 0;
    // The widget dialogs and notices are shown over, or null once the screen is gone.
    virtual QWidget *hostWidget() const = 0;
    // False once the screen is closed or no longer the one that started the checkout.
    virtual bool stillShown() const = 0;
    // The shell's count of queued sales changed.
    virtual void refreshPendingCount() = 0;
    // Stock changed: the screen reloads its catalog.
    virtual void reloadCatalog() = 0;
    // Puts the focus back into the scan field.
    virtual void focusScanField() = 0;
};

} // namespace Sale
