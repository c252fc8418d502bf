#pragma once

#include "core/json/row.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace Core {
class BusinessSession;
}

namespace Sale {

// One foreign currency the register can take.
struct ForeignCurrency
{
    const char *code;
    const char *label;
};

// The currencies offered when foreign currencies are on, in the order they are shown.
inline constexpr std::array<ForeignCurrency, 4> ForeignCurrencies{{
    {"USD", "Dólar (USD)"},
    {"EUR", "Euro (EUR)"},
    {"CAD", "Dólar canadiense (CAD)"},
    {"GBP", "Libra (GBP)"},
}};

// The business's choice of payment methods: its own copy of the `cobro` section of the
// configuration, read with its defaults and the older keys (`dolares`, `tipo_cambio`). Later
// changes to the session's configuration do not reach an existing instance.
class PaymentMethodSettings
{
public:
    PaymentMethodSettings() : m_cobro(Core::Json::object()) {}
    // A `cobro` that is not an object reads as empty.
    explicit PaymentMethodSettings(Core::Json cobro);

    const Core::Json &cobro() const { return m_cobro; }

private:
    Core::Json m_cobro;
};

// Over the session's `configuracion`.`cobro` (empty when absent).
PaymentMethodSettings readPaymentMethodSettings(const Core::BusinessSession &session);

// The business saved its payment methods at least once.
bool paymentSettingsConfigured(const PaymentMethodSettings &settings);
bool cashMustCoverTotal(const PaymentMethodSettings &settings);
bool foreignCurrencyEnabled(const PaymentMethodSettings &settings);
bool cardEnabled(const PaymentMethodSettings &settings);
bool transferEnabled(const PaymentMethodSettings &settings);
bool creditEnabled(const PaymentMethodSettings &settings);
// Pesos for one unit of `code`; 0 when none is stored.
double exchangeRate(const PaymentMethodSettings &settings, const QString &code);

// Method key and label, in the order the payment dialog offers them; cash always comes first.
std::vector<std::pair<QString, QString>> paymentMethodLabels(const PaymentMethodSettings &settings);

// The switches of the payment-methods dialog, by key, in the order the dialog shows them.
inline constexpr std::array<const char *, 5> PaymentMethodSwitches{
    {"efectivo_completo", "divisas", "tarjeta", "transferencia", "credito"}};

// A new `cobro` from the dialog's values: exactly the five switches and `tipos_cambio` with every
// typed rate above 0 (read as any number field of the program); the older keys are left behind.
// `switches` and `rateTexts` follow PaymentMethodSwitches and ForeignCurrencies.
Core::Json paymentMethodsResult(const std::array<bool, 5> &switches,
                                const std::array<QString, 4> &rateTexts);

// The settings screen's working configuration with `cobro` replaced by `newCobro`; `config` becomes
// that copy too.
Core::Json storePaymentSettingsInConfig(Core::Json &config, const Core::Json &newCobro);

} // namespace Sale
