/*
 * Sends requests to the gateway's REST interface and checks status, error code, headers and rows,
 * then asks the database directly through db() where a status alone would not show whether a write
 * took place. The first test calls the SQLSTATE mapping on its own; the rest run on a fixture that
 * yields tokens for two admins and a cashier, so rights can be compared. The cases share one
 * database and count on business A having exactly three products. A case that adds products
 * therefore removes them again, while a price change that succeeds stays visible to later cases.
 */
#include "standinfixture.h"

#include "gateway/gatewayerror.h"

#include <QDateTime>

using namespace StandInTests;

namespace {

// Admin and cashier belong to business A and differ in rights. adminB reads the larger product set
// that the paging test builds in business B, where it cannot disturb the three-product counts of
// business A.
class RestTest : public StandInTest
{
protected:
    QString admin() { return tokenFor("admin.a@prueba.test"); }
    QString cashier() { return tokenFor("caja.a@prueba.test"); }
    QString adminB() { return tokenFor("admin.b@prueba.test"); }
};

// Sorted, so a comparison checks which products came back and not their order; the request that
// uses it asks for none. A row without the key counts as an empty name.
std::vector<std::string> names(const Json &rows)
{
    std::vector<std::string> out;
    for (const auto &r : rows)
        out.push_back(r.value("nombre", ""));
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the mapping without HTTP or a database. The first two characters of a state do not settle
// the status: 57P01 gives 503 but 57014 gives 500, and 53300 gives 503 but 53400 gives 500.
TEST(SqlStateMapping, EachStateGetsTheServicesStatus)
{
    struct Case
    {
        const char *state;
        // Whether the caller is anonymous. Only 42501 is listed with both values: a signed-in
        // caller without the right gets 403, an anonymous one 401, which AnonReachesNoTable sees
        // again over HTTP.
        bool anon;
        int status;
    };
    // A state that begins with PT carries its status in the last three characters: PT429 becomes
    // 429 and PT402 becomes 402, while PTabc holds no number there and ends as 500.
    // RpcResultShapes meets PT429 again through a real function call.
    const Case cases[] = {
        {"23503", false, 409}, {"23505", false, 409}, {"23502", false, 400}, {"23514", false, 400},
        {"23P01", false, 400}, {"42703", false, 400}, {"42P01", false, 404}, {"42883", false, 404},
        {"42501", false, 403}, {"42501", true, 401},  {"42P17", false, 500}, {"25006", false, 405},
        {"08006", false, 503}, {"53300", false, 503}, {"53400", false, 500}, {"57P01", false, 503},
        {"57014", false, 500}, {"40001", false, 500}, {"P0001", false, 400}, {"P0002", false, 500},
        {"PT429", false, 429}, {"PT402", false, 402}, {"PTabc", false, 500}, {"28000", false, 403},
        {"22P02", false, 400}, {"VT001", false, 400}, {"XX000", false, 500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(StandIn::httpStatusForSqlState(QString::fromLatin1(c.state), c.anon), c.status);
    }
}

// From product to stock the embed is a list, empty where nothing matches; from stock to product it
// is a single object. A filter on a plain embed narrows the embedded rows, while with `!inner` it
// also decides whether the parent row stays.
TEST_F(RestTest, SelectEmbedsToManyAndInnerDropsParents)
{
    // The order by name gives the indexes below their meaning: Café first, Pan dulce third. The
    // branch filter carries the embed's name as its prefix, so it works inside the lists and not
    // on the products.
    const Reply r = http().get(
        QStringLiteral("/rest/v1/productos?select=id,nombre,inventario(existencia,sucursal_id)"
                       "&order=nombre.asc&inventario.sucursal_id=eq.") +
            QString::fromLatin1(Ids::branchA),
        admin());
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json rows = r.json();
    ASSERT_EQ(rows.size(), 3u); // only business A, embedded filter keeps every parent
    EXPECT_EQ(rows[0]["nombre"], "Café \"Oaxaca\", molido (1/2 kg)");
    EXPECT_EQ(rows[0]["inventario"][0]["existencia"], 10);
    EXPECT_TRUE(rows[2]["inventario"].empty()); // Pan dulce has no stock row

    // Here the stock rows are the parents. Without `!inner` the filter on activo would only take
    // away the embedded product and leave its stock row in the answer.
    const Reply inner = http().get(
        QStringLiteral("/rest/v1/inventario?select=existencia,productos!inner(nombre,activo)"
                       "&productos.activo=eq.true"),
        admin());
    ASSERT_EQ(inner.status, 200) << inner.body.toStdString();
    ASSERT_EQ(inner.json().size(), 1u); // the inactive product's stock row is dropped
    EXPECT_TRUE(inner.json()[0]["productos"].is_object());
}

// Paging a read that embeds must page the parents exactly as the unpaged read orders them: the
// embeds of the page's rows are the same as in the unpaged read, `!inner` and `rel=is.null` drop
// parents before they are counted for the page, and the embed's own filters still narrow its rows.
TEST_F(RestTest, PagesWithEmbedsMatchTheUnpagedRead)
{
    // The names made below carry their number padded to two digits, so text order equals number
    // order, and substr(nombre, 10) reads it back from behind the nine characters of "Paginado ".
    // Numbers not divisible by 3 get stock in the first branch, those divisible by 4 get 100 in
    // the second. So 16 has both rows, 12 only the second and 15 none.
    const std::string tenant = Ids::tenantB, branch = Ids::branchB;
    const std::string other = "b0000000-0000-4000-8000-0000000000b9";
    // Products go by name prefix and tenant, the branch by its fixed id. The same text runs at
    // both ends of the test because a failing ASSERT returns before the last line.
    const std::string cleanup =
        "DELETE FROM public.productos WHERE nombre LIKE 'Paginado %' AND tenant_id = '" + tenant +
        "';"
        "DELETE FROM public.sucursales WHERE id = '" +
        other + "'";
    db().exec(cleanup); // what a failed earlier run left
    // 30 products of B: 20 with stock in the branch (existencia = n), every fourth also in a second
    // branch.
    db().exec("INSERT INTO public.sucursales (id, tenant_id, nombre) VALUES ('" + other + "', '" +
              tenant +
              "', 'Paginado Norte');"
              "INSERT INTO public.productos (tenant_id, nombre, precio) SELECT '" +
              tenant +
              "', 'Paginado ' || lpad(n::text, 2, '0'), 1 + n % 4 FROM generate_series(1, 30) n;"
              "INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) "
              "SELECT id, '" +
              branch +
              "', tenant_id, substr(nombre, 10)::int FROM public.productos "
              "WHERE nombre LIKE 'Paginado %' AND substr(nombre, 10)::int % 3 <> 0;"
              "INSERT INTO public.inventario (producto_id, sucursal_id, tenant_id, existencia) "
              "SELECT id, '" +
              other +
              "', tenant_id, 100 FROM public.productos "
              "WHERE nombre LIKE 'Paginado %' AND substr(nombre, 10)::int % 4 = 0;");
    // Narrows the embed to the first branch. What happens to the parents depends on the query it
    // is added to: 20 remain with `!inner`, all 30 with a plain embed and 10 with
    // inventario=is.null.
    const QString inBranch = u"&inventario.sucursal_id=eq."_qs + QString::fromStdString(branch);
    struct Case
    {
        const char *name;
        QString query;
        // Parents the unpaged read must give. Without this number, a paged and an unpaged read
        // that share the same mistake would still agree.
        size_t rows;
    };
    // The unique product name closes each order, since ties could let rows swap places between
    // pages; the price alone has only four values. In the second branch, names below "Paginado 20"
    // are 04, 08, 12 and 16, hence 4. The last case skips the largest stock and takes the next
    // one, which only products with two rows have; the others keep an empty list, so 30 parents
    // stay.
    const Case cases[] = {
        {"inner with nested and to-one embeds, by price then name descending",
         u"select=nombre,precio,tenants(nombre),inventario!inner(existencia,sucursal_id,sucursales(nombre))"_qs +
             inBranch + u"&order=precio.asc,nombre.desc"_qs,
         20},
        {"embed narrowed by its filter keeps every parent",
         u"select=id,nombre,inventario(existencia,sucursal_id)"_qs + inBranch +
             u"&order=nombre.asc"_qs,
         30},
        {"parents without a row in the branch",
         u"select=nombre,inventario(existencia)"_qs + inBranch +
             u"&inventario=is.null&order=nombre.desc"_qs,
         10},
        {"inner on the second branch with a root filter",
         u"select=nombre,inventario!inner(existencia,sucursales!inner(nombre))&inventario."
         u"sucursales.nombre=eq.Paginado%20Norte"
         "&nombre=lt.Paginado%2020&order=nombre"_qs,
         4},
        {"embedded rows ordered and paged themselves",
         u"select=nombre,inventario(existencia,sucursales(nombre))&inventario.order=existencia."
         u"desc&inventario.limit=1"
         "&inventario.offset=1&order=nombre"_qs,
         30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name filter keeps the other products of business B out of the counts; `*` is the
        // wildcard of like.
        const QString base = u"/rest/v1/productos?nombre=like.Paginado*&"_qs + c.query;
        const Reply all = http().get(base, adminB());
        ASSERT_EQ(all.status, 200) << all.body.toStdString();
        const Json whole = all.json();
        EXPECT_EQ(whole.size(), c.rows);
        Json paged = Json::array();
        // Steps by the page size: 30 rows give the offsets 0, 7, 14, 21 and 28. The bound includes
        // the size itself, so a row count divisible by 7 would also ask for the page just past the
        // end.
        for (int offset = 0; offset <= int(whole.size()); offset += 7) {
            SCOPED_TRACE(offset);
            const Reply page = http().get(base + u"&limit=7&offset="_qs + QString::number(offset),
                                          adminB(), {{"Prefer", "count=exact"}});
            // A page that is only part of the result may come as 206. Being out of range (416) is
            // accepted after the first page only, where it ends the loop.
            ASSERT_TRUE(page.status == 200 || page.status == 206 ||
                        (page.status == 416 && offset > 0))
                << page.status << page.body.toStdString();
            if (page.status == 416)
                break;
            // The loop bound keeps offset at or below the size, so this unsigned subtraction
            // cannot wrap. At offset 28 of 30 it gives min(7, 2) = 2.
            const size_t expected = std::min<size_t>(7, whole.size() - size_t(offset));
            ASSERT_EQ(page.json().size(), expected);
            // First and last index, both inclusive: offset 28 with 2 rows gives 28-29, and the
            // header must read 28-29/30. A page without rows has no indexes, so a star takes their
            // place.
            const QByteArray range = expected ? QByteArray::number(offset) + '-' +
                                                    QByteArray::number(offset + int(expected) - 1)
                                              : QByteArray("*");
            EXPECT_EQ(page.header("content-range"),
                      range + '/' + QByteArray::number(qulonglong(whole.size())));
            for (const auto &row : page.json())
                paged.push_back(row);
        }
        // Compares order and embeds too, so a row lost, repeated or moved at a page border shows
        // up here.
        EXPECT_EQ(paged, whole);
    }

    // The embeds of the paged read are those of the unpaged one, and they are what the data says.
    const Reply check = http().get(
        u"/rest/v1/productos?nombre=like.Paginado*&select=nombre,inventario!inner(existencia,sucursales(nombre))"_qs +
            inBranch + u"&order=nombre.desc&limit=2&offset=3"_qs,
        adminB());
    ASSERT_EQ(check.status, 200) << check.body.toStdString();
    // Going down, the numbers with stock in the branch are 29, 28, 26, 25 and 23; offset 3 leaves
    // 25 and 23. 27 and 24 are absent because they are divisible by 3 and `!inner` drops them.
    const Json expected = Json::parse(
        R"([{"nombre":"Paginado 25","inventario":[{"existencia":25,"sucursales":{"nombre":"Norte"}}]},
                                          {"nombre":"Paginado 23","inventario":[{"existencia":23,"sucursales":{"nombre":"Norte"}}]}])");
    EXPECT_EQ(check.json(), expected);
    // Product 16 has 100 in the second branch and 16 in the first. Sorted downwards, the embed's
    // offset of 1 skips the 100 and its limit of 1 keeps the 16.
    const Reply second = http().get(
        u"/rest/v1/productos?nombre=eq.Paginado%2016&select=nombre,inventario(existencia)"
        "&inventario.order=existencia.desc&inventario.limit=1&inventario.offset=1"_qs,
        adminB(), {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(second.json(),
              Json::parse(R"({"nombre":"Paginado 16","inventario":[{"existencia":16}]})"));

    db().exec(cleanup);
}

TEST_F(RestTest, SingleObjectNeedsExactlyOneRow)
{
    // This Accept value asks for a bare object in place of a list. One match gives the row itself;
    // several give 406 with the number of rows in the details, here the three products of business
    // A.
    const Reply one = http().get(QStringLiteral("/rest/v1/productos?select=nombre&id=eq.") +
                                     QString::fromLatin1(Ids::breadA),
                                 admin(), {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.json()["nombre"], "Pan dulce");
    const Reply many = http().get(QStringLiteral("/rest/v1/productos?select=nombre"), admin(),
                                  {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(many.status, 406);
    EXPECT_EQ(many.json()["code"], "PGRST116");
    EXPECT_EQ(many.json()["details"], "The result contains 3 rows");
}

// Under the single-object Accept value a write is kept only if it touched one row. The first
// request does; the second matches several products and is refused, and the database must then
// show the old price.
TEST_F(RestTest, SingleObjectWriteTouchingNoRowIsRolledBackWith406)
{
    // This change is not undone: Pan dulce costs 9 from here on, which is why
    // CashierCannotDoManagerOnlyThings reads the price first and does not assume one.
    const Reply r = http().send(
        "PATCH", QStringLiteral("/rest/v1/productos?nombre=eq.Pan%20dulce"), R"({"precio": 9})",
        admin(),
        {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", "return=representation"}});
    // every product named "Pan dulce" of the caller: exactly one, so it succeeds
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const Reply all =
        http().send("PATCH", QStringLiteral("/rest/v1/productos?precio=gte.0"), R"({"precio": 1})",
                    admin(), {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(all.status, 406);
    // Had the refused write been kept, this price would be 1.
    EXPECT_EQ(
        db().scalar("SELECT precio FROM productos WHERE id = '" + std::string(Ids::coffeeA) + "'"),
        "95.5");
}

TEST_F(RestTest, InsertTakesDefaultsForMissingKeysAndReturnsRepresentation)
{
    // Only Agua has a precio, so the two rows of one insert differ in their keys. Neither sends
    // unidad, which must come back with its default as well.
    const Json rows =
        Json::array({{{"tenant_id", Ids::tenantA}, {"nombre", "Agua"}, {"precio", 10}},
                     {{"tenant_id", Ids::tenantA}, {"nombre", "Jugo"}}});
    const Reply r = http().post(QStringLiteral("/rest/v1/productos?select=nombre,precio,unidad"),
                                rows, admin(), {{"Prefer", "return=representation"}});
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    ASSERT_EQ(r.json().size(), 2u);
    EXPECT_EQ(r.json()[1]["precio"], 0); // column default, not NULL
    EXPECT_EQ(r.json()[0]["unidad"], "pieza");

    // Without a Prefer header the insert answers 201 and an empty body.
    const Reply minimal = http().post(QStringLiteral("/rest/v1/productos"),
                                      {{"tenant_id", Ids::tenantA}, {"nombre", "Sal"}}, admin());
    EXPECT_EQ(minimal.status, 201);
    EXPECT_TRUE(minimal.body.isEmpty());
    // Jugo and Sal were stored with the default price 0. Left in place, they would upset the
    // zero-price count in PatchAndDeleteWithoutAnyFilterAreRefused, and any extra product would
    // break the totals of three.
    http().send("DELETE", QStringLiteral("/rest/v1/productos?nombre=in.(Agua,Jugo,Sal)"), {},
                admin());
}

TEST_F(RestTest, UpsertIgnoresDuplicatesOnTheConflictColumns)
{
    const Json row = {{"tenant_id", Ids::tenantA}, {"nombre", "Bebidas"}};
    const Headers prefer = {{"Prefer", "resolution=ignore-duplicates,return=representation"}};
    // Checked by its status alone: a row left by an earlier run would be skipped and still answer
    // 201, so the test need not delete its category.
    const Reply first = http().post(
        QStringLiteral("/rest/v1/categorias?on_conflict=tenant_id,nombre"), row, admin(), prefer);
    ASSERT_EQ(first.status, 201) << first.body.toStdString();
    const Reply again = http().post(
        QStringLiteral("/rest/v1/categorias?on_conflict=tenant_id,nombre"), row, admin(), prefer);
    EXPECT_EQ(again.status, 201) << again.body.toStdString();
    // The representation lists only rows that were really inserted, so a skipped duplicate gives
    // an empty list although the status is still 201.
    EXPECT_TRUE(again.json().empty());
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM categorias WHERE nombre = 'Bebidas' AND tenant_id = '" +
                    std::string(Ids::tenantA) + "'"),
        "1");
}

// Without a filter the write would reach every product the caller may change, so it is refused
// with 400 before it touches any row.
TEST_F(RestTest, PatchAndDeleteWithoutAnyFilterAreRefused)
{
    for (const QByteArray &method : {QByteArray("PATCH"), QByteArray("DELETE")}) {
        SCOPED_TRACE(method.toStdString());
        const Reply r =
            http().send(method, QStringLiteral("/rest/v1/productos"), R"({"precio": 0})", admin());
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.json()["code"], "21000");
    }
    // The refused PATCH would have set prices to 0. The count is not limited to one business, so
    // no other case may leave a product at price 0.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM productos WHERE precio = 0"), "0");
}

TEST_F(RestTest, UnknownNamesGetTheServicesErrors)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QString target;
        QByteArray body;
        int status;
        const char *code;
    };
    // An unknown column is 42703 in select, filter and order, but PGRST204 as a key of the
    // payload. fx_suma does exist, yet a call with p_x finds no match, because argument names are
    // part of the lookup and RpcResultShapes calls it with p_a and p_b. The filter on
    // inventario.existencia fails because select does not embed inventario.
    const Case cases[] = {
        {"select column", "GET", u"/rest/v1/productos?select=nope"_qs, {}, 400, "42703"},
        {"filter column", "GET", u"/rest/v1/productos?nope=eq.1"_qs, {}, 400, "42703"},
        {"order column", "GET", u"/rest/v1/productos?order=nope.desc"_qs, {}, 400, "42703"},
        {"payload key", "POST", u"/rest/v1/productos"_qs, R"({"nombre":"x","nope":1})", 400,
         "PGRST204"},
        {"patch key", "PATCH", u"/rest/v1/productos?id=eq.a0000000-0000-4000-8000-000000000101"_qs,
         R"({"nope":1})", 400, "PGRST204"},
        {"table", "GET", u"/rest/v1/nope"_qs, {}, 404, "PGRST205"},
        {"embed", "GET", u"/rest/v1/productos?select=id,giros(nombre)"_qs, {}, 400, "PGRST200"},
        {"filter on unselected embed",
         "GET",
         u"/rest/v1/productos?inventario.existencia=gt.1"_qs,
         {},
         400,
         "PGRST108"},
        {"operator", "GET", u"/rest/v1/productos?precio=zz.1"_qs, {}, 400, "PGRST100"},
        {"function", "POST", u"/rest/v1/rpc/fx_suma"_qs, R"({"p_x":1})", 404, "PGRST202"},
        {"bad json", "POST", u"/rest/v1/productos"_qs, "{nope", 400, "PGRST102"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = http().send(c.method, c.target, c.body, admin());
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        EXPECT_EQ(r.json().value("code", ""), c.code);
        EXPECT_TRUE(r.json().contains("message"));
    }
}

// Filter values reach the database as bound values only: odd characters match literally or give a
// 400.
TEST_F(RestTest, FilterValuesAreDataNeverSql)
{
    struct Case
    {
        const char *name;
        QString query;
        // Ids in rising order, as the request sorts them; an empty list means that nothing may
        // match.
        std::vector<int> ids;
    };
    // After a plain operator the value is taken whole, so commas, parentheses and a single
    // backslash are ordinary characters. Inside in.(...) and or=(...) they are syntax: such values
    // are quoted, and a backslash escapes the next character, so a doubled one stands for the
    // single one in row 4. The value with OR '1'='1 must match nothing, even though row 11 holds
    // the text plain.
    const Case cases[] = {
        {"comma at top level", u"texto=eq."_qs + enc(u"a,b"_qs), {1}},
        {"single quote", u"texto=eq."_qs + enc(u"it's"_qs), {2}},
        {"parentheses", u"texto=eq."_qs + enc(u"x(y)z"_qs), {3}},
        {"backslash", u"texto=eq."_qs + enc(u"back\\slash"_qs), {4}},
        {"percent in eq", u"texto=eq."_qs + enc(u"100%"_qs), {5}},
        {"star in like", u"texto=like."_qs + enc(u"star*"_qs), {6}},
        {"percent in ilike", u"texto=ilike."_qs + enc(u"100%"_qs), {5}},
        {"semicolon", u"texto=eq."_qs + enc(u"semi;colon"_qs), {7}},
        {"sql comment", u"texto=eq."_qs + enc(u"-- comment"_qs), {8}},
        {"non-ascii", u"texto=eq."_qs + enc(QString::fromUtf8("ñandú ÄÖ")), {9}},
        {"injection attempt", u"texto=eq."_qs + enc(u"plain' OR '1'='1"_qs), {}},
        {"quoted list items",
         u"texto=in."_qs + enc(u"(\"a,b\",\"x(y)z\",\"quote\\\"inside\")"_qs),
         {1, 3, 10}},
        {"or with quoted values",
         u"or="_qs + enc(u"(texto.eq.\"a,b\",texto.eq.\"back\\\\slash\")"_qs),
         {1, 4}},
        {"nested and inside or",
         u"or="_qs + enc(u"(numero.eq.2,and(numero.gte.10,texto.eq.plain))"_qs),
         {2, 11}},
        {"is null", u"texto=is.null"_qs, {}},
        {"not is null with order", u"numero=lte.2&texto=not.is.null"_qs, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = http().get(u"/rest/v1/fx_textos?select=id&order=id&"_qs + c.query, admin());
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        std::vector<int> ids;
        for (const auto &row : r.json())
            ids.push_back(row["id"].get<int>());
        EXPECT_EQ(ids, c.ids);
    }
    // Malformed values give a 400 in the service's shape, never a syntax error from the database.
    for (const QString &q : {u"numero=eq.abc"_qs, u"texto=in.(\"open"_qs, u"or=(texto.eq.a"_qs,
                             u"numero=eq.1;DROP TABLE x"_qs}) {
        SCOPED_TRACE(q.toStdString());
        // enc also escapes the = between name and value, so it is put back. The other odd
        // characters stay encoded, and "1;DROP TABLE x" arrives as one value for numero.
        const Reply r =
            http().get(u"/rest/v1/fx_textos?"_qs + enc(q).replace(u"%3D"_qs, u"="_qs), admin());
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        // 42601 is PostgreSQL's code for a syntax error. It would mean that the value had become
        // part of the SQL text, so the status 400 alone is not enough.
        EXPECT_NE(r.json().value("code", ""), "42601");
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM fx_textos"), "11");
}

TEST_F(RestTest, JsonPathFiltersAndOrderByManyKeys)
{
    // The encoded arrow is ->>, which reads the JSON key as text, so the filter compares with the
    // word true.
    const Reply menu = http().get(
        QStringLiteral("/rest/v1/productos?select=nombre&atributos-%3E%3Emenu=eq.true"), admin());
    ASSERT_EQ(menu.status, 200) << menu.body.toStdString();
    EXPECT_EQ(names(menu.json()), std::vector<std::string>{"Café \"Oaxaca\", molido (1/2 kg)"});
    // Active products come first, then the cheaper ones. Offset 1 skips Pan dulce, and Leche 1 L
    // comes last because it is the inactive one.
    const Reply ordered = http().get(
        QStringLiteral(
            "/rest/v1/"
            "productos?select=nombre&order=activo.desc.nullslast,precio.asc&limit=2&offset=1"),
        admin());
    ASSERT_EQ(ordered.status, 200) << ordered.body.toStdString();
    ASSERT_EQ(ordered.json().size(), 2u);
    EXPECT_EQ(ordered.json()[0]["nombre"], "Café \"Oaxaca\", molido (1/2 kg)");
    EXPECT_EQ(ordered.json()[1]["nombre"], "Leche 1 L");
    // Range 0-0 asks for the first row only. One row of three is a partial answer, hence 206, and
    // count=exact supplies the 3 after the slash.
    const Reply ranged = http().get(QStringLiteral("/rest/v1/productos?select=nombre&order=precio"),
                                    admin(), {{"Range", "0-0"}, {"Prefer", "count=exact"}});
    EXPECT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.header("content-range"), "0-0/3");
}

TEST_F(RestTest, RpcResultShapes)
{
    // The function's return type shapes the body: a single value comes bare, as 5 and not [5], a
    // void function gives 204, and a function that returns rows gives a list even for one row.
    const Reply scalar =
        http().post(QStringLiteral("/rest/v1/rpc/fx_suma"), {{"p_a", 2}, {"p_b", 3}}, admin());
    EXPECT_EQ(scalar.status, 200);
    EXPECT_EQ(scalar.body, "5");
    // p_b is left out and takes its default: 2 + 1 = 3.
    const Reply defaulted =
        http().post(QStringLiteral("/rest/v1/rpc/fx_suma"), {{"p_a", 2}}, admin());
    EXPECT_EQ(defaulted.body, "3");
    // The argument is an object whose text could end an SQL literal; it must come back unchanged
    // under eco.
    const Reply object = http().post(QStringLiteral("/rest/v1/rpc/fx_doc"),
                                     {{"p_x", {{"a", "x'); DROP"}}}}, admin());
    EXPECT_EQ(object.json()["eco"]["a"], "x'); DROP");
    const Reply voidCall =
        http().post(QStringLiteral("/rest/v1/rpc/fx_nada"), {{"p_x", nullptr}}, admin());
    EXPECT_EQ(voidCall.status, 204);
    // The function fails with state PT429, so the status comes from the code itself, and its hint
    // reaches the client as text.
    const Reply limited = http().post(QStringLiteral("/rest/v1/rpc/fx_falla"),
                                      {{"p_msg", "Demasiadas ventas"}}, admin());
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json()["code"], "PT429");
    EXPECT_EQ(limited.json()["hint"], "7");
    const Reply table =
        http().post(QStringLiteral("/rest/v1/rpc/mis_negocios"), Json::object(), admin());
    ASSERT_EQ(table.status, 200) << table.body.toStdString();
    ASSERT_EQ(table.json().size(), 1u);
    EXPECT_EQ(table.json()[0]["rol"], "admin");
}

TEST_F(RestTest, BadTokensAreRefusedWith401)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json claims = {{"sub", Ids::adminA},
                         {"role", "authenticated"},
                         {"aud", "authenticated"},
                         {"exp", now + 600}};
    Json expired = claims;
    expired["exp"] = now - 3600;
    Json otherRole = claims;
    otherRole["role"] = "postgres";
    struct Case
    {
        const char *name;
        QString token;
        const char *code;
    };
    const QString good = signedToken(claims);
    // The tampered token keeps the header and signature of the good one around a payload with
    // another role, so the signature no longer fits. The alg none token ends in a dot, which
    // leaves its signature empty. The last one is signed correctly and fails for its role alone.
    // Only the expired token has a code of its own.
    const Case cases[] = {
        {"wrong secret", signedToken(claims, "not-the-secret-of-this-gateway-at-all-0123456789"),
         "PGRST301"},
        {"tampered payload",
         good.section(u'.', 0, 0) + u'.' + signedToken(otherRole).section(u'.', 1, 1) + u'.' +
             good.section(u'.', 2, 2),
         "PGRST301"},
        {"alg none",
         QString::fromLatin1(
             QByteArray(R"({"alg":"none"})")
                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
             u'.' + good.section(u'.', 1, 1) + u'.',
         "PGRST301"},
        {"not a jwt", u"abc"_qs, "PGRST301"},
        {"expired", signedToken(expired), "PGRST303"},
        {"role outside the three", signedToken(otherRole), "PGRST301"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = http().get(QStringLiteral("/rest/v1/productos?select=id"), c.token);
        EXPECT_EQ(r.status, 401) << r.body.toStdString();
        EXPECT_EQ(r.json().value("code", ""), c.code);
    }
    const Reply noKey =
        http().get(QStringLiteral("/rest/v1/productos"), good, {{"apikey", QByteArray()}});
    // The unaltered token is accepted, so the refusals above come from the changes made to it.
    EXPECT_EQ(http().send("GET", QStringLiteral("/rest/v1/productos"), {}, good).status, 200);
    StandInTests::Http keyless(gateway().baseUrl(), QStringLiteral("wrong-key"));
    EXPECT_EQ(keyless.get(QStringLiteral("/rest/v1/productos")).status, 401);
}

TEST_F(RestTest, AnonReachesNoTable)
{
    // No token is passed, so the caller is anonymous; 42501 therefore becomes 401 and not 403.
    for (const char *table : {"productos", "tenants", "tenant_usuarios", "fx_textos", "ventas"}) {
        SCOPED_TRACE(table);
        const Reply r =
            http().get(QStringLiteral("/rest/v1/%1?select=*").arg(QLatin1String(table)));
        EXPECT_EQ(r.status, 401) << r.body.toStdString();
        EXPECT_EQ(r.json().value("code", ""), "42501");
    }
    const Reply rpc = http().post(QStringLiteral("/rest/v1/rpc/mis_negocios"), Json::object());
    EXPECT_TRUE(rpc.status == 401 || rpc.status == 404) << rpc.status;
}

// Rows of another business are invisible, not forbidden: reads come back empty, and PATCH and
// DELETE by id answer 204 as if nothing matched. Only the insert, which names the other tenant
// itself, gets 403. A 204 does not tell whether a row was touched, so the database is asked at the
// end.
TEST_F(RestTest, MemberOfOneBusinessTouchesNothingOfAnother)
{
    const QString b = QString::fromLatin1(Ids::secretB);
    const Reply read = http().get(u"/rest/v1/productos?select=id&id=eq."_qs + b, admin());
    EXPECT_TRUE(read.json().empty());
    const Reply patch =
        http().send("PATCH", u"/rest/v1/productos?id=eq."_qs + b, R"({"precio": 0})", admin());
    EXPECT_EQ(patch.status, 204);
    const Reply del = http().send("DELETE", u"/rest/v1/productos?id=eq."_qs + b, {}, admin());
    EXPECT_EQ(del.status, 204);
    const Reply insert = http().post(u"/rest/v1/productos"_qs,
                                     {{"tenant_id", Ids::tenantB}, {"nombre", "Intruso"}}, admin());
    EXPECT_EQ(insert.status, 403) << insert.body.toStdString();
    const Reply embed = http().get(
        u"/rest/v1/inventario?select=existencia,productos(nombre)&producto_id=eq."_qs + b, admin());
    EXPECT_TRUE(embed.json().empty());
    // Price and row count in one text: "1 1" means the price is unchanged and the row exists. A
    // changed price would read "0 1", and a deleted row would yield no result row.
    EXPECT_EQ(db().scalar("SELECT precio || ' ' || count(*) OVER () FROM productos WHERE id = '" +
                          std::string(Ids::secretB) + "'"),
              "1 1");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM productos WHERE nombre = 'Intruso'"), "0");
}

TEST_F(RestTest, CashierCannotDoManagerOnlyThings)
{
    const std::string priceQuery =
        "SELECT precio FROM productos WHERE id = '" + std::string(Ids::breadA) + "'";
    const std::string priceBefore =
        db().scalar(priceQuery); // other cases of the suite may have changed it
    const Reply product = http().post(
        u"/rest/v1/productos"_qs, {{"tenant_id", Ids::tenantA}, {"nombre", "De caja"}}, cashier());
    EXPECT_EQ(product.status, 403) << product.body.toStdString();
    // Asking for a single object makes the miss visible: no row touched gives 406, where a plain
    // PATCH would answer 204.
    const Reply price = http().send(
        "PATCH", u"/rest/v1/productos?id=eq."_qs + QString::fromLatin1(Ids::breadA),
        R"({"precio": 1})", cashier(), {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(price.status, 406); // no row the cashier may change
    const Json adjust = {{"p_producto_id", Ids::breadA},
                         {"p_sucursal_id", Ids::branchA},
                         {"p_cantidad", 5},
                         {"p_tipo", "ajuste"},
                         {"p_nota", nullptr},
                         {"p_costo_unitario", nullptr}};
    // Unlike the PATCH, the function reports the missing right as an error: 42501, which is 403
    // for a signed-in caller.
    const Reply stock = http().post(u"/rest/v1/rpc/ajustar_inventario"_qs, adjust, cashier());
    EXPECT_EQ(stock.status, 403) << stock.body.toStdString();
    EXPECT_EQ(stock.json().value("code", ""), "42501");
    EXPECT_EQ(db().scalar(priceQuery), priceBefore);
}

TEST_F(RestTest, OversizedBodyIs413)
{
    // These bytes are not JSON, and a malformed body gets 400 elsewhere in these tests. The 413
    // therefore shows that the size is judged before the body is parsed.
    const QByteArray big(11 * 1024 * 1024, 'x');
    const Reply r = http().send("POST", QStringLiteral("/rest/v1/productos"), big, admin());
    EXPECT_EQ(r.status, 413);
}

} // namespace
