/*
 * Builds the Spanish wording of a promotion from the getters of its `PromotionRecord`: what it
 * gives, on which days and hours, and between which dates. The functions keep no state between
 * calls, so they can be called in any order. Money goes through `Core::formatMoney` and dates
 * through `Core::dateText`, while step quantities go through `plainNumber`. A missing kind or date
 * becomes empty text, not an error.
 */
#include "sale/promotions/promotiontexts.h"

#include "core/format/dates.h"
#include "core/format/money.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// Whole and small enough to print through an integer.
bool isWhole(double value)
{
    // The 1e15 limit keeps the callers' cast to `qint64` in range; NaN and infinities are refused
    // too.
    return std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15;
}

QString weekdayName(int weekday)
{
    static const QString names[] = {u"lunes"_s,   u"martes"_s, u"miércoles"_s, u"jueves"_s,
                                    u"viernes"_s, u"sábado"_s, u"domingo"_s};
    // `weekday` must be 1 to 7, since it indexes the table unchecked; `describePromotionSchedule`
    // filters its days first.
    return names[weekday - 1];
}

} // namespace

QString plainNumber(double value)
{
    if (isWhole(value))
        return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString promotionDateFormat(const std::optional<QDate> &date)
{
    return date ? Core::dateText(*date) : QString();
}

QString describePromotionKind(const PromotionRecord &promotion)
{
    const auto kind = promotion.kind();
    if (!kind)
        return {};
    switch (*kind) {
    case PromotionKind::Percentage: {
        const double value = promotion.value();
        // 15 gives "15%", while 12.5 gives "12.50%": a fraction is shown with two decimals.
        const QString amount = isWhole(value) ? QString::number(qint64(value))
                                              : QString::number(Core::roundToCents(value), 'f', 2);
        return amount + u"% de descuento"_s;
    }
    case PromotionKind::SpecialPrice:
        return u"Precio especial "_s + Core::formatMoney(promotion.value());
    case PromotionKind::TakeNPayM:
        return u"Lleva %1, paga %2"_s.arg(promotion.promotionBuyCount())
            .arg(promotion.promotionPayCount());
    case PromotionKind::Tiers: {
        QStringList pieces;
        for (const PromotionTier &tier : promotion.promotionTiers())
            pieces.append(u"desde "_s + plainNumber(tier.from) + u" a "_s +
                          Core::formatMoney(tier.price) + u" c/u"_s);
        return pieces.join(u", "_s);
    }
    case PromotionKind::Combo:
        return u"Combo en "_s + Core::formatMoney(promotion.value());
    case PromotionKind::Loyalty:
        return u"Cada %1 visitas, la siguiente gratis"_s.arg(promotion.promotionBuyCount());
    }
    return {};
}

QString describePromotionSchedule(const PromotionRecord &promotion)
{
    // Days outside 1 … 7 have no name and a day listed twice is named once.
    QList<int> days;
    for (int day : promotion.promotionWeekdays())
        if (day >= 1 && day <= 7 && !days.contains(day))
            days.append(day);
    // Stored order does not matter to the reader: 5, 1, 5, 9 is filtered to 5, 1 and sorted to
    // give "lunes y viernes".
    std::sort(days.begin(), days.end());

    QStringList parts;
    if (days.size() == 1) {
        parts.append(u"solo "_s + weekdayName(days.front()));
    } else if (days.size() > 1) {
        QStringList names;
        // All but the last day are joined by commas, the last by "y": "lunes, martes y viernes".
        for (int day : days.first(days.size() - 1))
            names.append(weekdayName(day));
        parts.append(names.join(u", "_s) + u" y "_s + weekdayName(days.back()));
    }
    const auto from = promotion.startTime();
    const auto to = promotion.endTime();
    // Hours appear only when both ends are stored; `left(5)` cuts "17:00:00" to "17:00".
    if (from && to)
        parts.append(u"de "_s + from->left(5) + u" a "_s + to->left(5));
    return parts.join(u", "_s);
}

QString describePromotionValidity(const PromotionRecord &promotion)
{
    return u"del "_s + promotionDateFormat(promotion.promotionStartDate()) + u" al "_s +
           promotionDateFormat(promotion.promotionEndDate());
}

} // namespace Sale
