#pragma once

#include "sale/cart/paymentline.h"
#include "sale/payment/paymentmethodsettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace Sale {

class Cart;

// What the payment dialog holds and computes, without widgets: one method for the whole sale, the
// amount received (in pesos, or in a foreign currency at a rate the cashier may change), the change
// or what is missing, and the transfer proof attached. The cart must outlive the form.
class PaymentForm
{
public:
    PaymentForm(const Cart &cart, PaymentMethodSettings settings);

    const PaymentMethodSettings &settings() const { return m_settings; }
    const QString &method() const { return m_method; }
    const QString &receivedText() const { return m_received; }
    const QString &currency() const { return m_currency; }
    const QString &rateText() const { return m_rate; }
    const std::optional<QString> &proofPhotoKey() const { return m_proof; }

    // Choosing a method prefills the received amount again.
    void setMethod(const QString &method);
    void setReceivedText(const QString &text) { m_received = text; }
    // Takes the currency's suggested rate and prefills the received amount.
    void setCurrency(const QString &code);
    // Prefills the received amount for the new rate.
    void setRateText(const QString &text);
    // Yields the proof it replaces, for the caller to delete.
    std::optional<QString> setProofPhotoKey(std::optional<QString> key);

    bool isForeignCurrency() const;
    // The received amount can be typed only for cash and foreign currency; the others hold the
    // total.
    bool receivedEditable() const;
    double typedExchangeRate() const;
    double receivedAmountInPesos() const;
    QString rateFieldText(const QString &code) const;
    void resetReceivedAmount();

    std::vector<PaymentLine> paymentLinesFromDialog() const;
    std::optional<double> change() const;
    bool needsCustomer() const;
    bool canConfirm() const;

    // "Recibido" or "Recibido en USD".
    QString receivedLabel() const;
    // For a foreign currency, the line under the received field: "= $99.93" or "Escribe el tipo de
    // cambio".
    QString pesosLine() const;
    // "Cambio: $5.00", "Faltan $0.07." or "Solo se da cambio sobre el efectivo."
    QString changeLine() const;

private:
    const Cart &m_cart;
    PaymentMethodSettings m_settings;
    QString m_method;
    QString m_received;
    QString m_currency;
    QString m_rate;
    std::optional<QString> m_proof;
};

} // namespace Sale
