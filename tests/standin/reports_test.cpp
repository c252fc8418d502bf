/*
 * Checks the report and export functions of a business over HTTP against the same PostgreSQL
 * database read directly. The suite loads one fixed set of sales, customers and expenses, and the
 * tests share it. A test calls a function with a user's token, flattens lists in the JSON answer
 * to text and compares them with SQL that works out the figures from the stored rows; other
 * figures are compared with sums written out by hand. Only the export test adds rows after the
 * set-up, in a table the other tests don't read, so the tests don't depend on each other's order.
 */
#include "standinfixture.h"

#include <QString>

#include <cmath>

using namespace StandInTests;

namespace {

constexpr char Manager[] = "a0000000-0000-4000-8000-00000000000e";

// November 2026 of business A (America/Mexico_City), sales from 31 October to 1 December: several a
// day at local hours 00:10, 05:17, 10:24 and 15:31, some cancelled, some with a sale discount, a
// promotion, a membership, a customer, change given in cash; plus the three local-midnight edges
// and a big sale of business B. Expenses of every kind around the period's ends.
const char *kMonth = R"SQL(
INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data) VALUES
  ('a0000000-0000-4000-8000-00000000000e', 'gerente.a@prueba.test', crypt('Clave12345', gen_salt('bf', 4)), now(),
   '{"nombre": "Gerardo"}');
INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular) VALUES
  ('a0000000-0000-4000-8000-0000000000a1', 'a0000000-0000-4000-8000-00000000000e', 'gerente', false);
INSERT INTO public.promociones (id, tenant_id, nombre, tipo, valor, fecha_inicio, fecha_fin) VALUES
  ('a0000000-0000-4000-8000-000000000311', 'a0000000-0000-4000-8000-0000000000a1', 'Buen fin', 'porcentaje', 10,
   '2026-10-01', '2026-12-31');
INSERT INTO public.membresias (id, tenant_id, nombre, precio) VALUES
  ('a0000000-0000-4000-8000-000000000411', 'a0000000-0000-4000-8000-0000000000a1', 'Mensual', 350);
INSERT INTO public.clientes (id, tenant_id, nombre, telefono, limite_credito, saldo_credito) VALUES
  ('a0000000-0000-4000-8000-0000000000d5', 'a0000000-0000-4000-8000-0000000000a1', 'Doña Chela', '5512345678', 1000, 250.5),
  ('a0000000-0000-4000-8000-0000000000d6', 'a0000000-0000-4000-8000-0000000000a1', 'Memo', NULL, 500, 80);
