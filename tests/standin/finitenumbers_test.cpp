/*
 * Sends NaN, infinities and numbers beyond a double's range to the REST functions and columns, and
 * checks that each is refused and leaves the data unchanged. The first test works as a client
 * would, substituting every spelling into a table of request templates and comparing a hash of the
 * data from before and after. The second goes straight to the database, where a named check
 * constraint has to refuse the value, and then searches the catalog for number columns without
 * such a check. Both rely on the customer and the open shift that the fixture inserts.
 */
#include "standinfixture.h"

#include <QUuid>

using namespace StandInTests;

namespace {

// Fixed ids let the request templates name these rows directly and let repeated set-ups find them
// again.
constexpr char Customer[] = "a0000000-0000-4000-8000-0000000000d1";
constexpr char Shift[] = "a0000000-0000-4000-8000-0000000000e1";

// The spellings of a non-finite number a client can put in JSON: texts PostgreSQL reads as NaN or
// ±Infinity (in any case, with blanks and signs), a text too large for a double, and JSON numbers
// beyond a double's range.
const char *const kForms[] = {R"("NaN")",       R"("nan")",    R"("Infinity")",
                              R"("-Infinity")", R"(" +inf ")", R"("1e309")",
                              "1e309",          "-1e309",      "1E400"};

class FiniteNumbers : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it must be tested
        // here before the database is used.
        if (HasFatalFailure())
            return;
        // ON CONFLICT DO NOTHING lets the set-up run again when an earlier test has already left
        // these rows. The customer owes 40 of a limit of 100, which gives a payment on account
        // something to pay, and the shift is open so that it can be closed.
        db().exec(std::string(R"SQL(
            INSERT INTO public.clientes (id, tenant_id, nombre, limite_credito, saldo_credito)
            VALUES (')SQL") +
                  Customer + "', '" + Ids::tenantA + R"SQL(', 'Doña Rosa', 100, 40)
            ON CONFLICT (id) DO NOTHING;
            INSERT INTO public.turnos (id, tenant_id, sucursal_id, caja_id, estado, abierto_en, abierto_por, fondo_inicial)
            VALUES (')SQL" +
                  Shift + "', '" + Ids::tenantA + "', '" + Ids::branchA + "', '" + Ids::registerA +
                  "', 'abierto', now(), '" + Ids::adminA + R"SQL(', 500)
            ON CONFLICT (id) DO NOTHING;)SQL");
    }

    // Everything a refused request must leave as it was.
    static std::string snapshot()
    {
        // Hashes the full text of the rows that requests could change and just counts the tables
        // where a request would add rows. The ORDER BY inside each string_agg is needed, because
        // without it the same rows could come back in another order and change the hash. An empty
        // table gives NULL, which concat_ws skips, so the hash is still produced.
        return db().scalar(R"SQL(SELECT md5(concat_ws('|',
            (SELECT string_agg(p::text, ',' ORDER BY p.id) FROM public.productos p),
            (SELECT string_agg(c::text, ',' ORDER BY c.id) FROM public.clientes c),
            (SELECT string_agg(t::text, ',' ORDER BY t.id) FROM public.turnos t),
            (SELECT string_agg(i::text, ',' ORDER BY i.producto_id) FROM public.inventario i),
            (SELECT count(*) FROM public.movimientos_inventario),
            (SELECT count(*) FROM public.ventas),
            (SELECT count(*) FROM public.cotizaciones),
            (SELECT count(*) FROM privado.abonos))))SQL");
    }
};

