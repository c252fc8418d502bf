/*
 * Decides what happens when a promotion is chosen by hand: it is reported as not valid, explained
 * by a notice, or turned into cart lines for the articles it targets. `pickPromotion` only fills a
 * `PromotionPick`; adding the lines is left to the caller. The two text functions join the
 * promotion wordings for a list entry and for the message about a promotion that does not apply.
 */
#include "sale/selling/promotionpick.h"

#include "sale/cart/promotionengine.h"
#include "sale/promotions/promotiontexts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Sale {

PromotionPick pickPromotion(const PromotionRecord &promotion, const QDateTime &now,
                            const SellableCatalog &catalog)
{
    PromotionPick pick;
    if (!promotionValidAt(promotion, now)) {
        pick.outcome = PromotionPick::Outcome::NotValid;
        return pick;
    }
    const std::optional<PromotionKind> kind = promotion.kind();
    std::vector<int> rows;
    // Category targets are not looked up as article ids, so that scope ends in the notice below.
    // Targets the catalog lacks return a negative index and are skipped.
    if (promotion.scope() != PromotionScope::Category)
        for (const QString &target : promotion.promotionTargets())
            if (const int row = catalog.firstWithId(target); row >= 0)
                rows.push_back(row);
    if (rows.empty()) {
        pick.notice =
            u'"' + promotion.name() + u"\" se aplica sola al agregar los artículos que cubre"_s;
        return pick;
    }
    // The quantity is meant to reach the promotion in one go: "Lleva 3, paga 2" adds 3, and steps
    // from 12 and from 6 add 6, the smallest. Other kinds add 1.
    double quantity = 1;
    if (kind == PromotionKind::TakeNPayM)
        quantity = promotion.promotionBuyCount();
    else if (kind == PromotionKind::Tiers && !promotion.promotionTiers().empty())
        quantity = promotion.promotionTiers().back().from; // tiers come largest first
    // A combo adds every target found, any other kind just the first. `rows` is not empty here, so
    // this only shrinks it.
    if (kind != PromotionKind::Combo)
        rows.resize(1);
    pick.outcome = PromotionPick::Outcome::AddLines;
    for (const int index : rows) {
        const SellableRow &row = catalog.at(index);
        CartLine line;
        line.kind = row.kind;
        line.itemId = row.id;
        line.description = row.name;
        // Lines carry the catalog price in both fields; no discount is worked out here.
        line.unitPrice = row.price;
        line.listPrice = row.price;
        line.unit = row.unit; // the product's own unit: a kilo promotion adds kilos
        line.quantity = quantity;
        line.promotionKey = row.id;
        line.category = row.category;
        pick.lines.push_back(std::move(line));
    }
    return pick;
}

QString promotionListSubtitle(const PromotionRecord &promotion)
{
    QStringList parts;
    parts << describePromotionKind(promotion);
    parts << u"Vigencia del "_s + promotionDateFormat(promotion.promotionStartDate()) + u" al "_s +
                 promotionDateFormat(promotion.promotionEndDate());
    if (const QString schedule = describePromotionSchedule(promotion); !schedule.isEmpty())
        parts << schedule;
    return parts.join(u" · "_s);
}

QString promotionNotValidText(const PromotionRecord &promotion)
{
    QString text = promotion.name() + u'\n' + u"Vigencia "_s + describePromotionValidity(promotion);
    const QString schedule = describePromotionSchedule(promotion);
    if (!schedule.isEmpty()) {
        text += u'\n';
        // A single-day schedule already starts with "solo" and only needs its capital; others gain
        // the word, as in "Solo de 17:00 a 19:00".
        if (schedule.startsWith(u"solo "))
            text += u'S' + schedule.mid(1);
        else
            text += u"Solo "_s + schedule;
    }
    return text;
}

} // namespace Sale
