#pragma once

#include "sale/cart/cartline.h"
#include "sale/selling/sellablecatalog.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Sale {

// The rules that turn what the cashier typed or tapped into cart changes. Each yields nothing when
// the entry is to be ignored.

// A new cart line for a catalog row: the given quantity (a weighted label or the weight prompt),
// else 1; the note made of the row's size and the chosen option.
CartLine cartLineForRow(const SellableRow &row, std::optional<double> quantity = std::nullopt,
                        const std::optional<QString> &option = std::nullopt);

// The weight prompt: the amount wins when both are filled and the price is above 0; the result is
// above 0 or nothing.
std::optional<double> quantityOrAmount(const QString &quantityText, const QString &amountText,
                                       double price);

// A manual discount typed for a line: a number from 0 to the line's gross, kept as typed.
std::optional<double> discountEntry(const QString &text, const CartLine &line);

// A quantity typed in the "Cantidad" dialog: any number (0 or less removes the line).
std::optional<double> quantityEntry(const QString &text);

// A new price for this sale.
struct PriceEntry
{
    enum class Outcome { Ignored, Negative, Set };
    Outcome outcome = Outcome::Ignored;
    double unitPrice = 0;
    double manualDiscount = 0; // lowered to the new gross when it was above
};
PriceEntry priceEntry(const QString &text, const CartLine &line);

// The inline weight field: a number of 0 or more, to three decimals.
std::optional<double> weightEntry(const QString &text);

// The inline editor's step: one piece, or 50 g of a weighed item.
double quantityStep(const CartLine &line);
// A quantity as the editor stores it: rounded to three decimals.
double roundQuantity(double quantity);

// "0.750 kg" for weighed lines; "3" or "1.5" for pieces.
QString formatLineQuantity(const CartLine &line);

// The parts under a line's description, joined with " · ".
QString lineSubtitle(const CartLine &line);

// The line menu's entries ("cantidad", "precio", "descuento", "membresia", "quitar") in order.
// `membershipCover` is false while nothing can look a membership up.
QStringList lineMenuActions(const CartLine &line, bool managerOrAdmin, bool membershipCover);
QString lineMenuLabel(const QString &action);

// The sale discount dialog: the percentage wins; the result is rounded and kept within 0…subtotal.
double saleDiscountEntry(const QString &amountText, const QString &percentText, double subtotal);

} // namespace Sale
