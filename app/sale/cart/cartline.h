#pragma once

#include "core/json/row.h"
#include "sale/promotions/promotionrecord.h"
#include "sale/wire.h"

#include <QString>

#include <optional>

namespace Sale {

// One line of the sale in progress. Callers fill fields 1 to 17 and hand the line to the cart; the
// applied promotion and its discount are written by the promotion engine at every recompute and by
// nothing else. An optional text that is not there is none, never an empty text: the cart takes an
// empty note, key or membership id as given.
struct CartLine
{
    LineKind kind = LineKind::Product;
    QString itemId; // product, service, appointment or membership id; a concept line's own id
    QString description;
    double unitPrice = 0;
    double listPrice = 0; // catalog price when the line was made
    QString unit = QString::fromLatin1(Wire::pieza);
    bool priceEditable = false;
    std::optional<QString> depositAppointmentId; // on a deposit line: the appointment it charges
    double depositPaid = 0;                      // on a `cita` line: deposit already paid
    bool depositLine = false;
    double quantity = 1;
    double manualDiscount = 0;
    std::optional<QString> customerMembershipId; // a covered line costs nothing
    std::optional<QString> note;                 // part of the line's identity when merging
    std::optional<QString> promotionKey;         // catalog id that promotions target
    std::optional<QString> category;
    bool discountable = true; // false: no discount is offered on it (a charged quotation's IVA)

    std::optional<PromotionRecord> appliedPromotion;
    double promotionDiscount = 0;

    bool isWeighed() const { return unit != QLatin1StringView(Wire::pieza); }
    bool hasMembership() const { return customerMembershipId.has_value(); }
    // Appointments and memberships are charged once; an equal line is never added twice.
    bool isBooking() const { return kind == LineKind::Appointment || kind == LineKind::Membership; }
    // No membership, no manual discount and a key that promotions can target.
    bool promotionEligible() const
    {
        return !hasMembership() && manualDiscount == 0 && promotionKey.has_value();
    }
};

// quantity × unit price, rounded to cents.
double cartLineGross(const CartLine &line);
// The part of the deposit already paid that the line still has room for.
double depositShare(const CartLine &line);
// What the line costs: 0 when a membership covers it.
double cartLineTotal(const CartLine &line);

// The line as the sale document carries it.
Core::Json cartLineToSaleJson(const CartLine &line);
// The line as the receipt shows it.
Core::Json cartLineToReceiptJson(const CartLine &line);

// A number for the wire: whole values as integers (quantity 2 is sent as 2, not 2.0), others as is.
Core::Json wireNumber(double value);

} // namespace Sale