// Every function and column a client reaches refuses each non-finite spelling with a sentence of
// its own (the function's or the gateway's), before the column's own check has to.
TEST_F(FiniteNumbers, FunctionsAndColumnsRefuseNonFiniteNumbers)
{
    const std::string a = Ids::tenantA, coffee = Ids::coffeeA, branch = Ids::branchA;
    // An unfinished JSON fragment: it stops after "p_datos": and each quotation row supplies the
    // rest, including the closing braces.
    const std::string quotationHead = R"({"p_tenant":")" + a + R"(","p_id":null,"p_datos":)";
    // Left without its closing brace so that a row can append one more field, such as
    // ,"descuento":@}, to an otherwise valid line.
    const std::string line = R"({"descripcion":"Café","cantidad":1,"precio_unitario":10)";
    // %ID% is replaced with a new UUID for each request, so a refusal cannot come from a sale id
    // that was used before.
    const std::string saleHead =
        R"({"p_venta":{"id":"%ID%","sucursal_id":")" + branch + R"(","origen":"online",)";
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        std::string body; // '@' is where the number goes
    };
    // Each row has exactly one '@', and the other numbers in its body are ordinary ones, which
    // leaves the substituted value as the one to refuse. A new row must keep to this. The 19 rows
    // and 9 spellings make 171 requests.
    const Case cases[] = {
        {"opening float", "POST", u"/rest/v1/rpc/abrir_turno"_qs,
         R"({"p_caja_id":")" + std::string(Ids::registerA) + R"(","p_fondo_inicial":@})"},
        {"counted cash", "POST", u"/rest/v1/rpc/cerrar_turno"_qs,
         R"({"p_turno_id":")" + std::string(Shift) + R"(","p_efectivo_contado":@})"},
        {"adjusted stock", "POST", u"/rest/v1/rpc/ajustar_inventario"_qs,
         R"({"p_producto_id":")" + coffee + R"(","p_sucursal_id":")" + branch +
             R"(","p_cantidad":@,"p_tipo":"ajuste","p_nota":null,"p_costo_unitario":null})"},
        {"purchase cost", "POST", u"/rest/v1/rpc/ajustar_inventario"_qs,
         R"({"p_producto_id":")" + coffee + R"(","p_sucursal_id":")" + branch +
             R"(","p_cantidad":5,"p_tipo":"compra","p_nota":null,"p_costo_unitario":@})"},
        {"payment on account", "POST", u"/rest/v1/rpc/abonar_cliente"_qs,
         R"({"p_cliente_id":")" + std::string(Customer) + R"(","p_monto":@,"p_caja_id":null})"},
        {"product price", "PATCH", u"/rest/v1/productos?id=eq."_qs + QString::fromStdString(coffee),
         R"({"precio":@})"},
        {"product cost", "PATCH", u"/rest/v1/productos?id=eq."_qs + QString::fromStdString(coffee),
         R"({"costo":@})"},
        {"new product's price", "POST", u"/rest/v1/productos"_qs,
         R"({"tenant_id":")" + a + R"(","nombre":"Nuevo","precio":@})"},
        {"credit limit", "PATCH", u"/rest/v1/clientes?id=eq."_qs + QString::fromLatin1(Customer),
         R"({"limite_credito":@})"},
        {"quoted quantity", "POST", u"/rest/v1/rpc/guardar_cotizacion"_qs,
         quotationHead +
             R"({"cliente_nombre":"Obra"},"p_lineas":[{"descripcion":"Café","cantidad":@,"precio_unitario":10}]})"},
        {"quoted price", "POST", u"/rest/v1/rpc/guardar_cotizacion"_qs,
         quotationHead +
             R"({"cliente_nombre":"Obra"},"p_lineas":[{"descripcion":"Café","cantidad":1,"precio_unitario":@}]})"},
        {"quoted discount", "POST", u"/rest/v1/rpc/guardar_cotizacion"_qs,
         quotationHead + R"({"cliente_nombre":"Obra"},"p_lineas":[)" + line +
             R"(,"descuento":@}]})"},
        {"quoted list price", "POST", u"/rest/v1/rpc/guardar_cotizacion"_qs,
         quotationHead + R"({"cliente_nombre":"Obra"},"p_lineas":[)" + line +
             R"(,"precio_lista":@}]})"},
        {"quotation's exchange rate", "POST", u"/rest/v1/rpc/guardar_cotizacion"_qs,
         quotationHead +
             R"({"cliente_nombre":"Obra","moneda":"USD","tipo_cambio":@},"p_lineas":[)" + line +
             "}]}"},
        {"sold quantity", "POST", u"/rest/v1/rpc/registrar_venta"_qs,
         saleHead + R"("lineas":[{"producto_id":")" + coffee + R"(","cantidad":@}]}})"},
        {"concept's price", "POST", u"/rest/v1/rpc/registrar_venta"_qs,
         saleHead + R"("lineas":[{"concepto":"Flete","cantidad":1,"precio_unitario":@}]}})"},
        {"line discount", "POST", u"/rest/v1/rpc/registrar_venta"_qs,
         saleHead + R"("lineas":[{"producto_id":")" + coffee +
             R"(","cantidad":1,"descuento":@}]}})"},
        {"sale discount", "POST", u"/rest/v1/rpc/registrar_venta"_qs,
         saleHead + R"("descuento_venta":@,"lineas":[{"producto_id":")" + coffee +
             R"(","cantidad":1}]}})"},
        {"payment", "POST", u"/rest/v1/rpc/registrar_venta"_qs,
         saleHead + R"("lineas":[{"producto_id":")" + coffee +
             R"(","cantidad":1}],"pagos":[{"metodo":"efectivo","monto":@}]}})"},
    };
    const QString admin = tokenFor("admin.a@prueba.test");
    // Taken once before all requests and compared once after them, so a difference tells that
    // something was written but not by which case.
    const std::string before = snapshot();
    for (const Case &c : cases)
        for (const char *form : kForms) {
            SCOPED_TRACE(std::string(c.name) + " = " + form);
            std::string body = c.body;
            // The spelling carries its own quotes where it is a string: {"precio":@} becomes
            // {"precio":"NaN"} or {"precio":1e309}. A template without '@' would make replace
            // throw, as find would return npos.
            body.replace(body.find('@'), 1, form);
            if (const auto id = body.find("%ID%"); id != std::string::npos)
                body.replace(id, 4,
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
            const Reply r = http().send(c.method, c.path, QByteArray::fromStdString(body), admin);
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            const std::string code = r.json().value("code", "");
            // Which layer refuses depends on the case: 22023 is PostgreSQL's invalid parameter
            // value, P0001 an exception raised in a function, and PGRST102 the gateway's code for
            // a body it does not accept.
            EXPECT_TRUE(code == "22023" || code == "P0001" || code == "PGRST102") << code;
            // PostgreSQL's own constraint messages contain "violates", so finding that word would
            // mean the value had got as far as the column's check.
            EXPECT_EQ(r.body.indexOf("violates"), -1) << r.body.toStdString();
        }
    EXPECT_EQ(snapshot(), before);
}

