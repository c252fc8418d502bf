/*
 * Turns catalog rows and typed text into cart lines, checked quantities, prices and discounts, and
 * words a cart line for display. The entry functions parse with `Core::parseAmount` and return
 * their result without changing the line they are given, so applying it is left to the caller. The
 * display functions read the same line fields: kind, unit, prices, discounts and membership cover.
 * Quantities are rounded to thousandths where they are derived or weighed, and money to cents.
 */
#include "sale/selling/lineedits.h"

#include "core/format/money.h"
#include "core/format/numbers.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// Entries compared with an amount computed in floating point (3 × 33.33) must not miss by a hair.
constexpr double kSlack = 1e-9;

bool isPiece(const QString &unit)
{
    return unit == QLatin1StringView(Wire::pieza);
}

} // namespace

CartLine cartLineForRow(const SellableRow &row, std::optional<double> quantity,
                        const std::optional<QString> &option)
{
    QStringList parts;
    if (!row.size.isEmpty())
        parts << row.size;
    if (option && !option->isEmpty())
        parts << *option;

    CartLine line;
    line.kind = row.kind;
    line.itemId = row.id;
    line.description = row.name;
    // Size and option appear both in the note and in the description: "Grande" and "Rojo" on
    // "Playera" give "Playera (Grande, Rojo)".
    if (!parts.isEmpty()) {
        line.note = parts.join(u", "_s);
        line.description += u" ("_s + *line.note + u')';
    }
    line.unitPrice = row.price;
    // Both prices start equal; `lineSubtitle` later compares them to tell whether the price was
    // changed.
    line.listPrice = row.price;
    line.unit = row.unit;
    line.priceEditable = row.priceEditable;
    line.quantity = quantity.value_or(1);
    // Membership lines get no promotion key; other kinds use the item id.
    if (row.kind != LineKind::Membership)
        line.promotionKey = row.id;
    line.category = row.category;
    return line;
}

std::optional<double> quantityOrAmount(const QString &quantityText, const QString &amountText,
                                       double price)
{
    double quantity = 0;
    const std::optional<double> amount = Core::parseAmount(amountText);
    // Paying 50 at a price of 120 gives 0.41666…, rounded to 0.417. The price check also prevents
    // a division by zero.
    if (amount && *amount > 0 && price > 0)
        quantity = std::round(*amount / price * 1000) / 1000;
    else
        quantity = Core::parseAmount(quantityText).value_or(0);
    // Written as a negation so that NaN is refused as well. A very small amount can also round to
    // 0 and end here: 0.01 at a price of 100 gives nothing.
    if (!(quantity > 0))
        return std::nullopt;
    return quantity;
}

std::optional<double> discountEntry(const QString &text, const CartLine &line)
{
    const std::optional<double> discount = Core::parseAmount(text);
    // The slack lets a discount equal to the whole gross pass when the product falls a hair below
    // it.
    if (!discount || *discount < 0 || *discount > line.quantity * line.unitPrice + kSlack)
        return std::nullopt;
    return discount;
}

std::optional<double> quantityEntry(const QString &text)
{
    return Core::parseAmount(text);
}

PriceEntry priceEntry(const QString &text, const CartLine &line)
{
    PriceEntry entry;
    const std::optional<double> price = Core::parseAmount(text);
    // Unreadable text leaves the outcome at `Ignored`, which differs from a negative price,
    // reported as `Negative`.
    if (!price)
        return entry;
    if (*price < 0) {
        entry.outcome = PriceEntry::Outcome::Negative;
        return entry;
    }
    entry.outcome = PriceEntry::Outcome::Set;
    entry.unitPrice = Core::roundToCents(*price);
    // A discount may not exceed the line's new gross: 2 units repriced to 10 give 20, so a manual
    // discount of 30 drops to 20. The gross uses the rounded price, the one that is returned.
    const double gross = Core::roundToCents(line.quantity * entry.unitPrice);
    entry.manualDiscount = std::min(line.manualDiscount, gross);
    return entry;
}

std::optional<double> weightEntry(const QString &text)
{
    const std::optional<double> value = Core::parseAmount(text);
    if (!value || *value < 0)
        return std::nullopt;
    return roundQuantity(*value);
}

