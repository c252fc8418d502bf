/*
 * Turns a `ReceiptInput` into the ordered rows of a receipt: heading, sale lines, total, payments
 * and footer, with a rule before and after the sale lines. `ReceiptSettings` decides which
 * optional rows appear, and the small text functions word the quantities, payment methods and
 * discounts. Amounts are printed as they arrive; nothing is added up here, so the caller must pass
 * figures that agree. The append order is the print order.
 */
#include "sale/receipt/receiptcontent.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "sale/receipt/receiptsettings.h"
#include "sale/wire.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

using Kind = ReceiptRow::Kind;
using Style = ReceiptRow::Style;

void addCentredLines(QList<ReceiptRow> &rows, const QString &text)
{
    // Each line of a configured text becomes its own centred row, and blank ones are dropped: "A",
    // an empty line and " B " give the two rows "A" and "B".
    for (const QString &piece : text.split(QLatin1Char('\n'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            rows.append({Kind::Centred, Style::Normal, trimmed, {}});
    }
}

QString discountText(double amount)
{
    return u"-"_s + Core::formatMoney(amount);
}

} // namespace

QString receiptQuantityText(const Core::Json &line)
{
    const double quantity = Core::number(line, Wire::cantidad);
    // A line with a unit shows three decimals even when whole, so 2 with "kg" reads "2.000 kg".
    if (const std::optional<QString> unit = Core::maybeText(line, Wire::unidad))
        return QString::number(quantity, 'f', 3) + u' ' + *unit;
    // The finite check and the 1e15 limit keep the cast to `qint64` in range.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    return QString::number(quantity, 'f', 3);
}

QString receiptPaymentLabel(const QString &method)
{
    static const QList<std::pair<QString, QString>> labels = {
        {u"efectivo"_s, u"Efectivo"_s},
        {u"tarjeta"_s, u"Tarjeta"_s},
        {u"transferencia"_s, u"Transferencia"_s},
        {u"credito"_s, u"Crédito"_s},
        {u"vale"_s, u"Vales"_s},
        {u"cheque"_s, u"Cheque"_s},
    };
    // The match is exact, including case, so "Efectivo" is not found in the table and comes back
    // unchanged.
    for (const auto &[wire, label] : labels)
        if (wire == method)
            return label;
    return method;
}

QString receiptOfflineSentence()
{
    return u"Venta sin conexión: se sincronizará al volver la red."_s;
}

QList<ReceiptRow> receiptContent(const ReceiptInput &input)
{
    // Without settings an empty object is read, so each getter falls back to its default.
    const ReceiptSettings settings(input.settings.value_or(Core::Json::object()));
    QList<ReceiptRow> rows;
    rows.append(
        {Kind::Centred, Style::Title, settings.receiptBusinessName(input.businessName), {}});
    addCentredLines(rows, settings.receiptHeaderText());
    if (settings.receiptShowsDate())
        rows.append(
            {Kind::Centred, Style::Normal, Core::dateTimeText(input.printedAt.toLocalTime()), {}});
    // Only the first eight characters of the sale id are printed, in capitals: "3f2a9c1b-77" shows
    // as "3F2A9C1B".
    if (settings.receiptShowsFolio())
        rows.append(
            {Kind::Centred, Style::Normal, u"Folio "_s + input.saleId.left(8).toUpper(), {}});
    if (settings.receiptShowsCustomer() && input.customerName)
        rows.append({Kind::Left, Style::Normal, u"Cliente: "_s + *input.customerName, {}});
    rows.append({Kind::Rule, Style::Normal, {}, {}});

    // Anything but an array prints no sale lines; both rules and the total still appear.
    if (input.lines.is_array()) {
        for (const Core::Json &line : input.lines) {
            const QString description =
                receiptQuantityText(line) + u' ' + Core::text(line, Wire::descripcion);
            const double discount = Core::number(line, Wire::descuento);
            // A discounted line takes two rows: the gross, then the reduction under it. With
            // `bruto` 100 and `descuento` 15 they show 100 and -15, and `importe` is not printed.
            // Without a discount, `importe` is the one figure shown.
            if (discount > 0) {
                rows.append({Kind::Amount, Style::Normal, description,
                             Core::formatMoney(Core::number(line, Wire::bruto))});
                // The promotion's text names the reduction; a line without one is labelled
                // "Descuento".
                const QString reason =
                    Core::maybeText(line, Wire::promocion).value_or(u"Descuento"_s);
                rows.append(
                    {Kind::Amount, Style::Normal, u"   "_s + reason, discountText(discount)});
            } else {
                rows.append({Kind::Amount, Style::Normal, description,
                             Core::formatMoney(Core::number(line, Wire::importe))});
            }
        }
    }
    rows.append({Kind::Rule, Style::Normal, {}, {}});

    if (input.saleDiscount > 0)
        rows.append({Kind::Amount, Style::Normal, u"Descuento a la venta"_s,
                     discountText(input.saleDiscount)});
    // The total is printed whatever the settings say, after any sale discount so that the
    // reduction reads before the result.
    rows.append({Kind::Amount, Style::Strong, u"TOTAL"_s, Core::formatMoney(input.total)});
    if (settings.receiptShowsPayments() && input.payments.is_array()) {
        for (const Core::Json &payment : input.payments) {
            rows.append({Kind::Amount, Style::Normal,
                         receiptPaymentLabel(Core::text(payment, Wire::metodo)),
                         Core::formatMoney(Core::number(payment, Wire::monto))});
            // A reference goes on its own indented row under its payment, and is hidden together
            // with the payments.
            if (const std::optional<QString> reference = Core::maybeText(payment, Wire::referencia))
                rows.append({Kind::Left, Style::Normal, u"   "_s + *reference, {}});
        }
    }
    if (input.change > 0)
        rows.append({Kind::Amount, Style::Normal, u"Cambio"_s, Core::formatMoney(input.change)});
    rows.append({Kind::Gap, Style::Normal, {}, {}});
    if (input.offline)
        rows.append({Kind::Left, Style::Normal, receiptOfflineSentence(), {}});
    // A footer that is empty or blank adds no rows, because `addCentredLines` drops blank pieces.
    addCentredLines(rows, settings.receiptFooterText());
    return rows;
}

} // namespace Sale
