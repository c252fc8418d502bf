/*
 * Checks which payment methods a configuration offers, how the settings dialog saves them, and how
 * the payment form turns a method and a typed amount into payment lines and change. Settings are
 * built from the `cobro` JSON and handed to the form together with a cart, whose total and
 * customer the form works from. Order matters in the form: choosing a method, a currency or a rate
 * writes the received amount anew, so typed text has to be set afterwards. Most cases are table
 * rows with their expected results.
 */
#include "core/format/money.h"
#include "sale/cart/cart.h"
#include "sale/payment/paymentform.h"
#include "sale/payment/paymentmethodsettings.h"

#include "fakeclock.h"
#include "salefixtures.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using SaleTest::json;

namespace {

// Joins the keys with commas in the order offered, so one string comparison checks both which
// methods appear and their order.
std::string labelKeys(const Sale::PaymentMethodSettings &settings)
{
    std::string out;
    for (const auto &[key, label] : Sale::paymentMethodLabels(settings))
        out += (out.empty() ? "" : ",") + key.toStdString();
    return out;
}

// One configuration and all that is read from it; a rate of 0 stands for no usable rate.
struct SettingsCase
{
    const char *name;
    const char *cobro;
    const char *methods;
    bool cashCovers;
    double usd;
    double eur;
    bool configured;
};

// Defaults, the older keys and the rates' fallbacks decide what the register offers.
TEST(PaymentMethodSettings, ReadsDefaultsAndOlderKeys)
{
    // `dolares` and `tipo_cambio` still count as the currency switch and the USD rate. A USD rate
    // of 0 in the newer map is not usable, so 18 is taken from the older key, while EUR keeps its
    // own 21. Switches follow real booleans only: "no" and 0 leave card and credit on, and the
    // text "true" does not turn currencies on.
    const SettingsCase cases[] = {
        {"empty", "{}", "efectivo,tarjeta,transferencia,credito", true, 0, 0, false},
        {"older dollar keys", R"({"dolares":true,"tipo_cambio":17.5})",
         "efectivo,divisas,tarjeta,transferencia,credito", true, 17.5, 0, true},
        {"zero rate falls back to the older one",
         R"({"divisas":true,"tipos_cambio":{"USD":0,"EUR":21},"tipo_cambio":18})",
         "efectivo,divisas,tarjeta,transferencia,credito", true, 18, 21, true},
        {"every option off still offers cash",
         R"({"efectivo_completo":false,"divisas":false,"tarjeta":false,"transferencia":false,"credito":false})",
         "efectivo", false, 0, 0, true},
        {"only the boolean false switches off", R"({"tarjeta":"no","credito":0,"divisas":"true"})",
         "efectivo,tarjeta,transferencia,credito", true, 0, 0, true},
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Sale::PaymentMethodSettings settings(json(c.cobro));
        EXPECT_EQ(labelKeys(settings), c.methods);
        EXPECT_EQ(Sale::cashMustCoverTotal(settings), c.cashCovers);
        EXPECT_DOUBLE_EQ(Sale::exchangeRate(settings, u"USD"_s), c.usd);
        EXPECT_DOUBLE_EQ(Sale::exchangeRate(settings, u"EUR"_s), c.eur);
        EXPECT_EQ(Sale::paymentSettingsConfigured(settings), c.configured);
    }
}

// The saved section holds exactly the five switches and the usable rates; the older keys are gone.
TEST(PaymentMethodSettings, DialogResultKeepsOnlyUsableRates)
{
    // Switches and rates are matched by position. The comma in 17,50 is read as a decimal point,
    // giving 17.5; the empty, zero and negative texts leave no key at all, rather than a rate of
    // 0.
    const Core::Json result = Sale::paymentMethodsResult({true, false, true, false, true},
                                                         {u"17,50"_s, u""_s, u"0"_s, u"-3"_s});
    EXPECT_EQ(
        result,
        json(R"({"efectivo_completo":true,"divisas":false,"tarjeta":true,"transferencia":false,
                               "credito":true,"tipos_cambio":{"USD":17.5}})"));
    // A text that is no number drops only its own currency and the later ones keep their places:
    // 13.2 is still CAD, and $25 is read as 25 for GBP.
    const Core::Json whole = Sale::paymentMethodsResult({true, true, true, true, true},
                                                        {u"18"_s, u"abc"_s, u"13.2"_s, u"$25"_s});
    EXPECT_EQ(whole["tipos_cambio"], json(R"({"USD":18,"CAD":13.2,"GBP":25})"));
}

TEST(PaymentMethodSettings, StoringReplacesOnlyTheCobroSection)
{
    Core::Json config =
        json(R"({"ticket":{"pie":"Gracias"},"cobro":{"dolares":true,"tipo_cambio":17}})");
    const Core::Json cobro = json(R"({"efectivo_completo":false})");
    // The section is replaced as a whole, not merged, which is how the older keys disappear;
    // `ticket` is left as it was.
    const Core::Json stored = Sale::storePaymentSettingsInConfig(config, cobro);
    EXPECT_EQ(stored, json(R"({"ticket":{"pie":"Gracias"},"cobro":{"efectivo_completo":false}})"));
    // The configuration passed in is changed too, and equals the returned one, so the caller's
    // copy does not go stale.
    EXPECT_EQ(config, stored);
}

// One payment attempt. `method` is what the user picks and `paidAs` what is recorded, and the two
// differ for foreign currency.
struct FormCase
{
    const char *name;
    const char *cobro;
    double total;
    const char *method;
    const char *received; // typed after choosing the method; nullptr leaves the prefilled text
    const char *paidAs;   // "" for no payment
    double amount;
    const char *reference;
    // Empty means that no change can be given, because money is missing or the excess is not cash;
    // this is not the same as a change of 0.
    std::optional<double> change;
    bool confirm;
    const char *line;
};

// The payment the dialog returns, the change and whether "Confirmar" is enabled, over method ×
// received × the rule that cash must cover the total.
TEST(PaymentForm, PaymentsChangeAndConfirm)
{
    const char *rate = R"({"divisas":true,"tipos_cambio":{"USD":17.5}})";
    // Dollars prefilled: 100 / 17.5 is rounded to 5.71 USD, which is worth 99.93, so 0.07 is
    // missing and confirming stays off; 6 USD is worth 105 and gives 5 back. With the cash rule
    // off, a short or empty amount counts as the full total, so 200 against 250 is recorded as
    // 250. A negative amount adds to what is missing, 17.50 + 5 = 22.50, and makes no payment.
    const FormCase cases[] = {
        {"cash with change", "{}", 250, "efectivo", "300", "efectivo", 300, nullptr, 50, true,
         "Cambio: $50.00"},
        {"cash short, rule on", "{}", 250, "efectivo", "200", "efectivo", 200, nullptr,
         std::nullopt, false, "Faltan $50.00."},
        {"cash short, rule off", R"({"efectivo_completo":false})", 250, "efectivo", "200",
         "efectivo", 250, nullptr, 0, true, "Cambio: $0.00"},
        {"card holds the total", "{}", 250, "tarjeta", nullptr, "tarjeta", 250, nullptr, 0, true,
         "Cambio: $0.00"},
        {"transfer holds the total", "{}", 250, "transferencia", nullptr, "transferencia", 250,
         nullptr, 0, true, "Cambio: $0.00"},
        {"card over the total gives no change", "{}", 250, "tarjeta", "300", "tarjeta", 300,
         nullptr, std::nullopt, false, "Solo se da cambio sobre el efectivo."},
        {"nothing to pay", "{}", 0, "efectivo", nullptr, "", 0, nullptr, 0, true, "Cambio: $0.00"},
        {"decimal comma", "{}", 17.5, "efectivo", "17,50", "efectivo", 17.5, nullptr, 0, true,
         "Cambio: $0.00"},
        {"empty", "{}", 17.5, "efectivo", "", "", 0, nullptr, std::nullopt, false,
         "Faltan $17.50."},
        {"zero", "{}", 17.5, "efectivo", "0", "", 0, nullptr, std::nullopt, false,
         "Faltan $17.50."},
        {"negative", "{}", 17.5, "efectivo", "-5", "", 0, nullptr, std::nullopt, false,
         "Faltan $22.50."},
        {"empty, rule off", R"({"efectivo_completo":false})", 17.5, "efectivo", "", "efectivo",
         17.5, nullptr, 0, true, "Cambio: $0.00"},
        {"dollars prefilled", rate, 100, "divisas", nullptr, "efectivo", 99.93, "5.71 USD a $17.50",
         std::nullopt, false, "Faltan $0.07."},
        {"dollars typed", rate, 100, "divisas", "6", "efectivo", 105, "6 USD a $17.50", 5, true,
         "Cambio: $5.00"},
    };
    TestSupport::FakeClock clock;
    for (const FormCase &c : cases) {
        SCOPED_TRACE(c.name);
        Sale::Cart cart(clock);
        // A total of 0 is made by leaving the cart empty.
        if (c.total > 0)
            cart.addCartLine(SaleTest::product("a", c.total));
        Sale::PaymentForm form(cart, Sale::PaymentMethodSettings(json(c.cobro)));
        form.setMethod(QString::fromLatin1(c.method));
        // Comes after `setMethod`, which would otherwise overwrite the typed text with its
        // prefilled amount.
        if (c.received)
            form.setReceivedText(QString::fromUtf8(c.received));
        const std::vector<Sale::PaymentLine> lines = form.paymentLinesFromDialog();
        // Tests the first character, so an empty string means that no payment line is expected.
        if (*c.paidAs == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            // Foreign currency goes out as cash in pesos; the amount typed and its rate survive
            // only in the reference.
            EXPECT_STREQ(Sale::toWire(lines[0].method), c.paidAs);
            EXPECT_DOUBLE_EQ(lines[0].amount, c.amount);
            EXPECT_EQ(lines[0].reference,
                      c.reference ? std::optional(QString::fromUtf8(c.reference)) : std::nullopt);
        }
        EXPECT_EQ(form.change(), c.change);
        EXPECT_EQ(form.canConfirm(), c.confirm);
        EXPECT_EQ(form.changeLine(), QString::fromUtf8(c.line));
    }
}

TEST(PaymentForm, CreditNeedsACustomer)
{
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    cart.addCartLine(SaleTest::product("a", 250));
    Sale::PaymentForm form(cart, {});
    form.setMethod(u"credito"_s);
    EXPECT_TRUE(form.needsCustomer());
    EXPECT_FALSE(form.canConfirm());
    EXPECT_FALSE(form.receivedEditable());

    // The customer is set on the cart and the form is not told; it must look at the cart on each
    // question, or it would still refuse the credit.
    cart.setCustomer(json(R"({"id":"c1","nombre":"Ana"})"));
    cart.recomputeCart();
    EXPECT_FALSE(form.needsCustomer());
    EXPECT_TRUE(form.canConfirm());
}

// Choosing a currency or typing a rate prefills the received amount again; without a rate it is
// emptied.
TEST(PaymentForm, RateAndCurrencyPrefillTheReceivedAmount)
{
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    cart.addCartLine(SaleTest::product("a", 100));
    Sale::PaymentForm form(cart, Sale::PaymentMethodSettings(json(
                                     R"({"divisas":true,"tipos_cambio":{"USD":17.5,"EUR":20}})")));
    form.setMethod(u"divisas"_s);
    // The total of 100 at 17.5 is 5.714 USD, cut to two decimals; the pesos line shows what that
    // rounded amount is worth, not the total.
    EXPECT_EQ(form.receivedText(), u"5.71"_s);
    EXPECT_EQ(form.receivedLabel(), u"Recibido en USD"_s);
    EXPECT_EQ(form.pesosLine(), u"= $99.93"_s);

    form.setCurrency(u"EUR"_s);
    EXPECT_EQ(form.rateText(), u"20.00"_s);
    EXPECT_EQ(form.receivedText(), u"5.00"_s);

    // GBP has no rate in the settings, so there is nothing to divide by: rate and amount are
    // emptied instead of keeping the euro values.
    form.setCurrency(u"GBP"_s);
    EXPECT_EQ(form.rateText(), QString());
    EXPECT_EQ(form.receivedText(), QString());
    EXPECT_EQ(form.pesosLine(), u"Escribe el tipo de cambio"_s);

    // A typed rate works like a stored one, 100 / 25 = 4.00, and a rate of 0 counts as none, which
    // avoids a division by zero.
    form.setRateText(u"25"_s);
    EXPECT_EQ(form.receivedText(), u"4.00"_s);
    form.setRateText(u"0"_s);
    EXPECT_EQ(form.receivedText(), QString());

    // Back in pesos the whole total is prefilled, with no trace of the last currency or rate.
    form.setMethod(u"efectivo"_s);
    EXPECT_EQ(form.receivedText(), u"100.00"_s);
    EXPECT_EQ(form.receivedLabel(), u"Recibido"_s);
}

// Only a transfer carries the proof.
TEST(PaymentForm, ProofTravelsOnlyWithATransfer)
{
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    cart.addCartLine(SaleTest::product("a", 80));
    Sale::PaymentForm form(cart, {});
    form.setMethod(u"transferencia"_s);
    // Returns the key that was replaced, so the first call has nothing to give back.
    EXPECT_EQ(form.setProofPhotoKey(u"/tmp/a.jpg"_s), std::nullopt);
    EXPECT_EQ(form.paymentLinesFromDialog().at(0).proofPhotoKey, std::optional(u"/tmp/a.jpg"_s));
    form.setMethod(u"tarjeta"_s);
    EXPECT_EQ(form.paymentLinesFromDialog().at(0).proofPhotoKey, std::nullopt);
    // The first photo comes back although the card line did not carry it: changing the method
    // hides the proof from the payment but does not drop it from the form.
    EXPECT_EQ(form.setProofPhotoKey(u"/tmp/b.jpg"_s), std::optional(u"/tmp/a.jpg"_s));
}

} // namespace