// The last line: whatever way a value arrives (here the superuser's own SQL), a number column
// never holds NaN or ±Infinity, and every number column of the tables has that check.
TEST_F(FiniteNumbers, EveryNumberColumnRefusesNonFiniteValues)
{
    // A check constraint is evaluated per row, so each table needs at least one row for its update
    // to fail; the customer and shift from SetUp provide that for clientes and turnos.
    const char *const writes[] = {
        "UPDATE public.productos SET precio = 'NaN'",
        "UPDATE public.clientes SET saldo_credito = '-Infinity'",
        "UPDATE public.inventario SET existencia = 'Infinity'",
        "UPDATE public.turnos SET efectivo_contado = 'NaN'",
        "UPDATE public.productos SET costo = 'Infinity'",
    };
    for (const char *sql : writes) {
        SCOPED_TRACE(sql);
        try {
            // The transaction keeps an update that is wrongly accepted from reaching later tests:
            // the ROLLBACK undoes it and the next line records the failure.
            db().exec(std::string("BEGIN; ") + sql + "; ROLLBACK;");
            ADD_FAILURE() << "stored";
        } catch (const std::runtime_error &error) {
            // Looking for the constraint's suffix separates the intended refusal from some other
            // SQL error, such as a misspelt column.
            EXPECT_NE(std::string(error.what()).find("_finito"), std::string::npos) << error.what();
        }
    }
    // Lists the number columns that lack a check named table_column_finito, for example
    // productos_precio_finito; with none missing the result is empty. A new numeric or
    // floating-point column in these schemas therefore needs a check of that name. Views and
    // tables starting with fx_ are left out, and integer types are not searched because they
    // cannot hold NaN or infinity.
    EXPECT_EQ(db().scalar(R"SQL(
        SELECT string_agg(c.table_schema || '.' || c.table_name || '.' || c.column_name, ', ')
          FROM information_schema.columns c
          JOIN information_schema.tables t
            ON t.table_schema = c.table_schema AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE'
         WHERE c.table_schema IN ('public', 'privado') AND left(c.table_name, 3) <> 'fx_'
           AND c.data_type IN ('numeric', 'double precision', 'real')
           AND NOT EXISTS (SELECT 1 FROM pg_constraint k
                            WHERE k.conrelid = (quote_ident(c.table_schema) || '.' || quote_ident(c.table_name))::regclass
                              AND k.contype = 'c'
                              AND k.conname = c.table_name || '_' || c.column_name || '_finito'))SQL"),
              "");
}

} // namespace
