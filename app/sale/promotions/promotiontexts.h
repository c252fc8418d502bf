#pragma once

#include "sale/promotions/promotionrecord.h"

#include <QDate>
#include <QString>

namespace Sale {

// The texts that tell people what a promotion gives, when in the week it applies and for which
// dates; the same words on the receipt, the sale screen, the promotions screen and a shared
// announcement.

// 24 -> "24", 0.5 -> "0.5", 2.3333333 -> "2.3333333": ordinary decimal form with every digit the
// stored number has, never an exponent.
QString plainNumber(double value);

// A validity date as promotions show it: "dd/MM/yyyy"; empty for a missing date.
QString promotionDateFormat(const std::optional<QDate> &date);

// "15% de descuento", "Precio especial $45.00", "Lleva 3, paga 2", …; empty for an unknown kind.
QString describePromotionKind(const PromotionRecord &promotion);
// "solo martes, de 17:00 a 19:00"; empty when it applies every day at every hour.
QString describePromotionSchedule(const PromotionRecord &promotion);
// "del 01/06/2025 al 30/06/2025".
QString describePromotionValidity(const PromotionRecord &promotion);

} // namespace Sale
