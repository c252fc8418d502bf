#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Sale {

// The receipt as a list of rows with their texts and styles, between the settings and the painter:
// what is printed can be checked without reading a PDF.
struct ReceiptRow
{
    enum class Kind {
        Centred, // `left` centred across the width
        Left,    // `left` from the left edge, wrapping
        Amount,  // `left` takes the width and wraps, `right` at its own width
        Rule,
        Gap, // 8 pt of empty space
    };
    enum class Style { Normal, Strong, Title };

    Kind kind = Kind::Left;
    Style style = Style::Normal;
    QString left;
    QString right;

    bool operator==(const ReceiptRow &) const = default;
};

// Everything one receipt shows. `lines` and `payments` are JSON arrays of receipt lines
// (`descripcion`, `cantidad`, `unidad`, `importe`, `bruto`, `descuento`, `promocion`) and of
// payments
// (`metodo`, `monto`, `referencia`).
struct ReceiptInput
{
    std::optional<QString> customerName;
    QDateTime printedAt; // shown in local time
    QString saleId;
    std::optional<Core::Json> settings; // the `ticket` section; nothing reads as empty
    Core::Json lines = Core::Json::array();
    QString businessName;
    double change = 0;
    double total = 0;
    Core::Json payments = Core::Json::array();
    bool offline = false;
    double saleDiscount = 0;
};

// The rows of the receipt, in print order.
QList<ReceiptRow> receiptContent(const ReceiptInput &input);

// "0.750 kg" for a line with a unit, "2" for a whole quantity, "1.500" otherwise.
QString receiptQuantityText(const Core::Json &line);

// The printed name of a payment method; an unknown method prints as stored.
QString receiptPaymentLabel(const QString &method);

// The sentence printed on a receipt of a sale kept on the device until the network is back.
QString receiptOfflineSentence();

} // namespace Sale
