/*
 * Prices a single cart line and writes it as JSON for the sale and for the receipt. The total
 * starts from the gross and subtracts both discounts, then as much of the paid deposit as still
 * fits. The receipt reuses these same functions, whereas the sale JSON carries the inputs:
 * quantity, price where needed and discounts.
 */
#include "sale/cart/cartline.h"

#include "core/format/money.h"
#include "sale/promotions/promotiontexts.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Sale {

double cartLineGross(const CartLine &line)
{
    return Core::roundToCents(line.quantity * line.unitPrice);
}

double depositShare(const CartLine &line)
{
    if (line.hasMembership())
        return 0;
    const double gross = cartLineGross(line);
    // Discounts come off before the deposit. With a gross of 100, discounts of 20 and 10 and a
    // deposit of 90, 70 remains, so the share is 70 and the line costs 0 instead of going
    // negative.
    const double remaining =
        std::max(0.0, std::min(gross - line.manualDiscount - line.promotionDiscount, gross));
    return Core::roundToCents(std::max(0.0, std::min(line.depositPaid, remaining)));
}

double cartLineTotal(const CartLine &line)
{
    if (line.hasMembership())
        return 0;
    return Core::roundToCents(cartLineGross(line) - line.manualDiscount - line.promotionDiscount -
                              depositShare(line));
}

Core::Json wireNumber(double value)
{
    constexpr double exact = 9007199254740992.0; // 2^53: every integer below is a double
    // Infinities, NaN, fractions and values from 2^53 up stay doubles; the range test also keeps
    // the integer cast defined.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < exact)
        return Core::Json(static_cast<std::int64_t>(value));
    return Core::Json(value);
}

Core::Json cartLineToSaleJson(const CartLine &line)
{
    Core::Json out = Core::Json::object();
    const bool isConcept = line.kind == LineKind::Concept;
    if (isConcept) {
        out[Wire::concepto] = line.description.toStdString();
        out[Wire::precio_unitario] = wireNumber(line.unitPrice);
    } else {
        // The key is built from the line's kind plus the suffix, so the key itself tells what sort
        // of item the id belongs to.
        out[std::string(toWire(line.kind)) + Wire::id_suffix] = line.itemId.toStdString();
    }
    if (line.depositAppointmentId)
        out[Wire::cita_anticipo_id] = line.depositAppointmentId->toStdString();
    out[Wire::cantidad] = wireNumber(line.quantity);
    // The price is sent only when it differs from the catalog price. Optional fields below are
    // likewise left out when they don't apply, not sent as null.
    if (!isConcept && line.unitPrice != line.listPrice)
        out[Wire::precio_unitario] = wireNumber(line.unitPrice);
    if (line.note)
        out[Wire::nota] = line.note->toStdString();
    if (line.manualDiscount + line.promotionDiscount > 0)
        out[Wire::descuento] =
            wireNumber(Core::roundToCents(line.manualDiscount + line.promotionDiscount));
    if (line.appliedPromotion)
        out[Wire::promocion_id] = line.appliedPromotion->id().toStdString();
    if (line.customerMembershipId)
        out[Wire::cliente_membresia_id] = line.customerMembershipId->toStdString();
    return out;
}

Core::Json cartLineToReceiptJson(const CartLine &line)
{
    Core::Json out = Core::Json::object();
    out[Wire::descripcion] = line.description.toStdString();
    out[Wire::cantidad] = wireNumber(line.quantity);
    if (line.isWeighed())
        out[Wire::unidad] = line.unit.toStdString();
    out[Wire::importe] = wireNumber(cartLineTotal(line));
    const bool covered = line.hasMembership();
    const double share = depositShare(line);
    out[Wire::bruto] = wireNumber(covered ? 0.0 : cartLineGross(line));
    // The receipt counts the deposit share as discount, so gross minus discount matches the
    // amount: 100 less 30 and a share of 70 leaves 0. A covered line shows 0 in all three.
    out[Wire::descuento] = wireNumber(
        covered ? 0.0 : Core::roundToCents(line.manualDiscount + line.promotionDiscount + share));
    // There is one text for both reasons, and the promotion wins; a deposit on the same line then
    // shows only within the discount figure.
    if (line.appliedPromotion) {
        const PromotionRecord &promotion = *line.appliedPromotion;
        out[Wire::promocion] =
            (promotion.name() + u" ("_s + describePromotionValidity(promotion) + u')')
                .toStdString();
    } else if (share > 0) {
        out[Wire::promocion] = "Anticipo pagado (cita apartada)";
    }
    return out;
}

} // namespace Sale