UPDATE public.productos SET costo = 40 WHERE id = 'a0000000-0000-4000-8000-000000000101';
UPDATE public.productos SET costo = 3 WHERE id = 'a0000000-0000-4000-8000-000000000102';
INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) VALUES
  ('a0000000-0000-4000-8000-000000000102', 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-0000000000a1', -4);

DO $$
DECLARE
    a   uuid := 'a0000000-0000-4000-8000-0000000000a1';
    d   integer;
    k   integer;
    n   integer := 0;
    v   uuid;
    q   numeric;
    p   numeric;
    dv  numeric;
    tot numeric;
    pag numeric;
    t   timestamptz;
BEGIN
    FOR d IN -1..30 LOOP
        FOR k IN 0..((d + 4) % 4) LOOP
            n := n + 1;
            v := gen_random_uuid();
            t := ('2026-11-01'::date + d + time '00:10' + k * interval '5 hours 7 minutes')
                 AT TIME ZONE 'America/Mexico_City';
            q := 1 + k * 0.5;
            p := 10.35 + d;
            dv := CASE WHEN n % 4 = 0 THEN 1.1 ELSE 0 END;
            tot := round(q * p, 2) + 16 - dv - CASE WHEN n % 3 = 0 THEN 5 ELSE 0 END
                   + CASE WHEN n = 20 THEN 350 ELSE 0 END;
            pag := CASE WHEN k % 2 = 0 THEN ceil(tot) + 10 ELSE tot END;
            INSERT INTO public.ventas (id, tenant_id, sucursal_id, caja_id, usuario_id, cliente_id, origen, creado_en,
                                       subtotal, descuento_venta, descuento, total, pagado, cambio, estado)
            VALUES (v, a, 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-0000000000c1',
                    CASE WHEN k = 2 THEN 'a0000000-0000-4000-8000-00000000000e'::uuid
                         ELSE 'a0000000-0000-4000-8000-00000000000c'::uuid END,
                    CASE WHEN k = 1 THEN 'a0000000-0000-4000-8000-0000000000d5'::uuid
                         WHEN k = 3 THEN 'a0000000-0000-4000-8000-0000000000d6'::uuid END,
                    'online', t, tot + dv, dv, dv, tot, pag, pag - tot,
                    CASE WHEN n % 7 = 0 THEN 'cancelada' ELSE 'completada' END);
            INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, producto_id, descripcion, cantidad,
                                              precio_unitario, importe, costo_unitario)
            VALUES (v, a, 1, 'a0000000-0000-4000-8000-000000000101', 'Café', q, p, round(q * p, 2), 4.25),
                   (v, a, 2, 'a0000000-0000-4000-8000-000000000102', 'Pan dulce', 2, 8, 16, NULL);
            IF n % 3 = 0 THEN
                INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, promocion_id, descripcion, cantidad,
                                                  precio_unitario, descuento, anticipo_aplicado, importe)
                VALUES (v, a, 3, 'a0000000-0000-4000-8000-000000000311', 'Descuento', 1, 0, 5.5, 0.5, -5);
            END IF;
            IF n = 20 THEN
                INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, membresia_id, descripcion, cantidad,
                                                  precio_unitario, importe)
                VALUES (v, a, 4, 'a0000000-0000-4000-8000-000000000411', 'Mensual', 1, 350, 350);
            END IF;
            INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto)
            VALUES (v, a, 1, CASE WHEN k % 2 = 0 THEN 'efectivo' ELSE 'tarjeta' END, pag);
        END LOOP;
    END LOOP;

    -- The edges: a minute before the period, its last minute, a minute after it.
    FOREACH t IN ARRAY ARRAY['2026-10-31 23:59', '2026-11-30 23:59', '2026-12-01 00:00']::timestamp[] LOOP
        v := gen_random_uuid();
        INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, descuento,
                                   total, pagado)
        VALUES (v, a, 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-00000000000a', 'online',
                t::timestamp AT TIME ZONE 'America/Mexico_City', 1000, 0, 1000, 1000);
        INSERT INTO public.venta_detalle (venta_id, tenant_id, orden, descripcion, cantidad, precio_unitario, importe)
        VALUES (v, a, 1, 'Borde', 1, 1000, 1000);
        INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto) VALUES (v, a, 1, 'transferencia', 1000);
    END LOOP;

    v := gen_random_uuid();
    INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, descuento, total, pagado)
    VALUES (v, 'b0000000-0000-4000-8000-0000000000a1', 'b0000000-0000-4000-8000-0000000000b1',
            'b0000000-0000-4000-8000-00000000000a', 'online', '2026-11-15 12:00-06', 99999, 0, 99999, 99999);
    INSERT INTO public.venta_pagos (venta_id, tenant_id, orden, metodo, monto)
    VALUES (v, 'b0000000-0000-4000-8000-0000000000a1', 1, 'efectivo', 99999);

    INSERT INTO public.gastos_mensuales (tenant_id, concepto, monto, desde, hasta) VALUES
      (a, 'Renta', 3000, '2026-09-01', '2026-10-31'),
      (a, 'Renta', 3300, '2026-11-01', NULL),
      (a, 'Luz', 450, '2026-06-01', '2026-11-30'),
      (a, 'Internet', 600, '2026-12-01', NULL);
    INSERT INTO public.gastos_dia (tenant_id, nombre, monto, creado_en) VALUES
      (a, 'Garrafón', 45.5, '2026-10-31 23:59:59-06'),
      (a, 'Garrafón', 45.5, '2026-11-01 00:00:00-06'),
      (a, 'Bolsas', 120.25, '2026-11-30 23:59:59-06'),
      (a, 'Gas', 300, '2026-12-01 00:00:00-06'),
      ('b0000000-0000-4000-8000-0000000000a1', 'Otro', 777, '2026-11-10 12:00-06');
    INSERT INTO public.compras_insumos (tenant_id, concepto, monto, creado_en) VALUES
      (a, 'Vasos', 89.9, '2026-11-12 09:00-06'), (a, 'Vasos', 89.9, '2026-12-02 09:00-06');
    INSERT INTO public.movimientos_inventario (tenant_id, sucursal_id, producto_id, tipo, cantidad, costo_unitario, creado_en)
    VALUES (a, 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-000000000101', 'compra', 12, 38.5,
            '2026-11-20 10:00-06'),
           (a, 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-000000000101', 'compra', 3, NULL,
            '2026-11-21 10:00-06'),
           (a, 'a0000000-0000-4000-8000-0000000000b1', 'a0000000-0000-4000-8000-000000000101', 'ajuste', -2, NULL,
            '2026-11-21 10:00-06');
