#pragma once

#include "core/json/row.h"
#include "sale/cart/cartline.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The rules of the quotations list, the two pickers and the cart lines of a charged quotation:
// plain functions over rows, no backend access.
namespace Customers {

// Status tabs ("vigente", "cobrada", "vencida", "todas") and sort keys ("recientes", "antiguas",
// "mayor", "menor"), in the order shown.
struct QuotationChoice
{
    const char *key;
    const char *label;
};
const std::vector<QuotationChoice> &quotationStatusTabs();
const std::vector<QuotationChoice> &quotationSortKeys();

// The rows of one status tab (every row for "todas") whose customer name and folio text contain
// `search` (already trimmed and lower-cased), in the order of `sortKey`. The input is not changed.
Core::Json sortQuotations(const Core::Json &rows, const QString &search, const QString &statusKey,
                          const QString &sortKey, const QDateTime &now);

struct QuotationCounts
{
    int vigente = 0;
    int cobrada = 0;
    int vencida = 0;
    int todas = 0;
    int of(const QString &statusKey) const;
};
QuotationCounts countQuotations(const Core::Json &rows, const QDateTime &now);
// "3 cotizaciones · suman $4,500.00": the peso totals of the rows, whatever their currency.
QString quotationsSummary(const Core::Json &rows);
// The row's subtitle: the creation date and what its status says about it.
QString quotationRowSubtitle(const Core::Json &row, const QDateTime &now);
// The row's amount in its own currency.
QString quotationRowAmount(const Core::Json &row);

// The name filter for a catalog search: the trimmed text without ",", "(", ")" and "%" (they
// would break the backend's filter syntax).
QString catalogSearchText(const QString &typed);
// Products and services together, each with its `tipo`, in name order (as a Spanish speaker
// orders them: no case, "á" with "a"); equal names keep products first.
Core::Json catalogResults(const Core::Json &products, const Core::Json &services);
// The charge picker's filter: folio text, plain folio number and customer name contain `filter`
// (trimmed and lower-cased here).
bool matchesChargeFilter(const Core::Json &row, const QString &filter);

// The cart lines of a quotation's detail rows (in `orden` order): products and services keep their
// catalog id and list price; a free concept gets a new id and the folio after its description.
std::vector<Sale::CartLine> quotationCartLines(const Core::Json &detailRows, qint64 folio);
// The quotation's IVA as its own concept line ("IVA 16 % · COT-0001", not discountable, no
// promotion), so the sale charges what was quoted; none for a quotation without IVA. Its amount is
// the stored IVA, or the stored `total` less what `quotedLines` (the quotation's cart lines, as
// they go in) come to in the cart when that is only the cart's rounding of each line away from it
// (half a cent per line and half for the total).
std::optional<Sale::CartLine> quotationIvaLine(const Core::Json &quotationRow,
                                               const std::vector<Sale::CartLine> &quotedLines);

// A local date of a backend timestamp, "dd/MM/yyyy" ("" when there is none).
QString quotationDate(const Core::Json &row, const char *key);

} // namespace Customers
