#pragma once

#include "sale/cart/cartline.h"
#include "sale/promotions/promotionrecord.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace Sale {

// The promotion a line would get on its own, and how much it takes off.
struct LinePromotion
{
    std::optional<PromotionRecord> promotion;
    double discount = 0;
};

// Whether the promotion applies at `now` (local date and time): switched on, inside its dates,
// weekdays and daily hours. A row that cannot be judged never applies.
bool promotionValidAt(const PromotionRecord &promotion, const QDateTime &now);
// Whether the promotion's scope takes in the line.
bool promotionCoversLine(const PromotionRecord &promotion, const CartLine &line);
// What a per-line promotion takes off the line, between 0 and the line's gross.
double lineDiscountFor(const PromotionRecord &promotion, const CartLine &line);
// The largest per-line discount among `valid`; of equal amounts the earlier wins; none when all
// give 0.
LinePromotion bestLinePromotion(const CartLine &line, const std::vector<PromotionRecord> &valid);

// Decides, line by line, which promotion applies and how much it takes off: combos first, then the
// best per-line promotion, then at most one loyalty reward. The promotions in force are indexed by
// target once, so a run looks only at the promotions that can cover each line.
class PromotionEngine
{
public:
    PromotionEngine() = default;
    explicit PromotionEngine(std::vector<PromotionRecord> promotions);

    const std::vector<PromotionRecord> &promotions() const { return m_promotions; }

    // Writes the applied promotion and promotion discount of every line. `now` is the local date
    // and time; `points` is the customer's visits, none without a customer (no loyalty reward
    // then).
    void apply(std::vector<CartLine> &lines, const QDateTime &now, std::optional<int> points) const;

private:
    struct Best
    {
        int index = -1;
        double discount = 0;
    };
    Best bestFor(const CartLine &line, const std::vector<char> &valid) const;
    void forEachCandidate(const CartLine &line, const auto &visit) const;

    // The steps of apply(), in order.
    struct Run;
    struct AcceptedCombo;
    Run startRun(std::vector<CartLine> &lines, const QDateTime &now) const;
    std::vector<AcceptedCombo> acceptCombos(Run &run) const;
    void shareComboDiscounts(Run &run, const std::vector<AcceptedCombo> &accepted) const;
    void applyBestSingles(Run &run) const;
    void applyLoyaltyReward(Run &run, int points) const;
    const Best &bestOf(Run &run, int line) const;

    std::vector<PromotionRecord> m_promotions;
    // Indices into m_promotions of the per-line and loyalty promotions that can ever apply, by the
    // key or category their scope matches, in list order.
    QHash<QString, std::vector<int>> m_byProduct;
    QHash<QString, std::vector<int>> m_byService;
    QHash<QString, std::vector<int>> m_byCategory;
    std::vector<int> m_everyLine;
    std::vector<int> m_combos;
    std::vector<int> m_judged; // every promotion that can ever apply
};

// One run of the engine over `promotions`.
void applyPromotions(std::vector<CartLine> &lines, const std::vector<PromotionRecord> &promotions,
                     const QDateTime &now, std::optional<int> points);

} // namespace Sale
