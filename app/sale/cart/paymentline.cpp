/*
 * Builds the JSON object of one payment, the form in which the sale document collects payments
 * under `pagos`.
 */
#include "sale/cart/paymentline.h"

#include "sale/cart/cartline.h"

namespace Sale {

Core::Json paymentLineToJson(const PaymentLine &payment)
{
    Core::Json out = Core::Json::object();
    out[Wire::metodo] = toWire(payment.method);
    out[Wire::monto] = wireNumber(payment.amount);
    if (payment.reference)
        out[Wire::referencia] = payment.reference->toStdString();
    return out;
}

} // namespace Sale
