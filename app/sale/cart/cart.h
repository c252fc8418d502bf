#pragma once

#include "core/clock/clock.h"
#include "core/json/row.h"
#include "sale/cart/cartline.h"
#include "sale/cart/paymentline.h"
#include "sale/cart/promotionengine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Sale {

// The register's sale in progress: its lines, customer, promotions in force, the quotation it
// charges and a discount on the whole sale. Every change ends in recomputeCart(), which re-runs the
// promotions and emits changed() once. Setters of the customer, sale discount, quotation and
// promotions only store; the caller calls recomputeCart() after them (once, however many it set).
// While the cart's sale is being charged it is frozen: whatever adds to or changes it does nothing,
// so the sale that is registered is the one the cashier was paid for, and one cart is charged once
// however many screens show it.
class Cart final : public QObject
{
    Q_OBJECT

public:
    explicit Cart(Core::Clock &clock, QObject *parent = nullptr);

    // The time its promotions run by.
    const Core::Clock &clock() const { return m_clock; }

    const std::vector<CartLine> &lines() const { return m_lines; }
    qsizetype lineCount() const { return qsizetype(m_lines.size()); }
    const CartLine &line(qsizetype index) const;
    bool cartIsEmpty() const { return m_lines.empty(); }

    // Adds the line, or adds its quantity to an equal line (same kind, item and note, and no
    // membership on it); an appointment or membership already in the cart is not added again.
    void addCartLine(CartLine line);
    // The same for several lines (a quotation), with one recompute at the end.
    void addCartLines(std::vector<CartLine> lines);
    // A quantity of 0 or less removes the line; a manual discount above the new gross is lowered to
    // it.
    void setLineQuantity(qsizetype index, double quantity);
    void removeCartLine(qsizetype index);
    // Changes a line's own fields (price, manual discount, note, deposit flag …), then recomputes.
    // The promotion fields are the engine's: whatever `edit` writes there is recomputed.
    void editLine(qsizetype index, const std::function<void(CartLine &)> &edit);
    // Empties the sale: lines, customer, quotation and sale discount go, the promotions stay.
    void clearCart();

    // A charge holds the cart from just before the sale is sent until it has been stored or
    // refused.
    bool charging() const { return m_charging; }
    // Starts a charge; false when one is already under way (nothing changes then).
    bool startCharging();
    // Ends the charge; a sale that was stored (`sold`) empties the cart.
    void finishCharging(bool sold);

    // Runs the promotions with the current clock and customer, caps the sale discount at the
    // subtotal and emits changed().
    void recomputeCart();

    const std::optional<Core::Json> &customer() const { return m_customer; }
    void setCustomer(std::optional<Core::Json> customerRow);
    const std::vector<PromotionRecord> &promotions() const { return m_engine.promotions(); }
    void setPromotions(std::vector<PromotionRecord> promotions);
    const std::optional<QString> &quotationId() const { return m_quotationId; }
    void setQuotationId(std::optional<QString> id);
    double saleDiscount() const { return m_saleDiscount; }
    void setSaleDiscount(double amount);

    // The customer's points as the engine reads them; none without a customer.
    std::optional<int> loyaltyPoints() const;

    double cartSubtotal() const;
    double cartTotal() const;
    // The change to give, or none when the payments do not settle the sale; change comes out of
    // cash.
    std::optional<double> computeChange(const std::vector<PaymentLine> &payments) const;

signals:
    void changed();
    void chargingChanged(bool charging);

private:
    bool validIndex(qsizetype index) const;
    void mergeLine(CartLine line);

    Core::Clock &m_clock;
    std::vector<CartLine> m_lines;
    std::optional<Core::Json> m_customer;
    PromotionEngine m_engine;
    std::optional<QString> m_quotationId;
    double m_saleDiscount = 0;
    bool m_charging = false;
};

// Sum of the line totals, rounded.
double cartSubtotal(const std::vector<CartLine> &lines);

// What the cashier is told when something would go into a cart being charged: "Espera a que
// termine el cobro en curso para " + `toDo` (e.g. "agregar la cotización") + ".".
QString waitForChargeText(const QString &toDo);

} // namespace Sale
