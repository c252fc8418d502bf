/*
 * Holds the sale being built and keeps its promotions, discount and totals consistent. Changes to
 * the lines end in recomputeCart(), which runs the promotion engine, bounds the sale discount and
 * emits changed(). Between startCharging() and finishCharging() the line, customer, quotation and
 * discount setters return without effect, so the sale being charged stays as it was.
 */
#include "sale/cart/cart.h"

#include "core/errors/check.h"
#include "core/format/money.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sale {

double cartSubtotal(const std::vector<CartLine> &lines)
{
    double sum = 0;
    for (const CartLine &line : lines)
        sum += cartLineTotal(line);
    // Rounded after adding, which removes binary residue: 0.1 + 0.2 gives 0.30000000000000004 and
    // comes out as 0.30.
    return Core::roundToCents(sum);
}

QString waitForChargeText(const QString &toDo)
{
    return QStringLiteral("Espera a que termine el cobro en curso para %1.").arg(toDo);
}

Cart::Cart(Core::Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

bool Cart::validIndex(qsizetype index) const
{
    APP_CHECK(index >= 0 && index < lineCount(), return false);
    return true;
}

const CartLine &Cart::line(qsizetype index) const
{
    // Q_ASSERT is normally compiled out of release builds, so the caller must keep the index in
    // range. Adding or removing lines may invalidate the reference.
    Q_ASSERT(index >= 0 && index < lineCount());
    return m_lines[std::size_t(index)];
}

void Cart::mergeLine(CartLine line)
{
    // Any promotion the line arrives with is dropped; both callers recompute afterwards, over the
    // cart as it then stands.
    line.appliedPromotion.reset();
    line.promotionDiscount = 0;
    const bool booking = line.isBooking();
    // An absent note equals only an absent note; an empty one is a note like any other.
    const auto equal = std::find_if(m_lines.begin(), m_lines.end(), [&](const CartLine &existing) {
        // A line under a membership takes no further quantity, so an ordinary item equal to it
        // gets a line of its own.
        return existing.kind == line.kind && existing.itemId == line.itemId &&
               existing.note == line.note && (booking || !existing.hasMembership());
    });
    if (equal == m_lines.end())
        m_lines.push_back(std::move(line));
    else if (!booking)
        equal->quantity += line.quantity;
    // An equal appointment or membership is already being charged: nothing to add.
}

void Cart::addCartLine(CartLine line)
{
    if (m_charging)
        return;
    mergeLine(std::move(line));
    recomputeCart();
}

void Cart::addCartLines(std::vector<CartLine> lines)
{
    if (m_charging)
        return;
    // Lines equal to each other within the batch merge too, and the whole batch costs one
    // recompute and one changed().
    for (CartLine &line : lines)
        mergeLine(std::move(line));
    recomputeCart();
}

void Cart::setLineQuantity(qsizetype index, double quantity)
{
    if (m_charging)
        return;
    if (!validIndex(index))
        return;
    // Zero or less removes the line, which is how removeCartLine() works.
    if (quantity > 0) {
        CartLine &line = m_lines[std::size_t(index)];
        line.quantity = quantity;
        // The discount may not exceed the line's new amount: 25 off 3 at 10 becomes 20 when the
        // quantity drops to 2.
        line.manualDiscount =
            std::min(line.manualDiscount, Core::roundToCents(quantity * line.unitPrice));
    } else {
        m_lines.erase(m_lines.begin() + index);
    }
    recomputeCart();
}

void Cart::removeCartLine(qsizetype index)
{
    setLineQuantity(index, 0);
}

void Cart::editLine(qsizetype index, const std::function<void(CartLine &)> &edit)
{
    if (m_charging)
        return;
    if (!validIndex(index))
        return;
    edit(m_lines[std::size_t(index)]);
    recomputeCart();
}

void Cart::clearCart()
{
    if (m_charging)
        return;
    m_lines.clear();
    m_customer.reset();
    m_quotationId.reset();
    m_saleDiscount = 0;
    recomputeCart();
}

bool Cart::startCharging()
{
    if (m_charging)
        return false;
    m_charging = true;
    emit chargingChanged(true);
    return true;
}

void Cart::finishCharging(bool sold)
{
    if (!m_charging)
        return;
    // Released before clearCart(), which would otherwise refuse to empty the sold cart.
    m_charging = false;
    if (sold)
        clearCart();
    emit chargingChanged(false);
}

// No customer gives no value, while a customer whose points are not a number gives 0.
std::optional<int> Cart::loyaltyPoints() const
{
    if (!m_customer)
        return std::nullopt;
    const double points = Core::number(*m_customer, Wire::puntos);
    if (std::isnan(points))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamped first because converting a double outside int's range is undefined; the fraction is
    // cut, so 12.9 gives 12.
    return int(std::trunc(std::clamp(points, lo, hi)));
}

void Cart::recomputeCart()
{
    // Promotions come first, as the subtotal that limits the sale discount depends on them.
    m_engine.apply(m_lines, m_clock.now().toLocalTime(), loyaltyPoints());
    const double subtotal = Sale::cartSubtotal(m_lines);
    if (m_saleDiscount > subtotal)
        m_saleDiscount = subtotal;
    // Nor a negative sale discount: it would raise the total.
    m_saleDiscount = std::max(0.0, m_saleDiscount);
    emit changed();
}

void Cart::setCustomer(std::optional<Core::Json> customerRow)
{
    if (m_charging)
        return;
    m_customer = std::move(customerRow);
}

void Cart::setPromotions(std::vector<PromotionRecord> promotions)
{
    m_engine = PromotionEngine(std::move(promotions));
}

void Cart::setQuotationId(std::optional<QString> id)
{
    if (m_charging)
        return;
    m_quotationId = std::move(id);
}

void Cart::setSaleDiscount(double amount)
{
    if (m_charging)
        return;
    m_saleDiscount = amount;
}

double Cart::cartSubtotal() const
{
    return Sale::cartSubtotal(m_lines);
}

double Cart::cartTotal() const
{
    const double subtotal = cartSubtotal();
    // Bounded here as well because setSaleDiscount() stores any amount: with a subtotal of 100, a
    // discount of 130 gives 0 and one of -5 gives 100.
    const double discount = std::max(0.0, std::min(m_saleDiscount, subtotal));
    return Core::roundToCents(subtotal - discount);
}

std::optional<double> Cart::computeChange(const std::vector<PaymentLine> &payments) const
{
    double paid = 0;
    double cash = 0;
    for (const PaymentLine &payment : payments) {
        paid += payment.amount;
        if (payment.method == PaymentMethod::Cash)
            cash += payment.amount;
    }
    const double change = Core::roundToCents(paid - cartTotal());
    // Change can only come out of cash. For a total of 80, card 50 and cash 50 give 20 back; card
    // 100 alone gives no value, and neither does paying too little.
    if (change >= 0 && change <= Core::roundToCents(cash))
        return change;
    return std::nullopt;
}

} // namespace Sale
