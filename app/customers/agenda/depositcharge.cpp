/*
 * Finds the cart's flagged deposit line, asks for its amount and then either prices it and starts
 * the checkout or removes it. The cart is shared with the register and may change or vanish during
 * the question, so only the copied line and its appointment id are carried over that wait.
 */
#include "customers/agenda/depositcharge.h"

#include "customers/agenda/bookingrules.h"
#include "sale/cart/cart.h"

#include <QLoggingCategory>

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

Q_LOGGING_CATEGORY(lcDeposit, "vendalia.agenda.deposit")

std::optional<qsizetype> depositLineIndex(const Sale::Cart &cart, const QString &appointmentId)
{
    for (qsizetype i = 0; i < cart.lineCount(); ++i) {
        const Sale::CartLine &line = cart.line(i);
        // Matches by appointment rather than by `depositLine`, which is already cleared when this
        // search runs.
        if (line.kind == Sale::LineKind::Concept && line.depositAppointmentId == appointmentId)
            return i;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<> chargeAppointmentDeposit(DepositHooks hooks)
{
    try {
        if (!hooks.cart || !hooks.screenShown())
            co_return;
        std::optional<qsizetype> index;
        for (qsizetype i = 0; i < hooks.cart->lineCount(); ++i) {
            if (hooks.cart->line(i).depositLine) {
                index = i;
                break;
            }
        }
        if (!index || !hooks.cart->line(*index).depositAppointmentId)
            co_return;
        // A copy, because a reference into the cart could dangle once lines are added or removed.
        const Sale::CartLine line = hooks.cart->line(*index);
        const QString appointmentId = *line.depositAppointmentId;
        // Cleared before the wait, so a second run started while the question is open does not
        // pick up this line.
        hooks.cart->editLine(*index, [](Sale::CartLine &l) { l.depositLine = false; });

        auto asking = hooks.askAmount(u"Anticipo · "_s + line.description);
        const std::optional<QString> typed = co_await asking;
        if (!hooks.cart || !hooks.screenShown())
            co_return;
        // The line is found again: the cart may have changed while the question was open.
        const std::optional<qsizetype> at = depositLineIndex(*hooks.cart, appointmentId);
        if (!at)
            co_return;
        // A cancelled question becomes empty text and so takes the same path as a blank answer.
        const std::optional<double> amount = depositAmount(typed.value_or(QString()));
        if (!amount) {
            hooks.cart->removeCartLine(*at);
            hooks.notice(u"La cita quedó agendada sin anticipo"_s);
            co_return;
        }
        const double price = *amount;
        hooks.cart->editLine(*at, [price](Sale::CartLine &l) { l.unitPrice = price; });
        hooks.cart->recomputeCart();
        auto charging = hooks.checkout();
        co_await charging;
    } catch (const std::exception &error) {
        qCWarning(lcDeposit) << "deposit not charged:" << error.what();
    }
}

} // namespace Customers
