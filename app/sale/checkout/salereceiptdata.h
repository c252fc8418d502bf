#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Sale {

// What the customer's receipt of a finished sale is made from; kept by the checkout, so it can
// still be printed after the cart was emptied.
struct SaleReceiptData
{
    std::optional<QString> customerName;
    QDateTime printedAt; // taken when the receipt is asked for
    QString saleId;
    std::optional<Core::Json> ticket;       // the `ticket` section of the business configuration
    Core::Json lines = Core::Json::array(); // one receipt line per cart line, in order
    QString businessName;
    double change = 0;
    double total = 0;
    bool offline = false;
    double saleDiscount = 0;
    Core::Json payments = Core::Json::array(); // `metodo`, `monto`, `referencia`
};

} // namespace Sale
