/*
 * Decides which catalog rows a typed text shows and which single row a scan adds. Both the filter
 * and the last step of resolveScan use rowMatchesSearch, so they agree on what a hit is.
 * resolveScan tries the catalog's look-ups first and walks all rows only when those find nothing.
 */
#include "sale/selling/scanrule.h"

using namespace Qt::StringLiterals;

namespace Sale {

// The caller passes the lowered text too, so it is made once for the whole walk. It serves the
// name only; code and sku are compared with their case.
bool rowMatchesSearch(const SellableRow &row, const QString &searchLower, const QString &search)
{
    return row.nameLower.contains(searchLower) ||
           (!row.barcode.isEmpty() && row.barcode == search) ||
           (!row.sku.isEmpty() && row.sku == search);
}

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
    const QString lower = search.toLower();
    for (qsizetype i = 0; i < count; ++i) {
        // Checked every 4096 rows, the first included, to keep the cost low. Relaxed order is
        // enough because only the number itself matters.
        if (current && (i & 0xfff) == 0 && current->load(std::memory_order_relaxed) != mine)
            return std::nullopt;
        if (rowMatchesSearch(catalog.at(i), lower, search))
            shown.push_back(int(i));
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
    // "2012345007508" has item code "12345" and 00750 grams, which gives 0.75.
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
    if (const int exact = catalog.firstWithCode(code); exact >= 0) {
        outcome.action = ScanOutcome::Action::Add;
        outcome.row = exact;
        return outcome;
    }
    if (const auto label = lookupWeightedBarcode(code)) {
        // Zeros are dropped on both sides, so label code "00123" finds a product coded "0123" or
        // "123". A code of only zeros becomes empty and finds nothing, and the scan goes on to the
        // search.
        const int weighed = catalog.firstProductWithStrippedCode(withoutLeadingZeros(label->first));
        if (weighed >= 0) {
            outcome.action = ScanOutcome::Action::Add;
            outcome.row = weighed;
            outcome.quantity = label->second;
            return outcome;
        }
    }
    const QString lower = code.toLower();
    int hit = -1;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        if (!rowMatchesSearch(catalog.at(i), lower, code))
            continue;
        // The action is set only after the loop, so the outcome returned here is still Nothing,
        // with no row.
        if (hit >= 0)
            return outcome; // two or more: the cashier picks
        hit = int(i);
    }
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
