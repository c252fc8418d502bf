#pragma once

#include "sale/cart/cartline.h"
#include "sale/promotions/promotionrecord.h"
#include "sale/selling/sellablecatalog.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace Sale {

// What choosing a promotion from the list of promotions in force does.
struct PromotionPick
{
    enum class Outcome { NotValid, AddLines, AppliesByItself };
    Outcome outcome = Outcome::AppliesByItself;
    std::vector<CartLine> lines; // AddLines: in target order
    QString notice;              // AppliesByItself
};

// Valid now: the lines that make the promotion apply (the buy count of "nxm", the lowest tier of
// "mayoreo", one of each piece of a combo, else one); targets no longer sold are skipped.
PromotionPick pickPromotion(const PromotionRecord &promotion, const QDateTime &now,
                            const SellableCatalog &catalog);

// The list entry's second line: kind, validity and schedule.
QString promotionListSubtitle(const PromotionRecord &promotion);

// The text of "Promoción no válida. Ver vigencia".
QString promotionNotValidText(const PromotionRecord &promotion);

} // namespace Sale