END
$$;
)SQL";

// The same figures computed here a second way: local dates by AT TIME ZONE on every row, rounding
// with round(, 2), each list flattened to one text.
const char *kCompleted =
    "SELECT * FROM public.ventas WHERE tenant_id = 'a0000000-0000-4000-8000-0000000000a1' "
    "AND estado = 'completada' AND (creado_en AT TIME ZONE 'America/Mexico_City')::date "
    "BETWEEN DATE '%1' AND DATE '%2'";

// Gives an amount the same text as to_char(…, 'FM9999990.00') gives on the SQL side, so both can
// be compared as strings and not as floating-point numbers. A JSON 330.5 becomes "330.50", and a
// whole 350 becomes "350.00". Anything finer than a cent is lost here.
QString money(const Json &value)
{
    return QString::number(value.get<double>(), 'f', 2);
}

// Adds kMonth to the common fixture, with helpers for the two sides of each comparison: report()
// and call() ask the gateway, expected() asks the database.
class Reports : public StandInTest
{
protected:
    // Runs once for the whole suite, so kMonth's rows with their fixed ids are inserted a single
    // time and remain for every test.
    static void SetUpTestSuite()
    {
        // This function hides the base class's one of the same name, so the base set-up has to be
        // called by hand. It must come first, because s_server is used right after it; while that
        // is null no data is loaded.
        StandInTest::SetUpTestSuite();
        if (s_server)
            s_server->db().exec(kMonth);
    }

    // Posts the parameters as JSON to the function's RPC path. The status isn't checked here, so
    // that tests can also examine refusals. An empty token stands for a caller without a session.
    static Reply call(const char *function, const Json &params, const QString &token)
    {
        return http().post(u"/rest/v1/rpc/"_qs + QString::fromLatin1(function), params, token);
    }
    // The three report functions take the same three parameters, so one helper serves them all.
    // The tenant is business A unless given, whoever the token belongs to; that is how the owner
    // of business B comes to ask for A's figures in the access test.
    static Reply report(const char *function, const char *from, const char *to,
                        const QString &token, const char *tenant = Ids::tenantA)
    {
        return call(function, {{"p_tenant_id", tenant}, {"p_desde", from}, {"p_hasta", to}}, token);
    }
    // This user exists only once kMonth is loaded, so the token can't be asked for before
    // SetUpTestSuite has finished.
    static QString manager() { return tokenFor("gerente.a@prueba.test"); }
    // Runs the comparison query and returns its single value as text. Each $SALES becomes a
    // parenthesised subquery of business A's completed sales whose local date lies from `from` to
    // `to`, both included; in a FROM clause it therefore needs an alias, as in "$SALES s".
    static std::string expected(const QString &sql, const char *from, const char *to)
    {
        // Both dates go in with one arg() call, before the text is put into the query. A query
        // with a %1 or %2 of its own must have filled them before it gets here, as the one for the
        // days does.
        const QString sales =
            QString::fromLatin1(kCompleted).arg(QLatin1String(from), QLatin1String(to));
        // replace() changes the string it is called on, hence the copy of the const parameter. It
        // replaces every occurrence, so a query may use $SALES several times and still read the
        // same set of sales.
        return db().scalar(
            QString(sql).replace(u"$SALES"_qs, u"("_qs + sales + u")"_qs).toStdString());
    }
};

