// The rules of the customer form, the search text and what the customer screens write about a row.
#include "core/backend/query.h"
#include "core/format/dates.h"
#include "core/session/businesssession.h"
#include "customers/customers/customerform.h"
#include "customers/customers/customerqueries.h"
#include "customers/customers/customertexts.h"

#include "support.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Customers;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// The business id given to each session here and expected again in saved records, queries and the
// cache key.
const char *const kTenant = "t0000000-0000-4000-8000-000000000001";

// Builds a session straight from a business row, so a test varies only the role and the
// configuration document. Without a configuration the document is an empty object.
Core::BusinessSession sessionAs(const char *role, Json configuration = Json::object())
{
    return Core::BusinessSession(Json{{"tenant_id", kTenant},
                                      {"nombre", "Tienda"},
                                      {"rol", role},
                                      {"configuracion", configuration}},
                                 u"b1"_s, std::nullopt);
}

// Mimics the form's typed texts, keyed by the field labels. Without a limit the key is missing
// altogether, as in a form that does not show the field; an empty limit would still be an entry.
QMap<QString, QString> form(const QString &name, const QString &phone, const QString &email,
                            std::optional<QString> limit = std::nullopt)
{
    QMap<QString, QString> texts{{u"Nombre"_s, name}, {u"Teléfono"_s, phone}, {u"Email"_s, email}};
    if (limit)
        texts.insert(u"Límite de crédito"_s, *limit);
    return texts;
}

TEST(CustomerForm, CreditLimitIsReadAsAnAmountOrStopsTheSave)
{
    struct Case
    {
        const char *typed;
        std::optional<double> saved; // nothing: not saved, the notice is shown
    };
    // A cleared field means no credit and is saved as 0, while the currency sign, spaces and
    // thousands commas are accepted. Text that is no amount must not fall back to 0, since that
    // would silently wipe a customer's limit.
    const Case cases[] = {{"", 0.0},
                          {"1,500", 1500.0},
                          {"$ 2,000.50", 2000.5},
                          {"250.75", 250.75},
                          {"abc", std::nullopt}};
    // The role matters: the limit is read only for roles that see the field, so a cashier's form
    // would not reach the parsing at all.
    const Core::BusinessSession manager = sessionAs("gerente");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The outcome is one of three: a Json record to save, a FormNotice to show, or
        // std::monostate when there is nothing to save or say.
        const CustomerFormOutcome outcome =
            customerRecordFromForm(manager, form(u"Rosa"_s, {}, {}, QString::fromUtf8(c.typed)));
        if (c.saved) {
            ASSERT_TRUE(std::holds_alternative<Json>(outcome));
            const Json &record = std::get<Json>(outcome);
            ASSERT_TRUE(record.contains("limite_credito"));
            // Checked apart from the value because get<double>() would also convert an integer:
            // 1500 has to be stored as 1500.0.
            EXPECT_TRUE(record["limite_credito"].is_number_float()) << record.dump();
            EXPECT_DOUBLE_EQ(record["limite_credito"].get<double>(), *c.saved);
        } else {
            ASSERT_TRUE(std::holds_alternative<FormNotice>(outcome));
            // The notice quotes the text as typed; the fixed "abc" works because it is the only
            // row without a saved amount.
            EXPECT_EQ(std::get<FormNotice>(outcome).text,
                      u"\"abc\" no es un monto válido; no se guardó."_s);
        }
    }
}

// The role rule is kept in two places, the list of fields and the record, and both have to agree.
TEST(CustomerForm, TheRecordCarriesTheLimitOnlyForManagers)
{
    struct Case
    {
        const char *role;
        bool showsLimit;
    };
    for (const Case c : {Case{"admin", true}, Case{"gerente", true}, Case{"cajero", false},
                         Case{"proveedor_servicio", false}}) {
        SCOPED_TRACE(c.role);
        const Core::BusinessSession session = sessionAs(c.role);
        // Labels are compared as a list, so the order of the fields is part of the check; the
        // limit comes last.
        QStringList labels;
        for (const CustomerFormField &field : customerFormFields(session, std::nullopt))
            labels << field.label;
        QStringList expected{u"Nombre"_s, u"Teléfono"_s, u"Email"_s};
        if (c.showsLimit)
            expected << u"Límite de crédito"_s;
        EXPECT_EQ(labels, expected);

        // Even a limit typed in somehow never reaches a cashier's insert or update.
        const CustomerFormOutcome outcome =
            customerRecordFromForm(session, form(u"Rosa"_s, {}, {}, u"900"_s));
        // 900 is a valid amount, so its absence from the record can only come from the role. A
        // role without the field gets a normal record instead of a notice.
        ASSERT_TRUE(std::holds_alternative<Json>(outcome));
        EXPECT_EQ(std::get<Json>(outcome).contains("limite_credito"), c.showsLimit);
    }
}

