#include "sale/cart/promotionengine.h"

#include "core/format/money.h"

#include <algorithm>
#include <cmath>

namespace Sale {

namespace {

bool isPerLineKind(std::optional<PromotionKind> kind)
{
    return kind == PromotionKind::Percentage || kind == PromotionKind::SpecialPrice ||
           kind == PromotionKind::TakeNPayM || kind == PromotionKind::Tiers;
}

double clampToGross(double discount, double gross)
{
    return std::max(0.0, std::min(discount, gross));
}

// The discount of a per-line kind on a line the promotion is known to cover.
double coveredLineDiscount(const PromotionRecord &promotion, const CartLine &line)
{
    const double gross = cartLineGross(line);
    const double price = line.unitPrice;
    const double quantity = line.quantity;
    double discount = 0;
    switch (promotion.kind().value_or(PromotionKind::Combo)) {
    case PromotionKind::Percentage:
        discount = Core::roundToCents(promotion.value() * gross / 100.0);
        break;
    case PromotionKind::SpecialPrice:
        if (promotion.value() < price)
            discount = Core::roundToCents((price - promotion.value()) * quantity);
        break;
    case PromotionKind::TakeNPayM: {
        const int n = promotion.promotionBuyCount();
        const int m = promotion.promotionPayCount();
        // Without n ≥ 1 there is no set to count (and no division by zero).
        if (n >= 1 && m < n) {
            const double sets = std::trunc(quantity / n);
            discount = Core::roundToCents(double(n - m) * sets * price);
        }
        break;
    }
    case PromotionKind::Tiers:
        for (const PromotionTier &tier : promotion.promotionTiers()) {
            if (tier.from <= quantity) {
                if (tier.price < price)
                    discount = Core::roundToCents((price - tier.price) * quantity);
                break;
            }
        }
        break;
    case PromotionKind::Combo:
    case PromotionKind::Loyalty:
        break;
    }
    return clampToGross(discount, gross);
}

// One unit free: the unit price as it is (the line total rounds), but never more than the line's
// gross, so a line of 0.5 kg does not total below zero.
double loyaltyReward(const CartLine &line)
{
    return std::max(0.0, std::min(line.unitPrice, cartLineGross(line)));
}

} // namespace

bool promotionValidAt(const PromotionRecord &promotion, const QDateTime &now)
{
    if (!promotion.evaluable() || !promotion.active())
        return false;
    const QDate today = now.date();
    if (today < *promotion.promotionStartDate() || today > *promotion.promotionEndDate())
        return false;
    if (!promotion.promotionWeekdays().isEmpty() &&
        !(promotion.weekdayMask() & (1u << today.dayOfWeek())))
        return false;
    if (const auto window = promotion.window()) {
        const QTime time = now.time();
        const int minute = time.hour() * 60 + time.minute();
        return window->first <= minute && minute <= window->second;
    }
    return true;
}

bool promotionCoversLine(const PromotionRecord &promotion, const CartLine &line)
{
    if (!line.promotionKey)
        return false;
    switch (promotion.scope()) {
    case PromotionScope::Product:
        return line.kind == LineKind::Product && promotion.targets(*line.promotionKey);
    case PromotionScope::Service:
        return (line.kind == LineKind::Service || line.kind == LineKind::Appointment) &&
               promotion.targets(*line.promotionKey);
    case PromotionScope::Category:
        return line.category && promotion.targets(*line.category);
    case PromotionScope::All:
        return true;
    }
    return true;
}

double lineDiscountFor(const PromotionRecord &promotion, const CartLine &line)
{
    if (!promotionCoversLine(promotion, line))
        return 0;
    return coveredLineDiscount(promotion, line);
}

LinePromotion bestLinePromotion(const CartLine &line, const std::vector<PromotionRecord> &valid)
{
    LinePromotion best;
    for (const PromotionRecord &promotion : valid) {
        if (!isPerLineKind(promotion.kind()))
            continue;
        const double discount = lineDiscountFor(promotion, line);
        if (discount > best.discount)
            best = {promotion, discount};
    }
    return best;
}

PromotionEngine::PromotionEngine(std::vector<PromotionRecord> promotions)
    : m_promotions(std::move(promotions))
{
    for (int i = 0; i < int(m_promotions.size()); ++i) {
        const PromotionRecord &p = m_promotions[i];
        if (!p.evaluable() || !p.active())
            continue;
        m_judged.push_back(i);
        if (p.kind() == PromotionKind::Combo) {
            if (!p.promotionTargets().isEmpty())
                m_combos.push_back(i);
            continue;
        }
        if (!isPerLineKind(p.kind()) && p.kind() != PromotionKind::Loyalty)
            continue;
        QHash<QString, std::vector<int>> *index = nullptr;
        switch (p.scope()) {
        case PromotionScope::Product:
            index = &m_byProduct;
            break;
        case PromotionScope::Service:
            index = &m_byService;
            break;
        case PromotionScope::Category:
            index = &m_byCategory;
            break;
        case PromotionScope::All:
            m_everyLine.push_back(i);
            break;
        }
        if (!index)
            continue;
        QStringList targets = p.promotionTargets();
        targets.removeDuplicates();
        for (const QString &target : targets)
            (*index)[target].push_back(i);
    }
}

// Calls visit(index) for every per-line or loyalty promotion whose scope covers the line (the index
// holds exactly what promotionCoversLine accepts), in no particular order across scopes.
void PromotionEngine::forEachCandidate(const CartLine &line, const auto &visit) const
{
    if (!line.promotionKey)
        return;
    const auto visitAll = [&](const QHash<QString, std::vector<int>> &index, const QString &key) {
        const auto it = index.constFind(key);
        if (it != index.cend())
            for (int i : *it)
                visit(i);
    };
    if (line.kind == LineKind::Product)
        visitAll(m_byProduct, *line.promotionKey);
    else if (line.kind == LineKind::Service || line.kind == LineKind::Appointment)
        visitAll(m_byService, *line.promotionKey);
    if (line.category)
        visitAll(m_byCategory, *line.category);
    for (int i : m_everyLine)
        visit(i);
}

PromotionEngine::Best PromotionEngine::bestFor(const CartLine &line,
                                               const std::vector<char> &valid) const
{
    // The largest discount wins; of equal ones the earlier in the list, which is what walking the
    // list in order and replacing only on a strictly larger amount gives.
    Best best;
    forEachCandidate(line, [&](int i) {
        const PromotionRecord &p = m_promotions[i];
        if (!valid[i] || !isPerLineKind(p.kind()))
            return;
        const double discount = coveredLineDiscount(p, line);
        if (discount > best.discount ||
            (discount == best.discount && discount > 0 && i < best.index))
            best = {i, discount};
    });
    return best;
}

// The working state of one run over a cart.
struct PromotionEngine::Run
{
    std::vector<CartLine> &lines;
    std::vector<char> valid;                     // by promotion: in force at the run's time
    std::vector<char> eligible;                  // by line
    std::vector<char> inCombo;                   // by line
    QHash<QString, std::vector<int>> linesByKey; // eligible lines by promotion key, cart order
    std::vector<std::optional<Best>> best;       // by line, worked out when first asked
};

struct PromotionEngine::AcceptedCombo
{
    int promotion;
    std::vector<int> lines;
    double priceSum;
    double discount;
};

void PromotionEngine::apply(std::vector<CartLine> &lines, const QDateTime &now,
                            std::optional<int> points) const
{
    Run run = startRun(lines, now);
    shareComboDiscounts(run, acceptCombos(run));
    applyBestSingles(run);
    if (points)
        applyLoyaltyReward(run, *points);
}

// Clears what an earlier run wrote and notes which promotions are in force and which lines may take
// one.
PromotionEngine::Run PromotionEngine::startRun(std::vector<CartLine> &lines,
                                               const QDateTime &now) const
{
    for (CartLine &line : lines) {
        line.appliedPromotion.reset();
        line.promotionDiscount = 0;
    }
    const int count = int(lines.size());
    Run run{lines,
            std::vector<char>(m_promotions.size(), 0),
            std::vector<char>(count, 0),
            std::vector<char>(count, 0),
            {},
            std::vector<std::optional<Best>>(count)};
    for (int i : m_judged)
        run.valid[i] = promotionValidAt(m_promotions[i], now);
    for (int l = 0; l < count; ++l) {
        if (!lines[l].promotionEligible())
            continue;
        run.eligible[l] = 1;
        if (!m_combos.empty())
            run.linesByKey[*lines[l].promotionKey].push_back(l);
    }
    return run;
}

// A line's best single promotion does not depend on the combos; it is worked out once.
const PromotionEngine::Best &PromotionEngine::bestOf(Run &run, int line) const
{
    if (!run.best[line])
        run.best[line] = bestFor(run.lines[line], run.valid);
    return *run.best[line];
}

// The combos in list order that find every target in lines no earlier combo took, and take off more
// than the best single promotions of those lines would.
std::vector<PromotionEngine::AcceptedCombo> PromotionEngine::acceptCombos(Run &run) const
{
    std::vector<AcceptedCombo> accepted;
    for (int c : m_combos) {
        if (!run.valid[c])
            continue;
        const PromotionRecord &combo = m_promotions[c];
        std::vector<int> taken;
        bool complete = true;
        for (const QString &target : combo.promotionTargets()) {
            const auto it = run.linesByKey.constFind(target);
            int found = -1;
            if (it != run.linesByKey.cend())
                for (int l : *it)
                    if (!run.inCombo[l]) {
                        found = l;
                        break;
                    }
            if (found < 0) {
                complete = false;
                break;
            }
            if (std::find(taken.begin(), taken.end(), found) == taken.end())
                taken.push_back(found);
        }
        if (!complete)
            continue;
        double sets = std::floor(run.lines[taken.front()].quantity);
        double priceSum = 0;
        for (int l : taken) {
            sets = std::min(sets, std::floor(run.lines[l].quantity));
            priceSum += run.lines[l].unitPrice;
        }
        // Free pieces leave nothing to share the discount by.
        if (sets < 1 || !(priceSum > 0))
            continue;
        const double full = Core::roundToCents(priceSum * sets);
        // A combo never costs less than nothing, whatever its stored price.
        const double discount = std::min(full, Core::roundToCents(full - combo.value() * sets));
        if (!(discount > 0))
            continue;
        double singles = 0;
        for (int l : taken)
            singles += bestOf(run, l).discount;
        if (!(discount > singles))
            continue;
        for (int l : taken)
            run.inCombo[l] = 1;
        accepted.push_back({c, std::move(taken), priceSum, discount});
    }
    return accepted;
}

// Each combo's discount is shared by its lines in proportion to their prices; the last line takes
// what the rounding left, so the shares add up to the discount exactly.
void PromotionEngine::shareComboDiscounts(Run &run,
                                          const std::vector<AcceptedCombo> &accepted) const
{
    for (const AcceptedCombo &combo : accepted) {
        double remaining = combo.discount;
        for (std::size_t j = 0; j < combo.lines.size(); ++j) {
            CartLine &line = run.lines[combo.lines[j]];
            line.appliedPromotion = m_promotions[combo.promotion];
            if (j + 1 == combo.lines.size()) {
                line.promotionDiscount = remaining;
            } else {
                const double share =
                    Core::roundToCents(combo.discount * line.unitPrice / combo.priceSum);
                line.promotionDiscount = share;
                remaining = Core::roundToCents(remaining - share);
            }
        }
    }
}

void PromotionEngine::applyBestSingles(Run &run) const
{
    for (int l = 0; l < int(run.lines.size()); ++l) {
        if (!run.eligible[l] || run.inCombo[l])
            continue;
        const Best &b = bestOf(run, l);
        if (b.index >= 0) {
            run.lines[l].appliedPromotion = m_promotions[b.index];
            run.lines[l].promotionDiscount = b.discount;
        }
    }
}

// The first loyalty promotion in the list that finds a qualifying line rewards that line, the first
// one in cart order; one line per sale.
void PromotionEngine::applyLoyaltyReward(Run &run, int points) const
{
    const auto earns = [&](int i) {
        const PromotionRecord &p = m_promotions[i];
        return run.valid[i] && p.kind() == PromotionKind::Loyalty && p.promotionBuyCount() >= 1 &&
               points >= p.promotionBuyCount();
    };
    int winner = -1;
    int winnerLine = -1;
    for (int l = 0; l < int(run.lines.size()); ++l) {
        if (!run.eligible[l] || run.inCombo[l])
            continue;
        if (!(loyaltyReward(run.lines[l]) > run.lines[l].promotionDiscount))
            continue;
        forEachCandidate(run.lines[l], [&](int i) {
            if ((winner < 0 || i < winner) && earns(i)) {
                winner = i;
                winnerLine = l;
            }
        });
    }
    if (winner >= 0) {
        CartLine &line = run.lines[winnerLine];
        line.appliedPromotion = m_promotions[winner];
        line.promotionDiscount = loyaltyReward(line);
    }
}

void applyPromotions(std::vector<CartLine> &lines, const std::vector<PromotionRecord> &promotions,
                     const QDateTime &now, std::optional<int> points)
{
    PromotionEngine(promotions).apply(lines, now, points);
}

} // namespace Sale