// Compares each part of the sales report, except the content of "citas", for three periods. 7
// November makes a good hand check: its three sales, n = 18, 19 and 20, are all completed and
// total 27.35 + 40.53 + 397.60 = 465.48.
TEST_F(Reports, TheSalesReportOfAMonthMatchesTheStoredSales)
{
    struct Period
    {
        const char *from, *to;
    };
    // A whole month, a single day and a span wider than the data. 7 November is the day of sale n
    // = 20, the one with the membership. The last period begins and ends with days that have no
    // sales, which must still appear in the list of days.
    for (const Period period :
         {Period{"2026-11-01", "2026-11-30"}, Period{"2026-11-07", "2026-11-07"},
          Period{"2026-10-25", "2026-12-03"}}) {
        SCOPED_TRACE(period.from + std::string(" .. ") + period.to);
        const Reply r = report("reporte_ventas", period.from, period.to, manager());
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        const Json doc = r.json();
        // The keys in the order the program lists them.
        std::vector<std::string> keys;
        // Walks the object in its own order. The expected list isn't alphabetical, so this check
        // also needs a Json type that keeps keys in the order they arrived; one that sorts them
        // would fail.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"total", "tickets", "ganancia", "membresias_vendidas",
                                            "por_dia", "por_metodo", "top", "citas"}));
        // get<int>() would also accept 3.0, so the type is checked apart from the value: a count
        // has to arrive as a JSON integer.
        EXPECT_TRUE(doc["tickets"].is_number_integer());
        EXPECT_EQ(
            money(doc["total"]).toStdString(),
            expected(
                u"SELECT to_char(round(coalesce(sum(total), 0), 2), 'FM9999990.00') FROM $SALES s"_qs,
                period.from, period.to));
        EXPECT_EQ(std::to_string(doc["tickets"].get<int>()),
                  expected(u"SELECT count(*) FROM $SALES s"_qs, period.from, period.to));
        // Profit is each line's amount less quantity times unit cost, minus the discounts given on
        // whole sales. A line without a stored cost, such as the bread, counts as cost 0. Half
        // cents do occur: 1.5 coffees at 16.35 are stored as 24.53 and cost 6.375, leaving 18.155.
        // That is why the sum goes through the database's own rounding function, as a float8, and
        // not through round(…, 2).
        EXPECT_EQ(
            money(doc["ganancia"]).toStdString(),
            expected(
                u"SELECT to_char(privado.redondear_centavos(((SELECT coalesce(sum(importe - "
                u"cantidad * coalesce(costo_unitario, 0)), 0) "
                "FROM public.venta_detalle WHERE venta_id IN (SELECT id FROM $SALES s)) "
                "- (SELECT coalesce(sum(descuento_venta), 0) FROM $SALES s))::float8), 'FM9999990.00')"_qs,
                period.from, period.to));
        // Only sale n = 20 has a membership line. It is completed, as 20 isn't a multiple of 7,
        // and 7 November lies in all three periods, so the answer is 350.00 each time.
        EXPECT_EQ(
            money(doc["membresias_vendidas"]).toStdString(),
            expected(u"SELECT to_char(coalesce(sum(importe), 0), 'FM9999990.00') FROM "
                     u"public.venta_detalle "
                     "WHERE membresia_id IS NOT NULL AND venta_id IN (SELECT id FROM $SALES s)"_qs,
                     period.from, period.to));

        // One entry per day, such as "2026-11-07 3 465.48;". As the entries are joined in the
        // order received, a wrong order fails just like a wrong figure.
        std::string days;
        for (const Json &day : doc["por_dia"]) {
            EXPECT_TRUE(day["tickets"].is_number_integer());
            days += day["dia"].get<std::string>() + " " +
                    std::to_string(day["tickets"].get<int>()) + " " +
                    money(day["total"]).toStdString() + ";";
        }
        // generate_series supplies every date of the period, and the counts and sums are looked up
        // for each one. A day without sales therefore gives "2026-10-25 0 0.00;" and isn't
        // skipped. The arg() call fills only this query's own dates, because $SALES is still
        // unexpanded at that point.
        EXPECT_EQ(days,
                  expected(u"SELECT string_agg(to_char(d, 'YYYY-MM-DD') || ' ' || "
                           "(SELECT count(*) FROM $SALES s WHERE (s.creado_en AT TIME ZONE "
                           "'America/Mexico_City')::date = d) || ' ' || "
                           "to_char((SELECT round(coalesce(sum(total), 0), 2) FROM $SALES s "
                           "WHERE (s.creado_en AT TIME ZONE 'America/Mexico_City')::date = d), "
                           "'FM9999990.00') || ';', '' ORDER BY d) "
                           "FROM generate_series(DATE '%1', DATE '%2', '1 day') AS g(d)"_qs.arg(
                               QLatin1String(period.from), QLatin1String(period.to)),
                           period.from, period.to));

        std::string methods;
        // The methods are keys of an object, not items of an array, so their order is again the
        // order of the keys.
        for (auto it = doc["por_metodo"].begin(); it != doc["por_metodo"].end(); ++it)
            methods += it.key() + " " + money(it.value()).toStdString() + ";";
        // Payments are stored as handed over, so the change has to come off, and only off cash. On
        // 7 November cash is 38 + 408 = 446 less change of 10.65 + 10.40, which gives 424.95; with
        // 40.53 by card that makes the day's 465.48. Methods without payments are left out, and
        // the rest follow the fixed order of the array in the query.
        EXPECT_EQ(
            methods,
            expected(
                u"SELECT coalesce(string_agg(metodo || ' ' || to_char(m, 'FM9999990.00') || ';', "
                u"'' "
                "ORDER BY array_position('{efectivo,tarjeta,transferencia,credito}'::text[], "
                "metodo)), '') FROM ("
                "SELECT p.metodo, round(sum(p.monto) - CASE WHEN p.metodo = 'efectivo' THEN "
                "(SELECT sum(cambio) FROM $SALES s) ELSE 0 END, 2) AS m "
                "FROM public.venta_pagos p JOIN $SALES s ON s.id = p.venta_id GROUP BY p.metodo) x"_qs,
                period.from, period.to));

        std::string top;
        // A quantity may be a JSON float only if it has a fraction. The coffee of 7 November is 1
        // + 1.5 + 2 = 4.5, while the bread is 6 and must not arrive as 6.0. The text comparison
        // below can't tell those apart, since both print as "6".
        for (const Json &item : doc["top"])
            if (item["cantidad"].is_number_float()) {
                EXPECT_NE(item["cantidad"].get<double>(),
                          std::trunc(item["cantidad"].get<double>()))
                    << item.dump();
            }
        for (const Json &item : doc["top"])
            top += item["descripcion"].get<std::string>() + " " +
                   QString::number(item["cantidad"].get<double>()).toStdString() + " " +
                   money(item["importe"]).toStdString() + ";";
        // Groups by the text of the line, so discounts and memberships rank beside products, and a
        // discount's negative amount puts it last. 7 November gives "Mensual 1 350.00;Café 4.5
        // 73.58;Pan dulce 6 48.00;Descuento 1 -5.00;". trim_scale drops trailing zeros, as
        // QString::number does. The query has no limit, so a report that cut the list below the
        // descriptions present would fail.
        EXPECT_EQ(
            top,
            expected(
                u"SELECT coalesce(string_agg(descripcion || ' ' || trim_scale(c) || ' ' || "
                "to_char(i, 'FM9999990.00') || ';', '' ORDER BY i DESC, descripcion), '') FROM ("
                "SELECT descripcion, sum(cantidad) AS c, sum(importe) AS i FROM "
                "public.venta_detalle "
                "WHERE venta_id IN (SELECT id FROM $SALES s) GROUP BY descripcion) x"_qs,
                period.from, period.to));
    }
}

