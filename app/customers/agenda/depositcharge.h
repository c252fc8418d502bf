#pragma once

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace Sale {
class Cart;
}

namespace Customers {

// What the deposit question needs of the register it runs on.
struct DepositHooks
{
    QPointer<Sale::Cart> cart;
    std::function<bool()> screenShown;
    // The form "Monto a cobrar" under `title`: the typed text, or nothing when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> askAmount;
    std::function<QCoro::Task<>()> checkout;
    std::function<void(QString)> notice;
};

// Asks the amount of the first deposit line the book left in the cart (once: its flag is cleared
// before asking), prices it to the cent and charges it; any answer that is not an amount above 0
// drops the line with "La cita quedó agendada sin anticipo". Never fails outward.
QCoro::Task<> chargeAppointmentDeposit(DepositHooks hooks);

} // namespace Customers
