// The quotation model: totals, currency, validity, the read-only rule, validation and the rows it
// reads and writes.
#include "core/format/money.h"
#include "core/session/businesssession.h"
#include "customers/quotations/quotationform.h"
#include "customers/quotations/quotationtexts.h"

#include "support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

using namespace Customers;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// The role and the configuration are what the cases vary. The branch is fixed at "b1", which
// quotationDatos must later hand back as sucursal_id, and without a configuration the session
// carries no RFC.
Core::BusinessSession sessionAs(const char *role, Json configuration = Json::object())
{
    return Core::BusinessSession(Json{{"tenant_id", "t1"},
                                      {"nombre", "Tienda"},
                                      {"rol", role},
                                      {"configuracion", configuration}},
                                 u"b1"_s, std::nullopt);
}

// Amounts arrive as text because the form keeps them as typed, so a case can pass "abc", "" or
// "$1,234.50" and exercise the parsing as well as the arithmetic.
QuotationLine line(const char *quantity, const char *price, const char *discount,
                   const char *description = "Tornillo")
{
    // Made without catalog data: quotationLines gives such a line a null precio_lista and an empty
    // nota. The three amount texts are then overwritten below, whatever makeQuotationLine put
    // there.
    QuotationLine l = makeQuotationLine(QString::fromUtf8(description), std::nullopt, std::nullopt,
                                        std::nullopt, 0);
    l.quantityText = QString::fromUtf8(quantity);
    l.unitPriceText = QString::fromUtf8(price);
    l.discountText = QString::fromUtf8(discount);
    return l;
}

// A form that passes every check; each case of the validation table breaks one thing.
QuotationForm validForm()
{
    // Everything not set here keeps its default, so the defaults for currency, validity and both
    // RFCs have to pass validateQuotation too. A new default that fails a check breaks nearly
    // every case of the table at once.
    QuotationForm form;
    form.customerName = u"Rosa"_s;
    form.lines = {line("2", "500", "50")};
    return form;
}

// A fixed local time handed to each function that depends on the clock, so that the expiry cases
// can sit exactly one second either side of it.
const QDateTime kNow(QDate(2025, 6, 2), QTime(12, 0));