TEST_F(Reports, PromotionsAndTheDetailMatchTheStoredData)
{
    const char *from = "2026-11-01", *to = "2026-11-30";
    const Reply promos = report("reporte_promociones", from, to, manager());
    ASSERT_EQ(promos.status, 200) << promos.body.toStdString();
    ASSERT_EQ(promos.json().size(), 1u);
    const Json promo = promos.json()[0];
    EXPECT_EQ(promo["nombre"], "Buen fin");
    EXPECT_TRUE(promo["ventas"].is_number_integer());
    // Counts sales, not lines, hence DISTINCT. In November n runs from 5 to 77, with 24 multiples
    // of 3; three of those (21, 42 and 63) are also multiples of 7 and so cancelled, which leaves
    // 21 sales.
    EXPECT_EQ(std::to_string(promo["ventas"].get<int>()),
              expected(u"SELECT count(DISTINCT venta_id) FROM public.venta_detalle WHERE "
                       u"promocion_id IS NOT NULL "
                       "AND venta_id IN (SELECT id FROM $SALES s)"_qs,
                       from, to));
    // The part already applied as an advance isn't counted as discount: 5.5 - 0.5 = 5 a line, the
    // same 5 that the line takes off the sale. The 21 completed sales of November make 105.00.
    EXPECT_EQ(
        money(promo["descuento"]).toStdString(),
        expected(u"SELECT to_char(sum(descuento - anticipo_aplicado), 'FM9999990.00') FROM "
                 u"public.venta_detalle "
                 "WHERE promocion_id IS NOT NULL AND venta_id IN (SELECT id FROM $SALES s)"_qs,
                 from, to));

    const Reply r = report("reporte_detalle", from, to, manager());
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json doc = r.json();

    // Unlike the list of days, this one has rows only for hours with sales. The hours are local:
    // the sale at 00:10 belongs to hour 0, though in UTC it is already 06:10.
    std::string hours;
    for (const Json &h : doc["por_hora"]) {
        EXPECT_TRUE(h["hora"].is_number_integer());
        hours += std::to_string(h["hora"].get<int>()) + " " +
                 std::to_string(h["tickets"].get<int>()) + " " + money(h["total"]).toStdString() +
                 ";";
    }
    EXPECT_EQ(hours, expected(u"SELECT string_agg(h || ' ' || c || ' ' || to_char(t, "
                              u"'FM9999990.00') || ';', '' ORDER BY h) "
                              "FROM (SELECT extract(hour FROM creado_en AT TIME ZONE "
                              "'America/Mexico_City')::int AS h, "
                              "count(*) AS c, sum(total) AS t FROM $SALES s GROUP BY 1) x"_qs,
                              from, to));

    // The name comes from the user's metadata, or is the e-mail address if there is none. Rows are
    // ordered by total alone, so the comparison needs totals that differ between cashiers; keep
    // that in mind when changing kMonth.
    std::string cashiers;
    for (const Json &c : doc["por_cajero"])
        cashiers += c["cajero"].get<std::string>() + " " + std::to_string(c["tickets"].get<int>()) +
                    " " + money(c["total"]).toStdString() + ";";
    EXPECT_EQ(
        cashiers,
        expected(
            u"SELECT string_agg(n || ' ' || c || ' ' || to_char(t, 'FM9999990.00') || ';', '' "
            u"ORDER BY t DESC) "
            "FROM (SELECT coalesce(u.raw_user_meta_data->>'nombre', u.email) AS n, count(*) AS c, "
            "sum(s.total) AS t FROM $SALES s JOIN auth.users u ON u.id = s.usuario_id GROUP BY 1) x"_qs,
            from, to));
    // Equal texts alone wouldn't show that both kinds of name occur. The manager, who has the
    // sales with k = 2, is listed by name, and the cashier by e-mail address.
    EXPECT_NE(cashiers.find("Gerardo"), std::string::npos);
    EXPECT_NE(cashiers.find("caja.a@prueba.test"), std::string::npos);

    // In kMonth sales with k = 1 belong to Doña Chela and those with k = 3 to Memo. The inner join
    // leaves out sales without a customer. Here too the order rests on the totals being different.
    std::string customers;
    for (const Json &c : doc["clientes_top"]) {
        EXPECT_TRUE(c["compras"].is_number_integer());
        customers += c["nombre"].get<std::string>() + " " +
                     std::to_string(c["compras"].get<int>()) + " " +
                     money(c["total"]).toStdString() + ";";
    }
    EXPECT_EQ(customers,
              expected(u"SELECT string_agg(n || ' ' || c || ' ' || to_char(t, 'FM9999990.00') || "
                       u"';', '' ORDER BY t DESC) "
                       "FROM (SELECT k.nombre AS n, count(*) AS c, sum(s.total) AS t FROM $SALES s "
                       "JOIN public.clientes k ON k.id = s.cliente_id GROUP BY 1) x"_qs,
                       from, to));

    // The credit figures come from the balances stored with the customers, not from the period's
    // sales: 250.5 + 80 = 330.50.
    EXPECT_EQ(money(doc["credito_total"]), "330.50");
    ASSERT_EQ(doc["credito"].size(), 2u);
    EXPECT_EQ(doc["credito"][0]["nombre"], "Doña Chela");
    EXPECT_EQ(doc["credito"][0]["telefono"], "5512345678");
    EXPECT_EQ(doc["credito"][1]["nombre"], "Memo");
    // Memo's phone is NULL in the database. The key must then be missing altogether, not present
    // with a null value.
    EXPECT_FALSE(doc["credito"][1].contains("telefono"));
    EXPECT_EQ(money(doc["credito"][1]["limite"]), "500.00");
    // Coffee 10 × 40 in the branch; the bread's negative stock and the inactive milk count nothing.
    EXPECT_EQ(money(doc["inventario_valor"]), "400.00");
}

