/*
 * Reads and writes the `cobro` section of the business configuration, which decides the payment
 * methods on offer and the suggested exchange rates. Reading is tolerant: a missing or mistyped
 * entry falls back to a default instead of failing. The settings screen's values travel the other
 * way, first built into a new section and then put into the configuration.
 */
#include "sale/payment/paymentmethodsettings.h"

#include "core/format/numbers.h"
#include "core/session/businesssession.h"

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// Only the boolean false switches a method off.
bool notFalse(const Core::Json &cobro, const char *key)
{
    // A missing key, a null, a 0 or the text "false" all leave the method on.
    const auto it = cobro.find(key);
    return it == cobro.end() || !(it->is_boolean() && !it->get<bool>());
}

bool isTrue(const Core::Json &cobro, const char *key)
{
    // The opposite default: anything but the boolean true, a missing key included, counts as off.
    const auto it = cobro.find(key);
    return it != cobro.end() && it->is_boolean() && it->get<bool>();
}

double positiveNumber(const Core::Json &value)
{
    // Values that are not numbers become 0, while a negative number passes through unchanged, so
    // callers have to test for a rate above zero.
    return value.is_number() ? value.get<double>() : 0.0;
}

} // namespace

// Anything but an object is replaced by an empty one, so the lookups by key can rely on having an
// object.
PaymentMethodSettings::PaymentMethodSettings(Core::Json cobro)
    : m_cobro(cobro.is_object() ? std::move(cobro) : Core::Json::object())
{
}

PaymentMethodSettings readPaymentMethodSettings(const Core::BusinessSession &session)
{
    const Core::Json config = Core::businessConfiguration(session);
    const auto it = config.find("cobro");
    return PaymentMethodSettings(it != config.end() ? *it : Core::Json::object());
}

bool paymentSettingsConfigured(const PaymentMethodSettings &settings)
{
    return !settings.cobro().empty();
}

bool cashMustCoverTotal(const PaymentMethodSettings &settings)
{
    return notFalse(settings.cobro(), "efectivo_completo");
}

bool foreignCurrencyEnabled(const PaymentMethodSettings &settings)
{
    // Either key is enough to switch foreign currency on.
    return isTrue(settings.cobro(), "divisas") || isTrue(settings.cobro(), "dolares");
}

bool cardEnabled(const PaymentMethodSettings &settings)
{
    return notFalse(settings.cobro(), "tarjeta");
}

bool transferEnabled(const PaymentMethodSettings &settings)
{
    return notFalse(settings.cobro(), "transferencia");
}

bool creditEnabled(const PaymentMethodSettings &settings)
{
    return notFalse(settings.cobro(), "credito");
}

// A positive rate under `tipos_cambio` wins. Failing that, USD alone falls back to the single
// `tipo_cambio`: with only `tipo_cambio` 17 stored, USD gives 17 and other codes give 0, which
// stands for no rate.
double exchangeRate(const PaymentMethodSettings &settings, const QString &code)
{
    const Core::Json &cobro = settings.cobro();
    const auto rates = cobro.find("tipos_cambio");
    if (rates != cobro.end() && rates->is_object()) {
        const auto rate = rates->find(code.toStdString());
        if (rate != rates->end() && positiveNumber(*rate) > 0)
            return rate->get<double>();
    }
    if (code == "USD"_L1) {
        const auto legacy = cobro.find("tipo_cambio");
        if (legacy != cobro.end())
            return positiveNumber(*legacy);
    }
    return 0;
}

std::vector<std::pair<QString, QString>> paymentMethodLabels(const PaymentMethodSettings &settings)
{
    // Cash is offered whatever the settings say, so the list is never empty. The first text of
    // each pair is the method name PaymentForm compares with, the second is the label.
    std::vector<std::pair<QString, QString>> labels{{u"efectivo"_s, u"Efectivo"_s}};
    if (foreignCurrencyEnabled(settings))
        labels.emplace_back(u"divisas"_s, u"Divisas extranjeras"_s);
    if (cardEnabled(settings))
        labels.emplace_back(u"tarjeta"_s, u"Tarjeta"_s);
    if (transferEnabled(settings))
        labels.emplace_back(u"transferencia"_s, u"Transferencia"_s);
    if (creditEnabled(settings))
        labels.emplace_back(u"credito"_s, u"Crédito"_s);
    return labels;
}

// Both arrays are matched by position, the switches with PaymentMethodSwitches and the texts with
// ForeignCurrencies, so their order must follow those tables.
Core::Json paymentMethodsResult(const std::array<bool, 5> &switches,
                                const std::array<QString, 4> &rateTexts)
{
    Core::Json result = Core::Json::object();
    for (std::size_t i = 0; i < switches.size(); ++i)
        result[PaymentMethodSwitches[i]] = switches[i];
    Core::Json rates = Core::Json::object();
    for (std::size_t i = 0; i < rateTexts.size(); ++i) {
        const std::optional<Core::ParsedNumber> rate = Core::parseNumberText(rateTexts[i]);
        // An empty, unreadable or non-positive rate is left out instead of being stored as 0.
        if (!rate || Core::asDouble(*rate) <= 0)
            continue;
        // Whole rates stay integers in the JSON, so 17 is not turned into a floating-point value.
        if (const auto *whole = std::get_if<qint64>(&*rate))
            rates[ForeignCurrencies[i].code] = *whole;
        else
            rates[ForeignCurrencies[i].code] = std::get<double>(*rate);
    }
    result["tipos_cambio"] = std::move(rates);
    return result;
}

Core::Json storePaymentSettingsInConfig(Core::Json &config, const Core::Json &newCobro)
{
    Core::Json copy = config.is_object() ? config : Core::Json::object();
    // The section is replaced as a whole, so old keys missing from `newCobro` disappear, while the
    // other sections of the configuration stay.
    copy["cobro"] = newCobro;
    config = copy;
    return copy;
}

} // namespace Sale
