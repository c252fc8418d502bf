#pragma once

#include "sale/selling/sellablecatalog.h"

#include <QString>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace Sale {

// The indices of the rows shown for the trimmed search text, in display order: rows whose name
// contains the text (ignoring case), or whose code or sku equals it exactly; every row for an empty
// text. A filter that
// another keystroke made stale stops early: it yields nothing once `current` no longer holds
// `mine`.
std::optional<std::vector<int>> filterSellableRows(const SellableCatalog &catalog,
                                                   const QString &search,
                                                   const std::atomic<quint64> *current = nullptr,
                                                   quint64 mine = 0);

// A weighted label: 13 digits beginning with 2; positions 2…6 hold the item code and 7…11 the
// grams. Nothing for any other code, and for a label whose weight part is 00000.
std::optional<std::pair<QString, double>> lookupWeightedBarcode(const QString &code);

// What Enter in the scan field does with its trimmed text.
struct ScanOutcome
{
    enum class Action { Add, Nothing, NotFound };
    Action action = Action::Nothing;
    int row = -1;                   // Add: the row to add
    std::optional<double> quantity; // Add from a weighted label: the quantity it carries
    QString notice;                 // NotFound: the notice to show
};

// The exact code or sku first, then a weighted label of a product, then a single search hit; two
// hits or more do nothing (the cashier picks from the grid). An empty code does nothing.
ScanOutcome resolveScan(const SellableCatalog &catalog, const QString &code);

} // namespace Sale
