/*
 * Turns typed or scanned text into catalog rows, for the grid as a list and for Enter as one
 * outcome. Both paths combine the catalog's code look-ups with its search over the joined
 * lower-case names, so the text is lowered for names but compared as it stands for codes.
 */
#include "sale/selling/scanrule.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Sale {

std::optional<std::vector<int>> filterSellableRows(const SellableCatalog &catalog,
                                                   const QString &search,
                                                   const std::atomic<quint64> *current,
                                                   quint64 mine)
{
    std::vector<int> shown;
    const qsizetype count = catalog.size();
    if (search.isEmpty()) {
        shown.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            shown[size_t(i)] = int(i);
        return shown;
    }
    // Only the number itself is compared and no other data hangs on it, so a relaxed load is
    // enough. Without a `current` the filter never counts as stale.
    const auto stale = [current, mine] {
        return current && current->load(std::memory_order_relaxed) != mine;
    };
    bool stopped = false;
    int seen = 0;
    catalog.forEachNameContaining(search.toLower(), [&](int row) {
        // The counter is looked at on every 4096th match, not on each one. A search with fewer
        // matches is checked once, after the walk.
        if ((++seen & 0xfff) == 0 && stale()) {
            stopped = true;
            return false;
        }
        shown.push_back(row);
        return true;
    });
    if (stopped || stale())
        return std::nullopt;
    // Rows whose code equals the text and whose name does not hold it, merged in display order.
    if (catalog.hasCode(search)) {
        // The look-up knows only the first row of a code, so all rows are walked to find
        // duplicates too; `hasCode` spares that walk for ordinary text.
        std::vector<int> byCode;
        for (qsizetype i = 0; i < count; ++i) {
            const SellableRow &row = catalog.at(i);
            if ((!row.barcode.isEmpty() && row.barcode == search) ||
                (!row.sku.isEmpty() && row.sku == search))
                byCode.push_back(int(i));
        }
        std::vector<int> merged;
        merged.reserve(shown.size() + byCode.size());
        // Both lists must be ascending, which the two walks in display order ensure. A row in both
        // appears once: {2, 5} and {3, 5} give {2, 3, 5}.
        std::set_union(shown.begin(), shown.end(), byCode.begin(), byCode.end(),
                       std::back_inserter(merged));
        shown = std::move(merged);
    }
    return shown;
}

std::optional<std::pair<QString, double>> lookupWeightedBarcode(const QString &code)
{
    if (code.size() != 13 || code.at(0) != u'2')
        return std::nullopt;
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // "2012345015007" gives item code "12345" and "01500", which is 1500 grams, so a quantity of
    // 1.5.
    const int grams = QStringView(code).mid(7, 5).toInt();
    if (grams == 0)
        return std::nullopt;
    return std::pair(code.mid(2, 5), grams / 1000.0);
}

ScanOutcome resolveScan(const SellableCatalog &catalog, const QString &code)
{
    ScanOutcome outcome;
    if (code.isEmpty())
        return outcome;
    // Comes before the weighted label: a 13-digit code beginning with 2 that a product carries
    // whole is added without a quantity.
    if (const int exact = catalog.firstWithCode(code); exact >= 0) {
        outcome.action = ScanOutcome::Action::Add;
        outcome.row = exact;
        return outcome;
    }
    if (const auto label = lookupWeightedBarcode(code)) {
        // Zeros are stripped on both sides, so label code "00123" finds a product stored as
        // "0123". When none is found, the name search below still gets its turn.
        const int weighed = catalog.firstProductWithStrippedCode(withoutLeadingZeros(label->first));
        if (weighed >= 0) {
            outcome.action = ScanOutcome::Action::Add;
            outcome.row = weighed;
            outcome.quantity = label->second;
            return outcome;
        }
    }
    // No row carries the code (step one found none): only names can hold it.
    int hit = -1;
    int hits = 0;
    catalog.forEachNameContaining(code.toLower(), [&](int row) {
        hit = row;
        // Stops at the second hit, as more would not change the outcome.
        return ++hits < 2;
    });
    if (hits >= 2)
        return outcome; // two or more: the cashier picks
    if (hit < 0) {
        outcome.action = ScanOutcome::Action::NotFound;
        outcome.notice = u"No se encontró \""_s + code + u'"';
        return outcome;
    }
    outcome.action = ScanOutcome::Action::Add;
    outcome.row = hit;
    return outcome;
}

} // namespace Sale