// Expenses of a period: whole months count their monthly expenses whole, a part of a month its
// share of days; daily expenses and purchases by the business's local day.
TEST_F(Reports, ExpensesOfAPeriodCountEveryKindByLocalDays)
{
    struct Case
    {
        const char *from, *to;
        double expenses;
    };
    // The first case comes to 4467.65. The purchase of 3 without a unit cost and the adjustment of
    // -2 add nothing to it. The rent changes from 3000 to 3300 between October and November, so
    // the cases on either side show which version applies. The other results are 1295.50, 156.79
    // and 425.81.
    const Case cases[] = {
        // Renta 3300 + Luz 450 + Garrafón 45.5 + Bolsas 120.25 + Vasos 89.9 + 12 × 38.5
        {"2026-11-01", "2026-11-30", 3300 + 450 + 45.5 + 120.25 + 89.9 + 462},
        // a third of November's monthly expenses and the first day's water
        {"2026-11-01", "2026-11-10", (3300 + 450) / 3.0 + 45.5},
        // 31 October: a 31st of October's rent and water; 1 December: a 31st of December's rent and
        // internet, and gas
        {"2026-10-31", "2026-10-31", 3000 / 31.0 + 450 / 31.0 + 45.5},
        {"2026-12-01", "2026-12-01", (3300 + 600) / 31.0 + 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        const Reply r = report("reporte_detalle", c.from, c.to, manager());
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(money(r.json()["egresos"]), QString::number(c.expenses, 'f', 2));
        // Asks the database function for the same figure directly. The 'g' format with 12 digits
        // drops trailing zeros but keeps more than cents, so a small difference that money() would
        // hide shows up here.
        EXPECT_EQ(db().scalar(std::string("SELECT privado.egresos_periodo('") + Ids::tenantA +
                              "', '" + c.from + "', '" + c.to + "')"),
                  QString::number(r.json()["egresos"].get<double>(), 'g', 12).toStdString());
    }
}

TEST_F(Reports, OnlyTheBusinessesManagersReadReportsAndPeriodsAreChecked)
{
    struct Case
    {
        const char *name;
        QString token;
        const char *from, *to;
        // The expected SQLSTATE, or null where the report must succeed.
        const char *code;
    };
    // 42501 is PostgreSQL's insufficient_privilege and P0001 an exception raised by a function.
    // Both ends of a period count: 2024 is a leap year, so 1 January 2024 to 1 January 2025 is 366
    // + 1 = 367 days, the longest period accepted, and one day more is refused.
    const Case cases[] = {
        {"cashier", tokenFor("caja.a@prueba.test"), "2026-11-01", "2026-11-30", "42501"},
        {"another business's owner", tokenFor("admin.b@prueba.test"), "2026-11-01", "2026-11-30",
         "42501"},
        {"no session", QString(), "2026-11-01", "2026-11-30", "42501"},
        {"reversed", manager(), "2026-11-30", "2026-11-01", "P0001"},
        {"367 days", manager(), "2024-01-01", "2025-01-01", nullptr},
        {"368 days", manager(), "2024-01-01", "2025-01-02", "P0001"},
    };
    for (const Case &c : cases) {
        for (const char *function : {"reporte_ventas", "reporte_promociones", "reporte_detalle"}) {
            SCOPED_TRACE(std::string(c.name) + " " + function);
            const Reply r = report(function, c.from, c.to, c.token);
            // Has to leave the loop body here, because the comparison below would otherwise build
            // on a null code.
            if (!c.code) {
                EXPECT_EQ(r.status, 200) << r.body.toStdString();
                continue;
            }
            EXPECT_EQ(r.json().value("code", ""), c.code) << r.body.toStdString();
            EXPECT_FALSE(r.json().value("message", "").empty());
        }
    }
    // The wording is compared exactly, so changing the message in the database means changing it
    // here too.
    EXPECT_EQ(report("reporte_ventas", "2024-01-01", "2025-01-02", manager()).json()["message"],
              "Un reporte puede abarcar hasta 12 meses. Elige un periodo más corto.");
}

// The steps build on each other's row counts: 3 accepted exports, then 16 inserted and 1 accepted
// reach the maximum of 20 for the day. Adding or removing a call means adjusting the 16.
TEST_F(Reports, ExportsAreCountedPerBusinessAndDayUpToTheDailyMaximum)
{
    // The row count sent is fixed at 12, which is the ":12" looked for in the stored rows further
    // down.
    const auto exportAs = [](const QString &token, const char *tenant, const char *kind) {
        return call("registrar_exportacion",
                    {{"p_tenant", tenant}, {"p_tipo", kind}, {"p_filas", 12}}, token);
    };
    // Counts the business's rows of all days, so yesterday's are included once they are inserted.
    const auto count = [](const char *tenant) {
        return std::stoi(db().scalar(
            std::string("SELECT count(*) FROM privado.exportaciones WHERE tenant_id = '") + tenant +
            "'"));
    };
    EXPECT_EQ(exportAs(tokenFor("caja.a@prueba.test"), Ids::tenantA, "reporte_excel")
                  .json()
                  .value("code", ""),
              "42501");
    EXPECT_EQ(exportAs(tokenFor("admin.b@prueba.test"), Ids::tenantA, "reporte_pdf")
                  .json()
                  .value("code", ""),
              "42501");
    // The manager may export, so here it is the unknown kind that is refused, with a different
    // code from the two refusals above.
    EXPECT_EQ(exportAs(manager(), Ids::tenantA, "reporte_csv").json().value("code", ""), "P0001");
    EXPECT_EQ(count(Ids::tenantA), 0);

    // Yesterday's exports (local day) do not count against today.
    db().exec(std::string("INSERT INTO privado.exportaciones (tenant_id, tipo, filas, creado_en) "
                          "SELECT '") +
              Ids::tenantA +
              "', 'reporte_pdf', 1, "
              "(date_trunc('day', now() AT TIME ZONE 'America/Mexico_City') - interval '1 minute') "
              "AT TIME ZONE 'America/Mexico_City' FROM generate_series(1, 25)");
    // The 25 rows dated one minute before today's local midnight exceed the maximum by themselves;
    // if they counted for today, the first of these calls would already be refused.
    for (const char *kind : {"reporte_excel", "reporte_pdf", "configuracion"}) {
        const Reply r = exportAs(manager(), Ids::tenantA, kind);
        EXPECT_EQ(r.status, 204) << r.body.toStdString();
    }
    // The inserted rows name no user, so filtering by the manager leaves just the three calls, in
    // the order they were made.
    EXPECT_EQ(db().scalar(std::string("SELECT string_agg(tipo || ':' || filas, ',' ORDER BY id) "
                                      "FROM privado.exportaciones "
                                      "WHERE tenant_id = '") +
                          Ids::tenantA + "' AND usuario_id = '" + Manager + "'"),
              "reporte_excel:12,reporte_pdf:12,configuracion:12");
    db().exec(std::string("INSERT INTO privado.exportaciones (tenant_id, tipo, filas) SELECT '") +
              Ids::tenantA + "', 'reporte_excel', 1 FROM generate_series(1, 16)");
    // Made by another user of the same business, after 3 + 16 = 19 exports today. Its success
    // shows that the 20th is still allowed, and the refusals that follow show that the maximum is
    // shared by the business's users.
    EXPECT_EQ(exportAs(tokenFor("admin.a@prueba.test"), Ids::tenantA, "reporte_excel").status,
              204); // the 20th
    const int before = count(Ids::tenantA);
    for (const char *kind : {"reporte_excel", "reporte_pdf"}) {
        const Reply refused = exportAs(manager(), Ids::tenantA, kind);
        EXPECT_EQ(refused.json().value("code", ""), "PT429") << refused.body.toStdString();
        EXPECT_EQ(refused.json().value("message", ""),
                  "Llegaste al máximo de exportaciones de hoy.");
        // A missing hint reads as "0" and fails the lower bound, so the refusal has to carry a
        // positive number.
        const int hint = std::stoi(refused.json().value("hint", "0"));
        EXPECT_GE(hint, 1);
        EXPECT_LE(hint, 86400);
    }
    EXPECT_EQ(count(Ids::tenantA), before); // refusals are not counted
    // Another business has its own count.
    EXPECT_EQ(exportAs(tokenFor("admin.b@prueba.test"), Ids::tenantB, "reporte_excel").status, 204);
}

} // namespace
