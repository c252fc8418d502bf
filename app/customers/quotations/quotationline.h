#pragma once

#include "core/json/row.h"

#include <QString>

#include <optional>

namespace Customers {

// One line of the quotation editor: a catalog product, a catalog service or a free concept. The
// texts are what the user edits; every amount is in pesos.
struct QuotationLine
{
    std::optional<QString> productId;
    std::optional<QString> serviceId;
    QString description;
    std::optional<double> listPrice;
    QString quantityText = QStringLiteral("1");
    QString unitPriceText;
    QString discountText = QStringLiteral("0");
    QString noteText;
};

// The line's texts read as amounts; a text that is no number counts as 0.
double lineQuantity(const QuotationLine &line);
double lineUnitPrice(const QuotationLine &line);
double lineDiscount(const QuotationLine &line);
// Quantity × unit price − discount, not rounded.
double lineAmount(const QuotationLine &line);
// The line came from the catalog and its unit price is more than 0.004 away from the catalog's.
bool priceDiffersFromCatalog(const QuotationLine &line);

// A line with the default texts: quantity "1", the unit price with two decimals, discount "0".
QuotationLine makeQuotationLine(QString description, std::optional<double> listPrice,
                                std::optional<QString> productId, std::optional<QString> serviceId,
                                double unitPrice, QString note = {});
// From a catalog picker row (`tipo` "producto" or "servicio", `id`, `nombre`, `precio`).
QuotationLine lineFromCatalogRow(const Core::Json &row);
// From a stored `cotizacion_detalle` row.
QuotationLine lineFromDetailRow(const Core::Json &row);

// One element of the `p_lineas` document.
Core::Json quotationLineJson(const QuotationLine &line);

// A number as the shortest text that reads back as it: 2 → "2", 1.5 → "1.5".
QString shortestNumberText(double value);

} // namespace Customers
