/*
 * Converts a quotation line between its three shapes: catalog or stored row, editable texts, and
 * the JSON of a save. Both row readers go through makeQuotationLine, which sets the common
 * defaults. Numbers are parsed from the texts whenever they are needed, so the texts are the only
 * place where quantity, price and discount are kept.
 */
#include "customers/quotations/quotationline.h"

#include "core/format/numbers.h"
#include "customers/quotations/quotationtexts.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

double readOrZero(const QString &text)
{
    return Core::parseAmount(text).value_or(0.0);
}

// Turns an empty id into none, which textOrNull later writes as null, so a free concept is saved
// without a product or service.
std::optional<QString> idOrNone(const Core::Json &row, const char *key)
{
    const QString id = Core::text(row, key);
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

Core::Json textOrNull(const std::optional<QString> &text)
{
    return text ? Core::Json(Core::toStd(*text)) : Core::Json(nullptr);
}

} // namespace

double lineQuantity(const QuotationLine &line)
{
    return readOrZero(line.quantityText);
}

double lineUnitPrice(const QuotationLine &line)
{
    return readOrZero(line.unitPriceText);
}

double lineDiscount(const QuotationLine &line)
{
    return readOrZero(line.discountText);
}

double lineAmount(const QuotationLine &line)
{
    return lineQuantity(line) * lineUnitPrice(line) - lineDiscount(line);
}

bool priceDiffersFromCatalog(const QuotationLine &line)
{
    // The tolerance absorbs the rounding of the price text to two decimals: a list price of 10.333
    // is shown as "10.33", 0.003 away, and does not count as changed, while 10.34 is 0.007 away
    // and does.
    return line.listPrice && std::abs(lineUnitPrice(line) - *line.listPrice) > 0.004;
}

QuotationLine makeQuotationLine(QString description, std::optional<double> listPrice,
                                std::optional<QString> productId, std::optional<QString> serviceId,
                                double unitPrice, QString note)
{
    QuotationLine line;
    line.productId = std::move(productId);
    line.serviceId = std::move(serviceId);
    line.description = std::move(description);
    line.listPrice = listPrice;
    line.unitPriceText = QString::number(unitPrice, 'f', 2);
    line.noteText = std::move(note);
    return line;
}

// The catalog price serves as both list price and unit price, so a new line starts without a
// difference. `tipo` decides which id is set; with another value neither is.
QuotationLine lineFromCatalogRow(const Core::Json &row)
{
    const QString kind = Core::text(row, "tipo");
    const std::optional<QString> id = idOrNone(row, "id");
    const double price = Core::maybeNumber(row, "precio").value_or(0.0);
    return makeQuotationLine(Core::text(row, "nombre"), price,
                             kind == u"producto"_s ? id : std::nullopt,
                             kind == u"servicio"_s ? id : std::nullopt, price, catalogNote(row));
}

QuotationLine lineFromDetailRow(const Core::Json &row)
{
    QuotationLine line = makeQuotationLine(
        Core::text(row, "descripcion"), Core::maybeNumber(row, "precio_lista"),
        idOrNone(row, "producto_id"), idOrNone(row, "servicio_id"),
        Core::maybeNumber(row, "precio_unitario").value_or(0.0), Core::text(row, "nota"));
    // These replace the default texts. A missing `cantidad` becomes "0" and not "1", so
    // validateQuotation asks for it instead of assuming one piece.
    line.quantityText = shortestNumberText(Core::maybeNumber(row, "cantidad").value_or(0.0));
    line.discountText = shortestNumberText(Core::maybeNumber(row, "descuento").value_or(0.0));
    return line;
}

Core::Json quotationLineJson(const QuotationLine &line)
{
    return Core::Json{
        {"producto_id", textOrNull(line.productId)},
        {"servicio_id", textOrNull(line.serviceId)},
        {"descripcion", Core::toStd(line.description)},
        {"nota", Core::toStd(line.noteText)},
        {"cantidad", lineQuantity(line)},
        {"precio_lista", line.listPrice ? Core::Json(*line.listPrice) : Core::Json(nullptr)},
        {"precio_unitario", lineUnitPrice(line)},
        {"descuento", lineDiscount(line)}};
}

QString shortestNumberText(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // Whole numbers are written as integers because the shortest form can be an exponent: 100000
    // would come out as "1e+05". The bound keeps the value well inside the qint64 range.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length comes from its end pointer. It ignores
    // the locale, so the decimal sign is a point everywhere.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace Customers
