/*
 * Sends sales, quotation markings, account payments and cancellations over HTTP and compares the
 * reply, and then the stored rows, with what each rule demands. SetUp seeds a few rows with fixed
 * ids directly in the database; the tests act through sell() and call() with a cashier's or the
 * master account's token and read the result back with SQL. The seeded rows are shared between
 * tests, whereas each sale and quotation gets a new id, so that a query by id sees one case alone.
 * Each test walks a table of cases in order, and a case may depend on the state that earlier ones
 * left.
 */
#include "standinfixture.h"

#include <QUuid>

using namespace StandInTests;

namespace {

constexpr char FixedService[] = "a0000000-0000-4000-8000-000000000201";    // "Corte", $120
constexpr char EditableService[] = "a0000000-0000-4000-8000-000000000202"; // "Recarga", $0
constexpr char Promotion[] = "a0000000-0000-4000-8000-000000000301";       // 10 % off
constexpr char Customer[] = "a0000000-0000-4000-8000-0000000000d2";        // credit up to $1,000

std::string newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Sales, quotations and cancellations of business A as its cashier and its master account.
class SaleRules : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        // A fatal failure in the base setup leaves only that function, so it has to be checked
        // here before the database is used.
        if (HasFatalFailure())
            return;
        const std::string a = Ids::tenantA;
        // SetUp runs before each test, and the conflict clauses let it run again over rows that
        // are already there. The second service alone carries the editable-price attribute. The
        // promotion runs from yesterday to thirty days ahead, so it is valid whenever the test
        // runs.
        db().exec(
            "INSERT INTO public.servicios (id, tenant_id, nombre, precio, atributos) VALUES ('" +
            std::string(FixedService) + "', '" + a + "', 'Corte', 120, '{}'), ('" +
            EditableService + "', '" + a +
            R"(', 'Recarga', 0, '{"precio_editable": true}') ON CONFLICT (id) DO NOTHING;
            INSERT INTO public.promociones (id, tenant_id, nombre, tipo, valor, fecha_inicio, fecha_fin)
            VALUES (')" +
            Promotion + "', '" + a +
            R"(', 'Diez', 'porcentaje', 10, current_date - 1, current_date + 30) ON CONFLICT (id) DO NOTHING;
            INSERT INTO public.clientes (id, tenant_id, nombre, limite_credito)
            VALUES (')" +
            Customer + "', '" + a + "', 'Don Beto', 1000) ON CONFLICT (id) DO NOTHING;");
    }

    static QString cashier() { return tokenFor("caja.a@prueba.test"); }
    static QString admin() { return tokenFor("admin.a@prueba.test"); }

    // A stored quotation of business A with one line: a coffee at $80 less $5.
    static std::string quotation()
    {
        const std::string id = newId();
        // Static, so that quotations made within one run get different numbers: 101, 102 and so
        // on.
        static int folio = 100;
        db().exec(
            "INSERT INTO public.cotizaciones (id, tenant_id, folio, cliente_nombre, vence_en) "
            "VALUES ('" +
            id + "', '" + Ids::tenantA + "', " + std::to_string(++folio) +
            ", 'Obra', now());"
            "INSERT INTO public.cotizacion_detalle (cotizacion_id, tenant_id, orden, "
            "producto_id, descripcion, cantidad, precio_unitario, descuento) VALUES ('" +
            id + "', '" + Ids::tenantA + "', 1, '" + Ids::coffeeA + "', 'Café', 1, 80, 5);");
        return id;
    }

    // Builds a complete sale from its lines and sends it. The defaults are a cash payment of 1000
    // and the online origin; whatever a case needs otherwise comes in through `extra` and
    // `origin`.
    static Reply sell(const QString &token, const std::string &id, const Json &lines,
                      Json extra = Json::object(), const char *origin = "online")
    {
        Json sale = {{"id", id},
                     {"sucursal_id", Ids::branchA},
                     {"origen", origin},
                     {"lineas", lines},
                     {"pagos", {{{"metodo", "efectivo"}, {"monto", 1000}}}}};
        // Keys in `extra` replace defaults of the same name and add the others. A `pagos` entry
        // thus takes the place of the cash payment as a whole, and `cotizacion_id` is simply
        // added.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            sale[it.key()] = it.value();
        return http().post(u"/rest/v1/rpc/registrar_venta"_qs, {{"p_venta", sale}}, token);
    }

    // The keys of `params` are the parameter names of the database function, which is why they are
    // sent without a wrapper of their own.
    static Reply call(const char *function, const Json &params, const QString &token)
    {
        return http().post(u"/rest/v1/rpc/"_qs + QString::fromLatin1(function), params, token);
    }
};

// Without `more` the line carries no price or discount at all, so nothing in it asks for a change.
// Entries in `more` are added or replace the two defaults.
Json coffee(Json more = Json::object())
{
    Json line = {{"producto_id", Ids::coffeeA}, {"cantidad", 1}};
    for (auto it = more.begin(); it != more.end(); ++it)
        line[it.key()] = it.value();
    return line;
}

// What the sale screen hides from a cashier is refused when a cashier sends it straight to the
// backend; what the program itself gives a cashier (a promotion, an editable price, a quotation's
// figures) passes, and a queued sale is never refused for who delivers it.
TEST_F(SaleRules, ACashiersDiscountsAndFixedPriceChangesAreRefusedOnline)
{
    const std::string q = quotation(), charged = quotation();
    // Marked directly in the database, so the case that uses it does not depend on the marking
    // function tested further down.
    db().exec("UPDATE public.cotizaciones SET cobrada_en = now() WHERE id = '" + charged + "'");
    const char *noDiscount = "Solo el correo maestro o el gerente dan descuentos.";
    // The text itself contains a closing parenthesis followed by a quote, which would end a plain
    // raw string; the delimiter x prevents that.
    const char *fixedCoffee =
        R"x(El precio de "Café "Oaxaca", molido (1/2 kg)" no se puede cambiar.)x";
    // A case has one of three outcomes: refused with exactly this message, stored with the given
    // observation, or, with both pointers null, stored without observations.
    struct Case
    {
        const char *name;
        bool asCashier;
        Json lines;
        Json extra;
        const char *origin;
        const char *refusal = nullptr; // nullptr: stored
        const char *flag = nullptr;    // an observation the stored sale carries
    };
    // The coffee costs 95.5, so a discount of 95.5 makes it free and the promotion's 10 percent is
    // 9.55. The open quotation has it at 80 less 5: a discount of 80 is refused, 5 passes. The
    // price of 80 is refused without a quotation or with one already charged. The refused use of
    // `q` comes before the accepted one, so it also shows that a refusal leaves the quotation
    // usable.
    const Case cases[] = {
        {"full line discount", true, {coffee({{"descuento", 95.5}})}, {}, "online", noDiscount},
        {"full sale discount", true, {coffee()}, {{"descuento_venta", 95.5}}, "online", noDiscount},
        {"one-cent coffee", true, {coffee({{"precio_unitario", 0.01}})}, {}, "online", fixedCoffee},
        {"fixed-price service",
         true,
         {{{"servicio_id", FixedService}, {"cantidad", 1}, {"precio_unitario", 1}}},
         {},
         "online",
         R"(El precio de "Corte" no se puede cambiar.)"},
        {"a discount beyond the quotation's",
         true,
         {coffee({{"precio_unitario", 80}, {"descuento", 80}})},
         {{"cotizacion_id", q}},
         "online",
         noDiscount},
        {"the price of a quotation already charged",
         true,
         {coffee({{"precio_unitario", 80}})},
         {{"cotizacion_id", charged}},
         "online",
         fixedCoffee},
        {"a quotation's price without its quotation",
         true,
         {coffee({{"precio_unitario", 80}})},
         {},
         "online",
         fixedCoffee},
        {"editable service price",
         true,
         {{{"servicio_id", EditableService}, {"cantidad", 1}, {"precio_unitario", 50}}},
         {},
         "online"},
        {"promotion's discount",
         true,
         {coffee({{"descuento", 9.55}, {"promocion_id", Promotion}})},
         {},
         "online"},
        {"the quotation's price and discount",
         true,
         {coffee({{"precio_unitario", 80}, {"descuento", 5}})},
         {{"cotizacion_id", q}},
         "online"},
        {"manager's discounts",
         false,
         {coffee({{"descuento", 95.5}})},
         {{"descuento_venta", 0}},
         "online"},
        {"queued cashier's discounts",
         true,
         {coffee({{"descuento", 45.5}})},
         {{"descuento_venta", 10}},
         "offline",
         nullptr,
         "descuento_sin_permiso:1"},
        {"queued cashier's price",
         true,
         {coffee({{"precio_unitario", 0.01}})},
         {},
         "offline",
         nullptr,
         "precio_sin_permiso:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case keeps the count and the observations below about this sale alone.
        const std::string id = newId();
        const Reply r = sell(c.asCashier ? cashier() : admin(), id, c.lines, c.extra, c.origin);
        if (c.refusal) {
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            EXPECT_EQ(r.json().value("message", ""), c.refusal);
            // The message alone would not show that nothing was written, so the sale is also
            // looked for in the table.
            EXPECT_EQ(db().scalar("SELECT count(*) FROM public.ventas WHERE id = '" + id + "'"),
                      "0");
            continue;
        }
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        // An expected observation is searched for within the text, so others may stand beside it.
        // A sale without one must have an empty list, which PostgreSQL prints as {}.
        const std::string flags =
            db().scalar("SELECT observaciones FROM public.ventas WHERE id = '" + id + "'");
        if (c.flag) {
            EXPECT_NE(flags.find(c.flag), std::string::npos) << flags;
        } else
            EXPECT_EQ(flags, "{}");
    }
}

// A quotation is marked charged only by the completed sale that charged it; a refused marking
// leaves the quotation as it was (it can still be saved).
TEST_F(SaleRules, OnlyTheCompletedSaleOfAQuotationMarksIt)
{
    // Three pairs are prepared: `sold` charges `charged`, `plain` charges no quotation while
    // `other` stays untouched, and `undone` charges `cancelled` before it is cancelled itself.
    const std::string charged = quotation(), other = quotation(), cancelled = quotation();
    const std::string sold = newId(), plain = newId(), undone = newId();
    const Reply first =
        sell(cashier(), sold, Json::array({coffee()}), {{"cotizacion_id", charged}});
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    ASSERT_EQ(sell(cashier(), plain, Json::array({coffee()})).status, 200);
    ASSERT_EQ(
        sell(cashier(), undone, Json::array({coffee()}), {{"cotizacion_id", cancelled}}).status,
        200);
    // Dividing by 100 accepts any success code: 200 and 204 both give 2.
    ASSERT_EQ(call("cancelar_venta", {{"p_venta_id", undone}, {"p_motivo", "Se equivocó"}}, admin())
                      .status /
                  100,
              2);
    struct Case
    {
        const char *name;
        std::string quotation, sale;
        const char *refusal;
    };
    // The first pair is sent twice because repeating a marking must succeed as well. `sold` then
    // returns with `other`: a completed sale is not enough, it has to be the one that charged this
    // very quotation.
    const Case cases[] = {
        {"its own sale", charged, sold, nullptr},
        {"its own sale again", charged, sold, nullptr},
        {"a sale that charged no quotation", other, plain, "Esta venta no cobró esta cotización."},
        {"the sale of another quotation", other, sold, "Esta venta no cobró esta cotización."},
        {"a cancelled sale", cancelled, undone, "La venta está cancelada."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = call("marcar_cotizacion_cobrada",
                             {{"p_id", c.quotation}, {"p_venta", c.sale}}, cashier());
        if (!c.refusal) {
            EXPECT_EQ(r.status / 100, 2) << r.body.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.json().value("message", ""), c.refusal);
        // Saving after the refusal shows that the quotation was left open. The master account does
        // it, while the marking itself was tried as cashier.
        const Reply saved = call(
            "guardar_cotizacion",
            {{"p_tenant", Ids::tenantA},
             {"p_id", c.quotation},
             {"p_datos", {{"cliente_nombre", "Obra"}}},
             {"p_lineas", {{{"descripcion", "Café"}, {"cantidad", 1}, {"precio_unitario", 80}}}}},
            admin());
        EXPECT_EQ(saved.status, 200) << saved.body.toStdString();
    }
    // The ids of all marked quotations are joined with commas, so the result equals `charged` only
    // if that one is marked and neither of the others is. This looks at the rows themselves,
    // independently of the replies above.
    EXPECT_EQ(
        db().scalar("SELECT string_agg(id::text, ',') FROM public.cotizaciones WHERE cobrada_en "
                    "IS NOT NULL AND id IN ('" +
                    charged + "', '" + other + "', '" + cancelled + "')"),
        charged);
}

// Cancelling a credit sale gives its credit back only while the customer still owes it: a
// balance below zero would add to the customer's usable credit.
TEST_F(SaleRules, ACreditSaleAlreadyPaidOnAccountIsNotCancelled)
{
    const char *refusal = "El cliente ya abonó parte de esta venta a crédito; devuélvele lo "
                          "abonado antes de cancelarla.";
    struct Case
    {
        const char *name;
        double paidOnAccount;
        const char *refused;
        const char *balanceAfter;
    };
    // Each case sells for 100 on credit. With nothing paid, the cancellation takes the balance
    // from 100 back to 0. After paying 30 it is refused and 70 stays owed. After paying 100 it is
    // refused at 0, where giving back the full 100 would leave minus 100.
    const Case cases[] = {
        {"nothing paid", 0, nullptr, "0"},
        {"part paid", 30, refusal, "70"},
        {"paid off", 100, refusal, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one customer, and the part-paid one leaves 70 owed. Without this reset
        // the last case would end at 70 instead of 0.
        db().exec(std::string("UPDATE public.clientes SET saldo_credito = 0 WHERE id = '") +
                  Customer + "'");
        const std::string id = newId();
        // The line is a free concept without a product, so its price is given here. The payments
        // replace the default cash, putting the whole 100 on the customer's account, well within
        // the limit of 1000.
        ASSERT_EQ(
            sell(cashier(), id,
                 {{{"concepto", "Fiado"}, {"cantidad", 1}, {"precio_unitario", 100}}},
                 {{"cliente_id", Customer}, {"pagos", {{{"metodo", "credito"}, {"monto", 100}}}}})
                .status,
            200);
        // The case with nothing paid skips the call instead of sending a payment of zero.
        if (c.paidOnAccount > 0) {
            ASSERT_EQ(call("abonar_cliente",
                           {{"p_cliente_id", Customer},
                            {"p_monto", c.paidOnAccount},
                            {"p_caja_id", nullptr}},
                           cashier())
                              .status /
                          100,
                      2);
        }
        // The master account cancels, so a refusal here comes from the payment made on account and
        // not from a cashier's lack of permission.
        const Reply r =
            call("cancelar_venta", {{"p_venta_id", id}, {"p_motivo", "Devolución"}}, admin());
        if (c.refused) {
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.json().value("message", ""), c.refused);
        } else {
            EXPECT_EQ(r.status / 100, 2) << r.body.toStdString();
        }
        // Checked after refusals too, since a refused cancellation must not move the balance. The
        // comparison is on text, so 70 has to be printed without decimals.
        EXPECT_EQ(
            db().scalar(std::string("SELECT saldo_credito FROM public.clientes WHERE id = '") +
                        Customer + "'"),
            c.balanceAfter);
    }
}

} // namespace