TEST(CustomerForm, RecordKeepsTheFieldsAndClearsEmptyOnes)
{
    const Core::BusinessSession cashier = sessionAs("cajero");
    const CustomerFormOutcome outcome =
        customerRecordFromForm(cashier, form(u"  Rosa Díaz "_s, u""_s, u"rosa@x.mx"_s));
    ASSERT_TRUE(std::holds_alternative<Json>(outcome));
    // Compared as a whole, so an extra key such as the credit limit would fail. The name is
    // trimmed, and the empty phone is written as an explicit null, not left out, so that an update
    // clears the stored number.
    EXPECT_EQ(std::get<Json>(outcome), (Json{{"tenant_id", kTenant},
                                             {"nombre", "Rosa Díaz"},
                                             {"telefono", nullptr},
                                             {"email", "rosa@x.mx"}}));

    // A name of blanks saves nothing and says nothing.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        customerRecordFromForm(cashier, form(u"   "_s, u"55"_s, {}))));
}

TEST(CustomerForm, FieldsStartWithTheRowAndTheLimitAsStored)
{
    struct Case
    {
        const char *name;
        std::optional<Json> row;
        const char *limit;
    };
    // The limit is shown the way the row has it: 1500 without decimals, 12.5 with its fraction,
    // and "0" when it is null or there is no row yet.
    const Case cases[] = {
        {"no row", std::nullopt, "0"},
        {"whole number",
         Json{{"nombre", "Rosa"}, {"telefono", "55"}, {"email", nullptr}, {"limite_credito", 1500}},
         "1500"},
        {"fraction", Json{{"nombre", "Rosa"}, {"limite_credito", 12.5}}, "12.5"},
        {"null limit", Json{{"nombre", "Rosa"}, {"limite_credito", nullptr}}, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CustomerFormField> fields = customerFormFields(sessionAs("admin"), c.row);
        // The admin role gives all four fields, which is what makes index 3 the credit limit;
        // index 0 is the name.
        ASSERT_EQ(fields.size(), 4);
        EXPECT_EQ(fields[0].initial, c.row ? u"Rosa"_s : QString());
        EXPECT_EQ(fields[3].initial, QString::fromUtf8(c.limit));
    }
}

TEST(CustomerTexts, LabelWordNamesTheNewCustomerForm)
{
    struct Case
    {
        const char *name;
        Json configuration;
        const char *title;
    };
    // The business's word is put in lower case inside the title, "Paciente" giving "Nuevo
    // paciente". A configuration of the wrong shape, at either level, falls back to "cliente"
    // instead of failing.
    const Case cases[] = {
        {"none", Json::object(), "Nuevo cliente"},
        {"the business's word", Json{{"etiquetas", {{"cliente", "Paciente"}}}}, "Nuevo paciente"},
        {"labels that are no map", Json{{"etiquetas", "Paciente"}}, "Nuevo cliente"},
        {"a word that is no text", Json{{"etiquetas", {{"cliente", 5}}}}, "Nuevo cliente"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customerFormTitle(sessionAs("cajero", c.configuration), std::nullopt),
                  QString::fromUtf8(c.title));
    }
    // The word by itself keeps the capital it was configured with; lowering it is left to the
    // title.
    EXPECT_EQ(
        customerLabelWord(sessionAs("cajero", Json{{"etiquetas", {{"cliente", "Paciente"}}}})),
        u"Paciente"_s);
    // With a row the form edits, so the title takes the customer's name and the label word plays
    // no part.
    EXPECT_EQ(customerFormTitle(sessionAs("cajero"), Json{{"nombre", "Rosa"}}), u"Editar Rosa"_s);
}

TEST(CustomerTexts, DebtIsMarkedOnlyAboveZero)
{
    struct Case
    {
        const char *name;
        Json row;
        std::optional<QString> mark;
    };
    // The limit is strictly above zero: one cent is a debt, while 0, a balance in the customer's
    // favour, null and a missing field are not.
    const Case cases[] = {
        {"debt", Json{{"saldo_credito", 350}}, u"Debe $350.00"_s},
        {"a cent", Json{{"saldo_credito", 0.01}}, u"Debe $0.01"_s},
        {"thousands", Json{{"saldo_credito", 1250.5}}, u"Debe $1,250.50"_s},
        {"nothing owed", Json{{"saldo_credito", 0}}, std::nullopt},
        {"in favour", Json{{"saldo_credito", -5}}, std::nullopt},
        {"missing", Json::object(), std::nullopt},
        {"null", Json{{"saldo_credito", nullptr}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(debtMark(c.row), c.mark);
        // The yes-or-no answer and the text must agree on every row, so that a customer never
        // counts as owing without a mark or the other way round.
        EXPECT_EQ(customerOwes(c.row), c.mark.has_value());
    }
}

TEST(CustomerTexts, FilterLooksAtNamePhoneAndEmailAsTyped)
{
    // The phone holds "1234" in its middle and the name has a capital and an accent, so the
    // filters below test inner matches and letter case.
    const Json row{{"nombre", "Ana López"}, {"telefono", "5512345678"}, {"email", "ana@correo.mx"}};
    const Json noContact{{"nombre", "Luis"}, {"telefono", nullptr}, {"email", nullptr}};
    struct Case
    {
        const char *filter;
        bool matches;
    };
    // The filter is not trimmed. "ana " matches because a space follows "Ana" in "Ana López",
    // whereas nothing in the row contains "  ana" with its two leading spaces. An empty filter
    // keeps every row.
    for (const Case c :
         {Case{"", true}, Case{"ANA", true}, Case{"lópez", true}, Case{"1234", true},
          Case{"@correo", true}, Case{"ana ", true}, Case{"  ana", false}, Case{"pedro", false}}) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(customerMatchesFilter(row, QString::fromUtf8(c.filter)), c.matches);
    }
    EXPECT_FALSE(customerMatchesFilter(noContact, u"null"_s))
        << "missing fields are empty, not \"null\"";
}

TEST(CustomerTexts, ContactAndCreditLines)
{
    // The separator appears only between two parts that are present; null, empty and missing
    // fields are dropped, and with none left the line is empty.
    EXPECT_EQ(customerContactLine(Json{{"telefono", "55"}, {"email", "a@b.mx"}}), u"55 · a@b.mx"_s);
    EXPECT_EQ(customerContactLine(Json{{"telefono", nullptr}, {"email", "a@b.mx"}}), u"a@b.mx"_s);
    EXPECT_EQ(customerContactLine(Json{{"telefono", ""}}), QString());

    // Points as the backend sends them: 5, not 5.0; a missing balance or limit counts as 0.
    EXPECT_EQ(creditLine(Json{{"saldo_credito", 250}, {"limite_credito", 1000}, {"puntos", 5}}),
              u"Crédito: debe $250.00 de $1,000.00 · Puntos: 5"_s);
    EXPECT_EQ(creditLine(Json{{"puntos", 0}}), u"Crédito: debe $0.00 de $0.00 · Puntos: 0"_s);
    // The payment form's title carries the open balance, written with the same thousands comma and
    // two decimals as the credit line.
    EXPECT_EQ(paymentFormTitle(Json{{"saldo_credito", 1250.5}}), u"Abono (saldo $1,250.50)"_s);
}

TEST(CustomerTexts, DetailLines)
{
    struct Case
    {
        const char *name;
        Json membership;
        const char *line;
    };
    // Each optional part is left out when its field is null or missing. Zero sessions is a value
    // of its own, so "used up" still says "quedan 0" while "neither" says nothing about sessions.
    const Case cases[] = {
        {"sessions and end",
         Json{{"estado", "activa"},
              {"sesiones_restantes", 3},
              {"fecha_fin", "2025-07-01"},
              {"membresias", {{"nombre", "Paquete"}}}},
         "Paquete · activa · quedan 3 · vence 2025-07-01"},
        {"neither",
         Json{{"estado", "vencida"},
              {"sesiones_restantes", nullptr},
              {"fecha_fin", nullptr},
              {"membresias", {{"nombre", "Mensualidad"}}}},
         "Mensualidad · vencida"},
        {"used up",
         Json{{"estado", "agotada"},
              {"sesiones_restantes", 0},
              {"membresias", {{"nombre", "Paquete"}}}},
         "Paquete · agotada · quedan 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(membershipLine(c.membership), QString::fromUtf8(c.line));
    }

    // Timestamps come in UTC with microseconds and are shown in local time.
    const QDateTime local(QDate(2025, 6, 2), QTime(9, 5));
    // The stamp is derived from a local time, so the expected text is the same 09:05 in whatever
    // time zone the test runs. The digits after the seconds are copied literally and stand for the
    // microseconds.
    const QString stamp = local.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.123456+00:00"_s);
    const QString shown = Core::formatDate(local, u"dd/MM/yy HH:mm");
    EXPECT_EQ(shown, u"02/06/25 09:05"_s);
    // The ordinary state "completada" is not mentioned; another state, like "cancelada" below,
    // follows in parentheses. A null total is written as $0.00.
    EXPECT_EQ(purchaseLine(
                  Json{{"creado_en", Core::toStd(stamp)}, {"total", 36}, {"estado", "completada"}}),
              shown + u" · $36.00"_s);
    EXPECT_EQ(purchaseLine(Json{
                  {"creado_en", Core::toStd(stamp)}, {"total", nullptr}, {"estado", "cancelada"}}),
              shown + u" · $0.00 (cancelada)"_s);
    // Unlike a purchase, an appointment names its state even when nothing is unusual about it,
    // after the service's name.
    EXPECT_EQ(appointmentLine(Json{{"fecha_inicio", Core::toStd(stamp)},
                                   {"estado", "pendiente"},
                                   {"servicios", {{"nombre", "Corte"}}}}),
              shown + u" · Corte · pendiente"_s);
}

TEST(CustomerSearch, TextIsCleanedBeforeItIsSent)
{
    struct Case
    {
        const char *typed;
        const char *cleaned;
    };
    // Parentheses, commas and percent signs are removed first and the ends trimmed afterwards:
    // "(55) 12,34%" becomes "55 1234", keeping its inner space. In the or condition below, commas
    // and parentheses separate and group the terms, so typed ones could change the filter's
    // structure.
    for (const Case c : {Case{"(55) 12,34%", "55 1234"}, Case{"  Ana  ", "Ana"}, Case{"", ""},
                         Case{"%,()", ""}, Case{" 50% ", "50"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(cleanSearchText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.cleaned));
    }

    // The query gets the text as typed and has to clean it itself. Parsing the encoded result
    // again checks what would be sent, not an intermediate form.
    const QUrlQuery sent(QString::fromLatin1(
        customerSearchQuery(QString::fromLatin1(kTenant), u"(55) 12,34%"_s).encodedQuery()));
    // Full decoding undoes the percent encoding, so the expectations can be written as plain text.
    const auto value = [&sent](const char *key) {
        return sent.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // One cleaned text is looked for in name or phone, with asterisks on both sides so that it may
    // stand anywhere in them. Unlike the tab's own filter, this search leaves the email out.
    EXPECT_EQ(value("or"), u"(nombre.ilike.\"*55 1234*\",telefono.ilike.\"*55 1234*\")"_s);
    EXPECT_EQ(value("activo"), u"eq.true"_s);
    EXPECT_EQ(value("tenant_id"), u"eq."_s + QString::fromLatin1(kTenant));
    // The search is capped at 20 rows and limited to active customers, unlike the tab's full list.
    EXPECT_EQ(value("limit"), u"20"_s);
    EXPECT_EQ(value("order"), u"nombre.asc.nullslast"_s);
}

TEST(CustomerSearch, TheTabReadsEveryCustomerInATotalOrder)
{
    const QUrlQuery sent(
        QString::fromLatin1(allCustomersQuery(QString::fromLatin1(kTenant)).encodedQuery()));
    // Names can repeat, so the id settles ties. Without it, rows of equal name could change places
    // between two reads, which would skip or repeat customers in a list read in pages.
    EXPECT_EQ(sent.queryItemValue(u"order"_s, QUrl::FullyDecoded),
              u"nombre.asc.nullslast,id.asc.nullslast"_s);
    EXPECT_FALSE(sent.hasQueryItem(u"activo"_s)) << "inactive customers are listed in the tab";
    // The key contains the tenant's id, so the cached lists of two businesses on one device stay
    // apart.
    EXPECT_EQ(customersCacheKey(QString::fromLatin1(kTenant)),
              u"clientes:"_s + QString::fromLatin1(kTenant));
}

} // namespace
