/*
 * Computes what the payment dialog shows and what it finally records. The fields are kept as typed
 * text and parsed whenever a value is needed, and the total is read from the cart each time.
 * Changing method, currency or rate overwrites the received text; the payment lines follow from
 * that text, and the change and the permission to confirm follow from the lines.
 */
#include "sale/payment/paymentform.h"

#include "core/format/money.h"
#include "core/format/numbers.h"
#include "sale/cart/cart.h"

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Text that is no amount counts as zero, so a half-typed field needs no separate error state.
double amountOrZero(const QString &text)
{
    return Core::parseAmount(text).value_or(0.0);
}

} // namespace

PaymentForm::PaymentForm(const Cart &cart, PaymentMethodSettings settings)
    : m_cart(cart), m_settings(std::move(settings)), m_method(u"efectivo"_s),
      m_received(twoDecimals(cart.cartTotal())), m_currency(u"USD"_s)
{
    m_rate = rateFieldText(m_currency);
}

void PaymentForm::setMethod(const QString &method)
{
    m_method = method;
    resetReceivedAmount();
}

void PaymentForm::setCurrency(const QString &code)
{
    m_currency = code;
    // The rate has to be set first, because the reset divides the total by it.
    m_rate = rateFieldText(code);
    resetReceivedAmount();
}

void PaymentForm::setRateText(const QString &text)
{
    m_rate = text;
    resetReceivedAmount();
}

std::optional<QString> PaymentForm::setProofPhotoKey(std::optional<QString> key)
{
    return std::exchange(m_proof, std::move(key));
}

bool PaymentForm::isForeignCurrency() const
{
    return m_method == "divisas"_L1;
}

bool PaymentForm::receivedEditable() const
{
    return m_method == "efectivo"_L1 || isForeignCurrency();
}

double PaymentForm::typedExchangeRate() const
{
    return amountOrZero(m_rate);
}

double PaymentForm::receivedAmountInPesos() const
{
    const double typed = amountOrZero(m_received);
    // The received text has two decimals, so converting back can miss the total: 100 pesos at 17
    // prefills 5.88, which is worth 99.96.
    return isForeignCurrency() ? Core::roundToCents(typed * typedExchangeRate()) : typed;
}

QString PaymentForm::rateFieldText(const QString &code) const
{
    const double rate = exchangeRate(m_settings, code);
    return rate > 0 ? twoDecimals(rate) : QString();
}

void PaymentForm::resetReceivedAmount()
{
    const double total = m_cart.cartTotal();
    if (isForeignCurrency()) {
        const double rate = typedExchangeRate();
        // Without a rate there is nothing to divide by; the field is emptied and then counts as
        // zero.
        m_received = rate > 0 ? twoDecimals(total / rate) : QString();
    } else {
        m_received = twoDecimals(total);
    }
}

std::vector<PaymentLine> PaymentForm::paymentLinesFromDialog() const
{
    const double total = m_cart.cartTotal();
    double amount = receivedAmountInPesos();
    // A sale of zero with nothing received needs no payment line.
    if (total == 0 && amount == 0)
        return {};
    // When cash need not cover the total, a smaller amount is raised to it: with a total of 100,
    // both 80 and an empty field are recorded as 100. Foreign currency is not covered by this.
    if (m_method == "efectivo"_L1 && !cashMustCoverTotal(m_settings) && amount < total)
        amount = total; // recorded as paid in full
    if (amount <= 0)
        return {};
    PaymentLine line;
    line.method = isForeignCurrency()
                      ? PaymentMethod::Cash
                      : fromWire<PaymentMethod>(m_method).value_or(PaymentMethod::Cash);
    line.amount = amount;
    // The form keeps an attached proof when the method changes, but it goes only onto a transfer
    // line.
    if (line.method == PaymentMethod::Transfer)
        line.proofPhotoKey = m_proof;
    // The line holds pesos alone, so the foreign amount, its currency and the rate are written
    // into the reference.
    if (isForeignCurrency())
        line.reference =
            m_received + u' ' + m_currency + u" a "_s + Core::formatMoney(typedExchangeRate());
    return {line};
}

std::optional<double> PaymentForm::change() const
{
    return m_cart.computeChange(paymentLinesFromDialog());
}

bool PaymentForm::needsCustomer() const
{
    return m_method == "credito"_L1 && !m_cart.customer();
}

bool PaymentForm::canConfirm() const
{
    // An absent change means the payment does not settle the sale; a change of zero is a value and
    // allows confirming.
    return change().has_value() && !needsCustomer();
}

QString PaymentForm::receivedLabel() const
{
    return isForeignCurrency() ? u"Recibido en "_s + m_currency : u"Recibido"_s;
}

QString PaymentForm::pesosLine() const
{
    if (typedExchangeRate() > 0)
        return u"= "_s + Core::formatMoney(receivedAmountInPesos());
    return u"Escribe el tipo de cambio"_s;
}

QString PaymentForm::changeLine() const
{
    if (const std::optional<double> given = change())
        return u"Cambio: "_s + Core::formatMoney(*given);
    const double total = m_cart.cartTotal();
    const double received = receivedAmountInPesos();
    // No change could be computed although enough was received, so the message is about the method
    // and not about a missing amount.
    if (received >= total)
        return u"Solo se da cambio sobre el efectivo."_s;
    return u"Faltan "_s + Core::formatMoney(Core::roundToCents(total - received)) + u'.';
}

} // namespace Sale