// IVA is 16 % of the subtotal less the discounts: 2 × 500 = 1000, less 50 is 950, IVA 152, total
// 1102.
TEST(QuotationTotals, SubtotalDiscountsIvaAndTotal)
{
    struct Case
    {
        const char *name;
        QList<QuotationLine> lines;
        bool iva;
        const char *subtotal, *discounts, *ivaText, *total;
    };
    // 99.99 × 0.16 = 15.9984 shows as 16.00. In "typed amounts" 1.5 × 1234.50 gives 1851.75, the
    // blank discount counts as 0 and the quantity "abc" counts as 0, so the second line adds
    // nothing. 0.03125 × 0.16 is half a cent, 0.005, and must go up to 0.01.
    const Case cases[] = {
        {"IVA on",
         {line("2", "500.00", "50")},
         true,
         "$1,000.00",
         "$50.00",
         "$152.00",
         "$1,102.00"},
        {"IVA rounded to the cent",
         {line("1", "99.99", "0")},
         true,
         "$99.99",
         "$0.00",
         "$16.00",
         "$115.99"},
        {"IVA off", {line("1", "99.99", "0")}, false, "$99.99", "$0.00", "$0.00", "$99.99"},
        {"typed amounts",
         {line("1.5", "$1,234.50", ""), line("abc", "10", "0")},
         false,
         "$1,851.75",
         "$0.00",
         "$0.00",
         "$1,851.75"},
        {"half a cent of IVA rounds up",
         {line("1", "0.03125", "0")},
         true,
         "$0.03",
         "$0.00",
         "$0.01",
         "$0.04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the lines and the IVA switch are set. The totals work on a form that validation
        // would refuse, such as this one without a customer name, because they don't call for a
        // validated form.
        QuotationForm form;
        form.lines = c.lines;
        form.withIva = c.iva;
        // Comparing the formatted money rather than the doubles keeps binary noise far below a
        // cent from failing a case, while a figure rounded the wrong way still shows.
        EXPECT_EQ(Core::formatMoney(quotationSubtotal(form)), QString::fromUtf8(c.subtotal));
        EXPECT_EQ(Core::formatMoney(quotationDiscounts(form)), QString::fromUtf8(c.discounts));
        EXPECT_EQ(Core::formatMoney(quotationIva(form)), QString::fromUtf8(c.ivaText));
        EXPECT_EQ(Core::formatMoney(quotationTotal(form)), QString::fromUtf8(c.total));
    }
}

// validateQuotation gives back one message, that of the first check that fails, or nullopt when
// the quotation passes. Cases that break two rules at once pin the order: name before lines,
// quantity before price, customer RFC before seller RFC.
TEST(QuotationValidation, FirstFailingCheckInOrder)
{
    // The messages name the line by its description, so these three fit only lines with the
    // default "Tornillo"; the second-line case uses "Tuerca" to show that the failing line is the
    // one named.
    const QString quantity = u"Revisa la cantidad de \"Tornillo\"."_s;
    const QString price = u"Revisa el precio de \"Tornillo\"."_s;
    const QString discount = u"Revisa el descuento de \"Tornillo\"."_s;
    const QString validity = u"La vigencia va de 1 a 365 días."_s;
    struct Case
    {
        const char *name;
        // Changes a fresh valid form in place, so that the expected message can come only from
        // what the case altered.
        std::function<void(QuotationForm &)> change;
        std::optional<QString> message;
    };
    const auto lineWith = [](const char *q, const char *p, const char *d) {
        // The returned lambda outlives this call, so it must copy q, p and d; captured by
        // reference they would dangle. The copied pointers stay valid because the cases pass
        // string literals.
        return [=](QuotationForm &f) { f.lines = {line(q, p, d)}; };
    };
    const auto validityOf = [](const char *days) {
        return [=](QuotationForm &f) { f.validityDaysText = QString::fromUtf8(days); };
    };
    // A discount may equal its line but not exceed it: 2 × 500 allows 1000 and refuses 1000.01.
    // The limit is the rounded line, so 0.375 × 1103.75 = 413.90625 allows 413.91. A blank
    // discount passes while a blank price or quantity does not. Validity takes whole days with
    // both ends included, 1 and 365, and ignores blanks around the number.
    const Case cases[] = {
        {"valid", [](QuotationForm &) {}, std::nullopt},
        {"blank name", [](QuotationForm &f) { f.customerName = u"  "_s; },
         u"Escribe el nombre del cliente."_s},
        {"blank name and no lines",
         [](QuotationForm &f) {
             // Both the name and the lines are missing, yet only the name is reported: the
             // customer is checked before the lines.
             f.customerName.clear();
             f.lines.clear();
         },
         u"Escribe el nombre del cliente."_s},
        {"no lines", [](QuotationForm &f) { f.lines.clear(); },
         u"Agrega al menos un producto o servicio."_s},
        {"discount equal to the line", lineWith("2", "500", "1000"), std::nullopt},
        {"a cent more", lineWith("2", "500", "1000.01"), discount},
        // 1.15 × 100 is 114.99999999999999 in doubles: the money figures are compared rounded.
        {"discount equal to a line of a double's product", lineWith("1.15", "100", "115"),
         std::nullopt},
        {"a cent more than that line", lineWith("1.15", "100", "115.01"), discount},
        {"discount equal to the rounded line", lineWith("0.375", "1103.75", "413.91"),
         std::nullopt},
        {"negative discount", lineWith("2", "500", "-1"), discount},
        {"empty discount", lineWith("2", "500", ""), std::nullopt},
        {"empty price", lineWith("2", "", "0"), price},
        {"price no number", lineWith("2", "abc", "0"), price},
        {"negative price", lineWith("2", "-1", "0"), price},
        {"typed price", lineWith("1", "$1,234.50", "0"), std::nullopt},
        {"quantity 0", lineWith("0", "500", "0"), quantity},
        {"empty quantity", lineWith("", "500", "0"), quantity},
        {"quantity before price", lineWith("0", "abc", "0"), quantity},
        {"second line", [](QuotationForm &f) { f.lines.append(line("1", "x", "0", "Tuerca")); },
         u"Revisa el precio de \"Tuerca\"."_s},
        {"USD without rate",
         [](QuotationForm &f) {
             // A foreign currency makes the rate compulsory. The same form in pesos passes even
             // with "abc" as its rate, as a case below shows.
             f.currency = u"USD"_s;
             f.exchangeRateText.clear();
         },
         u"Escribe el tipo de cambio del día."_s},
        {"USD at 17.5",
         [](QuotationForm &f) {
             f.currency = u"USD"_s;
             f.exchangeRateText = u"17.5"_s;
         },
         std::nullopt},
        {"pesos ignore the rate", [](QuotationForm &f) { f.exchangeRateText = u"abc"_s; },
         std::nullopt},
        {"validity 0", validityOf("0"), validity},
        {"validity 366", validityOf("366"), validity},
        {"validity 3.5", validityOf("3.5"), validity},
        {"validity empty", validityOf(""), validity},
        {"validity 30 with blanks", validityOf(" 30 "), std::nullopt},
        {"validity 365", validityOf("365"), std::nullopt},
        {"validity 1", validityOf("1"), std::nullopt},
        {"lower-case RFC", [](QuotationForm &f) { f.customerRfc = u"gode561231gr8"_s; },
         std::nullopt},
        {"RFC with Ñ and &", [](QuotationForm &f) { f.sellerRfc = u"ÑA&561231AB1"_s; },
         std::nullopt},
        {"RFC two characters short", [](QuotationForm &f) { f.customerRfc = u"GODE561231G8"_s; },
         u"El RFC \"GODE561231G8\" no es válido."_s},
        {"customer RFC first",
         [](QuotationForm &f) {
             // Both RFCs are wrong and the customer's is the one reported. The message quotes the
             // text as typed, with the blanks around it.
             f.customerRfc = u" abc "_s;
             f.sellerRfc = u"xyz"_s;
         },
         u"El RFC \" abc \" no es válido."_s},
        {"seller RFC", [](QuotationForm &f) { f.sellerRfc = u"XYZ"_s; },
         u"El RFC \"XYZ\" no es válido."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuotationForm form = validForm();
        c.change(form);
        // Comparing the optionals covers both outcomes: nullopt on both sides means accepted, and
        // a message where none is expected fails just as a wrong text does.
        EXPECT_EQ(validateQuotation(form), c.message);
    }
}

// Amounts are kept in pesos and divided by the rate only for display: 1750 at 17.5 pesos per
// dollar is $100.00 USD.
TEST(QuotationCurrency, AmountsInTheQuotationsCurrency)
{
    struct Case
    {
        double pesos;
        const char *code;
        double rate;
        const char *shown;
    };
    // Pesos ignore the rate and carry no code, so 100 at 17.5 stays $100.00. Other currencies add
    // their code after the figure, and the minus sign goes before the symbol. A rate of 0 or below
    // is taken as 1, which avoids dividing by zero or flipping the sign.
    const Case cases[] = {
        {1234.5, "MXN", 1, "$1,234.50"},
        {1750, "USD", 17.5, "$100.00 USD"},
        {2000, "EUR", 20, "€100.00 EUR"},
        {1000, "EUR", 20, "€50.00 EUR"},
        {100, "GBP", 25, "£4.00 GBP"},
        {26, "CAD", 13, "$2.00 CAD"},
        {100, "MXN", 17.5, "$100.00"},
        {-40, "EUR", 20, "-€2.00 EUR"},
        {100, "USD", 0, "$100.00 USD"},
        {100, "USD", -3, "$100.00 USD"}, // no rate: no broken number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(formatQuotationAmount(c.pesos, QString::fromUtf8(c.code), c.rate),
                  QString::fromUtf8(c.shown));
    }

    // Here the rate comes from the form's text instead of an argument: 175 / 17.5 = 10.
    QuotationForm form;
    form.currency = u"USD"_s;
    form.exchangeRateText = u"17.5"_s;
    EXPECT_EQ(displayQuotationAmount(form, 175), u"$10.00 USD"_s);
    // This differs from formatQuotationAmount with a rate of 0, which keeps the USD code. While
    // the rate is still blank the form falls back to plain pesos, so a peso figure isn't labelled
    // as dollars.
    form.exchangeRateText.clear();
    EXPECT_EQ(displayQuotationAmount(form, 175), u"$175.00"_s)
        << "without a rate amounts show in pesos";
    // A rate typed earlier can stay in the form after going back to pesos. It must neither divide
    // the amounts shown nor reach the saved document, where tipo_cambio is 1.0.
    form.currency = u"MXN"_s;
    form.exchangeRateText = u"17.5"_s;
    EXPECT_EQ(displayQuotationAmount(form, 175), u"$175.00"_s);
    EXPECT_EQ(quotationDatos(form, sessionAs("admin"))["tipo_cambio"], 1.0);
}

// The number is padded to four digits at least; a longer one such as 12345 is kept whole, not cut.
TEST(QuotationTexts, Folio)
{
    for (const auto &[folio, text] :
         std::initializer_list<std::pair<qint64, const char *>>{{7, "COT-0007"},
                                                                {42, "COT-0042"},
                                                                {0, "COT-0000"},
                                                                {9999, "COT-9999"},
                                                                {12345, "COT-12345"}}) {
        EXPECT_EQ(quotationFolio(folio), QString::fromUtf8(text));
    }
}

// Neither helper needs a form: one works on a raw catalog row, the other on a bare text.
TEST(QuotationTexts, CatalogNoteAndRfc)
{
    struct Case
    {
        Json row;
        const char *note;
    };
    // A description of blanks only counts as missing, so the first note is built from the category
    // and the minutes. A real description wins and keeps its outer blanks. With nothing to show
    // the note is empty.
    const Case cases[] = {
        {Json{{"categoria", "Cortes"}, {"descripcion", "  "}, {"duracion_minutos", 30}},
         "Cortes · 30 min"},
        {Json{{"categoria", nullptr}, {"descripcion", " Con lavado "}}, " Con lavado "},
        {Json{{"nombre", "Tornillo"}}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalogNote(c.row), QString::fromUtf8(c.note));
    // Accepted are three or four letters, six digits and three final characters, in either case
    // and with blanks around them.
    for (const char *rfc : {"GODE561231GR8", "ABC561231AB1", " gode561231gr8 "})
        EXPECT_TRUE(isValidRfc(QString::fromUtf8(rfc))) << rfc;
    // Refused are a final group of two characters, two or five leading letters, a letter among the
    // six digits and one character too many. The empty text is refused here as well, although
    // validateQuotation accepts a form whose RFCs were left unset: leaving it out is allowed
    // there, not by this check.
    for (const char *rfc :
         {"", "GODE561231G8", "AB561231AB1", "GODE56123AGR8", "GODEE561231GR8", "GODE561231GR8X"})
        EXPECT_FALSE(isValidRfc(QString::fromUtf8(rfc))) << rfc;
}

// The status and the read-only rule meet at vence_en == now from two sides: the list already says
// "vencida" while the editor still lets the quotation be changed.
TEST(QuotationState, StatusExpiryAndReadOnly)
{
    // Writes the expiry in UTC with milliseconds, so the model has to turn it back into the same
    // instant as kNow's local time. One second either way decides the result, and a zone mistake
    // would show in most time zones.
    const auto stored = [](const QDateTime &expiry, const char *charged) {
        QuotationForm form = validForm();
        form.storedRow = Json{{"vence_en", Core::toStd(expiry.toUTC().toString(Qt::ISODateWithMs))},
                              {"cobrada_en", charged ? Json(charged) : Json(nullptr)}};
        return form;
    };
    struct Case
    {
        const char *name;
        // The new quotation has no stored row, hence no status to read: its status is nullptr, and
        // the check below must skip it rather than dereference an empty storedRow.
        std::optional<QuotationForm> form; // none: not stored yet
        const char *status;
        bool expired, charged;
    };
    // The charged quotation still has three days to run, so only the charge can be what locks it.
    const Case cases[] = {
        {"new", std::nullopt, nullptr, false, false},
        {"valid", stored(kNow.addSecs(1), nullptr), "vigente", false, false},
        {"expiring now", stored(kNow, nullptr), "vencida", false, false},
        {"expired", stored(kNow.addSecs(-1), nullptr), "vencida", true, false},
        {"charged", stored(kNow.addDays(3), "2025-06-01T10:00:00+00:00"), "cobrada", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuotationForm form = c.form.value_or(validForm());
        if (c.status) {
            EXPECT_EQ(quotationStatus(*form.storedRow, kNow), QString::fromUtf8(c.status));
        }
        EXPECT_EQ(isQuotationExpired(form, kNow), c.expired);
        EXPECT_EQ(isQuotationCharged(form), c.charged);
        // Only admin and gerente may edit. The other two roles get a read-only quotation even when
        // it is new and neither expired nor charged.
        for (const char *role : {"admin", "gerente", "cajero", "proveedor_servicio"}) {
            SCOPED_TRACE(role);
            // The std::string conversion matters: comparing two const char pointers with == would
            // compare addresses, not texts.
            const bool manager = std::string(role) == "admin" || std::string(role) == "gerente";
            EXPECT_EQ(isQuotationReadOnly(form, sessionAs(role), kNow),
                      c.expired || c.charged || !manager);
        }
    }
}

// The validity is counted from local midnight of the creation day, not from the moment of
// creation, so the hour at which a quotation was made doesn't move its expiry.
TEST(QuotationState, ValidityCountsCalendarDaysFromTheCreationDay)
{
    QuotationForm form;
    // 23:30 local time is already 2 March in UTC for zones west of Greenwich. Taking the day
    // straight from the stored text would be one day late there.
    form.storedRow = Json{
        {"creado_en",
         Core::toStd(
             QDateTime(QDate(2025, 3, 1), QTime(23, 30)).toUTC().toString(Qt::ISODateWithMs))}};
    EXPECT_EQ(creationDay(form, kNow), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    // Blanks around the number are ignored, as in validation: 1 March plus 30 days is 31 March at
    // midnight.
    form.validityDaysText = u" 30 "_s;
    EXPECT_EQ(expiryDate(form, kNow), QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    // Days that validation refuses give no date at all, instead of one clamped to the nearest
    // limit.
    for (const char *bad : {"0", "366", "3.5", "", "x"}) {
        form.validityDaysText = QString::fromUtf8(bad);
        EXPECT_FALSE(expiryDate(form, kNow)) << bad;
    }
    // The way back, from a chosen day to the number of days: 1 March to 15 April is 30 + 15 = 45.
    // The form still holds the unreadable "x" at this point, so the result can't depend on the
    // typed validity.
    EXPECT_EQ(validityDaysFor(form, QDate(2025, 4, 15), kNow), u"45"_s);

    // Without a stored row there is no creado_en, so the day comes from the time passed in.
    const QuotationForm fresh;
    EXPECT_EQ(creationDay(fresh, kNow), QDateTime(kNow.date(), QTime(0, 0)))
        << "a new quotation starts today";
}

// Across the spring change to summer time a day is 23 hours: 30 steps of 24 hours would end at
// 01:00.
TEST(QuotationState, ExpiryStaysAtMidnightAcrossASummerTimeChange)
{
    // The time zone belongs to the whole process, so the old value is kept and put back at the end
    // for the tests that follow.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // The C library caches the zone; tzset makes it read TZ again. The same call is needed after
    // the old value is restored.
    tzset();
    QuotationForm form;
    // 17:00 UTC is noon in New York, so the creation day is 1 March there too. The validity isn't
    // set, so the expected 31 March also relies on the default of 30 days.
    form.storedRow = Json{{"creado_en", "2025-03-01T17:00:00.000000+00:00"}};
    const std::optional<QDateTime> expiry = expiryDate(form, kNow);
    ASSERT_TRUE(expiry);
    EXPECT_EQ(expiry->time(), QTime(0, 0));
    EXPECT_EQ(expiry->date(), QDate(2025, 3, 31));
    // The clocks go forward on 9 March 2025, inside the span, so the two midnights are 30 days
    // less one hour apart: 2,592,000 − 3,600 = 2,588,400 seconds.
    EXPECT_EQ(creationDay(form, kNow).secsTo(*expiry), 30 * 86400 - 3600);
    // A null array means TZ was not set, an empty one that it was set to nothing; writing an empty
    // value back in the first case would leave a different environment.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

// Reading turns stored numbers back into the editor's texts and copes with what a row leaves out.
TEST(QuotationRows, StoredRowsOpenAsTheyWereSaved)
{
    const Json header{{"id", "q1"},
                      {"cliente_id", nullptr},
                      {"cliente_nombre", "Rosa"},
                      {"cliente_rfc", nullptr},
                      {"moneda", "USD"},
                      {"tipo_cambio", 17.25},
                      {"con_iva", true},
                      {"dias_vigencia", 15},
                      {"condiciones", "Pago al contado"}};
    // The first row has a null nota, while the second lacks producto_id, precio_lista and nota
    // altogether. Rows of both shapes must load.
    const Json details = Json::array({Json{{"descripcion", "Tornillo"},
                                           {"producto_id", "p1"},
                                           {"cantidad", 2},
                                           {"precio_unitario", 120},
                                           {"precio_lista", 130},
                                           {"descuento", 0},
                                           {"nota", nullptr}},
                                      Json{{"descripcion", "Instalación"},
                                           {"cantidad", 1.5},
                                           {"precio_unitario", 99.5},
                                           {"descuento", 2.25}}});
    QuotationForm form;
    readStoredQuotation(form, header, details);
    // A null customer id becomes no id, not an id with empty text, whereas a null RFC becomes an
    // empty text.
    EXPECT_FALSE(form.customerId);
    EXPECT_EQ(form.customerRfc, QString());
    EXPECT_EQ(form.exchangeRateText, u"17.25"_s);
    EXPECT_TRUE(form.withIva);
    EXPECT_EQ(form.validityDaysText, u"15"_s);
    ASSERT_EQ(form.lines.size(), 2);
    // Each amount has its own form: the quantity without needless decimals, "2", the price with
    // two, "120.00", and the discount as short as it goes, "0" or "2.25".
    EXPECT_EQ(form.lines[0].quantityText, u"2"_s);
    EXPECT_EQ(form.lines[0].unitPriceText, u"120.00"_s);
    EXPECT_EQ(form.lines[0].discountText, u"0"_s);
    EXPECT_EQ(form.lines[0].productId, u"p1"_s);
    // The stored 120 against a list price of 130. The second line has no list price, which must
    // stay absent rather than become 0.
    EXPECT_TRUE(priceDiffersFromCatalog(form.lines[0]));
    EXPECT_EQ(form.lines[1].quantityText, u"1.5"_s);
    EXPECT_EQ(form.lines[1].discountText, u"2.25"_s);
    EXPECT_FALSE(form.lines[1].listPrice);

    struct Case
    {
        Json header;
        const char *rate, *currency, *validity;
        bool iva;
    };
    // Sparse headers fall back to MXN, 30 days and no IVA, and a missing rate reads as "0.0". The
    // text "true" is not the boolean true, so con_iva stays off.
    const Case defaults[] = {
        {Json{{"tipo_cambio", 1}}, "1.0", "MXN", "30", false},
        {Json{{"con_iva", "true"}, {"moneda", nullptr}}, "0.0", "MXN", "30", false},
    };
    for (const Case &c : defaults) {
        SCOPED_TRACE(c.header.dump());
        QuotationForm f;
        readStoredQuotation(f, c.header, Json::array());
        EXPECT_EQ(f.exchangeRateText, QString::fromUtf8(c.rate));
        EXPECT_EQ(f.currency, QString::fromUtf8(c.currency));
        EXPECT_EQ(f.validityDaysText, QString::fromUtf8(c.validity));
        EXPECT_EQ(f.withIva, c.iva);
    }
}

TEST(QuotationRows, CatalogPicksAndTheSavedDocuments)
{
    // The row's tipo decides whether its id becomes the product or the service id. The price fills
    // both the list price and the editable price, and with no description the category becomes the
    // note.
    const QuotationLine product = lineFromCatalogRow(Json{{"tipo", "producto"},
                                                          {"id", "p1"},
                                                          {"nombre", "Tornillo"},
                                                          {"precio", 12.5},
                                                          {"categoria", "Ferretería"}});
    EXPECT_EQ(product.productId, u"p1"_s);
    EXPECT_FALSE(product.serviceId);
    EXPECT_EQ(product.listPrice, 12.5);
    EXPECT_EQ(product.unitPriceText, u"12.50"_s);
    EXPECT_EQ(product.noteText, u"Ferretería"_s);
    // A row without a price still gives a line, priced "0.00".
    const QuotationLine service =
        lineFromCatalogRow(Json{{"tipo", "servicio"}, {"id", "s1"}, {"nombre", "Corte"}});
    EXPECT_EQ(service.serviceId, u"s1"_s);
    EXPECT_EQ(service.unitPriceText, u"0.00"_s);

    // A price one cent off the catalog differs; within 0.004 it does not.
    QuotationLine changed = product;
    changed.unitPriceText = u"12.504"_s;
    EXPECT_FALSE(priceDiffersFromCatalog(changed));
    changed.unitPriceText = u"12.49"_s;
    EXPECT_TRUE(priceDiffersFromCatalog(changed));

    // The seller's RFC comes from the session's configuration. With no name, the part of the
    // e-mail before the @ stands in for who served; a name wins over it, and with neither the
    // field is empty.
    QuotationForm form = newQuotationForm(sessionAs("gerente", Json{{"rfc", "GODE561231GR8"}}),
                                          QString(), u"ana.r@correo.mx"_s);
    EXPECT_EQ(form.sellerRfc, u"GODE561231GR8"_s);
    EXPECT_EQ(form.servedBy, u"ana.r"_s);
    EXPECT_EQ(newQuotationForm(sessionAs("gerente"), u"Ana"_s, u"x@y.mx"_s).servedBy, u"Ana"_s);
    EXPECT_EQ(newQuotationForm(sessionAs("gerente"), QString(), QString()).servedBy, QString());

    form.customerName = u" Rosa "_s;
    form.customerRfc = u"gode561231gr8"_s;
    // One line picked from the catalog and one typed by hand with an unreadable quantity and a
    // blank discount, to compare what each saves.
    form.lines = {product, line("abc", "10", "")};
    // The document is built without validating or tidying: the outer blanks and the lower-case RFC
    // go through unchanged. Callers that want a checked quotation have to run validateQuotation
    // themselves.
    const Json datos = quotationDatos(form, sessionAs("gerente"));
    EXPECT_EQ(datos["cliente_nombre"], " Rosa ") << "texts go as typed";
    EXPECT_EQ(datos["cliente_rfc"], "gode561231gr8");
    EXPECT_EQ(datos["sucursal_id"], "b1");
    EXPECT_TRUE(datos["cliente_id"].is_null());
    const Json lines = quotationLines(form);
    ASSERT_EQ(lines.size(), 2u);
    // Comparing the whole object pins the set of keys as well as the values: a missing servicio_id
    // would fail where the expected null passes. The quantity 1.0 shows that a catalog pick starts
    // at one unit.
    EXPECT_EQ(lines[0], (Json{{"producto_id", "p1"},
                              {"servicio_id", nullptr},
                              {"descripcion", "Tornillo"},
                              {"nota", "Ferretería"},
                              {"cantidad", 1.0},
                              {"precio_lista", 12.5},
                              {"precio_unitario", 12.5},
                              {"descuento", 0.0}}));
    // "abc" is written as 0 rather than stopping the save document from being built. The list
    // price stays null, which sets a hand-typed line apart from a catalog item priced at 0.
    EXPECT_EQ(lines[1]["cantidad"], 0.0);
    EXPECT_TRUE(lines[1]["precio_lista"].is_null());
    EXPECT_EQ(lines[1]["nota"], "");
}

} // namespace