double quantityStep(const CartLine &line)
{
    return isPiece(line.unit) ? 1.0 : 0.05;
}

double roundQuantity(double quantity)
{
    return std::round(quantity * 1000) / 1000;
}

QString formatLineQuantity(const CartLine &line)
{
    if (!isPiece(line.unit))
        return QString::number(line.quantity, 'f', 3) + u' ' + line.unit;
    if (line.quantity == std::floor(line.quantity) && std::abs(line.quantity) < 1e15)
        return QString::number(qint64(line.quantity));
    // Fifteen significant digits hide floating-point residue: 0.1 + 0.2 prints as "0.3".
    return QString::number(line.quantity, 'g', 15);
}

QString lineSubtitle(const CartLine &line)
{
    QStringList parts;
    if (line.kind == LineKind::Product || line.kind == LineKind::Service ||
        line.kind == LineKind::Concept) {
        QString part = formatLineQuantity(line) + u" × "_s + Core::formatMoney(line.unitPrice);
        // Weighed lines repeat the unit after the price, as in "0.750 kg × $120.00/kg".
        if (!isPiece(line.unit))
            part += u'/' + line.unit;
        parts << part;
    }
    // A line tied to a deposit appointment does not show its list price, even when the two prices
    // differ.
    if (line.unitPrice != line.listPrice && !line.depositAppointmentId)
        parts << u"precio de lista "_s + Core::formatMoney(line.listPrice);
    if (!line.hasMembership()) {
        // Rounding comes before the test, so a share under half a cent does not print as a zero
        // deposit.
        const double deposit = Core::roundToCents(depositShare(line));
        if (deposit > 0)
            parts << u"anticipo −"_s + Core::formatMoney(deposit);
    }
    if (line.manualDiscount > 0)
        parts << u"desc. "_s + Core::formatMoney(line.manualDiscount);
    if (line.appliedPromotion)
        parts << line.appliedPromotion->name() + u" −"_s +
                     Core::formatMoney(line.promotionDiscount);
    if (line.hasMembership())
        parts << u"cubierto por membresía"_s;
    return parts.join(u" · "_s);
}

QStringList lineMenuActions(const CartLine &line, bool managerOrAdmin, bool membershipCover)
{
    QStringList actions;
    // Membership cover removes the price, discount and membership entries; quantity, for the kinds
    // that have it, and removal stay.
    const bool covered = line.hasMembership();
    if (line.kind == LineKind::Product || line.kind == LineKind::Service ||
        line.kind == LineKind::Concept)
        actions << u"cantidad"_s;
    if (line.priceEditable && !covered)
        actions << u"precio"_s;
    if (!covered && managerOrAdmin && line.discountable)
        actions << u"descuento"_s;
    if (membershipCover && line.kind == LineKind::Service && !covered)
        actions << u"membresia"_s;
    actions << u"quitar"_s;
    return actions;
}

QString lineMenuLabel(const QString &action)
{
    if (action == u"cantidad")
        return u"Cantidad"_s;
    if (action == u"precio")
        return u"Cambiar precio (solo esta venta)"_s;
    if (action == u"descuento")
        return u"Descuento"_s;
    if (action == u"membresia")
        return u"Cubrir con membresía"_s;
    // Any action not matched above gets this label, so a new action needs its own case.
    return u"Quitar"_s;
}

double saleDiscountEntry(const QString &amountText, const QString &percentText, double subtotal)
{
    double amount = 0;
    // Any readable percentage wins, even 0: 10 on a subtotal of 250 gives 25, and 0 gives no
    // discount whatever the amount says.
    if (const std::optional<double> percent = Core::parseAmount(percentText))
        amount = subtotal * *percent / 100;
    else
        amount = Core::parseAmount(amountText).value_or(0);
    // The upper bound is raised to 0 for a negative subtotal because `std::clamp` needs its low
    // bound not to exceed the high one. Clamping after rounding keeps the result within the
    // subtotal.
    return std::clamp(Core::roundToCents(amount), 0.0, std::max(subtotal, 0.0));
}

} // namespace Sale
