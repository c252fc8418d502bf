#pragma once

#include "core/json/row.h"
#include "sale/wire.h"

#include <QString>

#include <optional>

namespace Sale {

// One payment of a sale. A foreign-currency payment is recorded as cash whose reference names the
// foreign amount and rate.
struct PaymentLine
{
    PaymentMethod method = PaymentMethod::Cash;
    double amount = 0;                    // pesos
    std::optional<QString> proofPhotoKey; // transfer proof kept on the device; never sent
    std::optional<QString> reference;
};

// `metodo`, `monto` and, when present, `referencia`.
Core::Json paymentLineToJson(const PaymentLine &payment);

} // namespace Sale
