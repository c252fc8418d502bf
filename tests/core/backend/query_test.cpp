/*
 * Checks how a query object turns into an HTTP request, without sending any. The first tests look
 * at the encoding of single values and at the query string that each builder call produces; the
 * later ones call toRequest() and compare method, address, headers and body for reads, inserts,
 * upserts, updates, deletes and remote functions. Input that could change the meaning of a query,
 * such as a malformed column name or an update without a filter, must be refused with an
 * exception.
 */
#include "core/backend/query.h"
#include "core/errors/failures.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Backend;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Serves only as the base of the addresses that are compared; nothing connects to it.
const QUrl kRest(u"http://127.0.0.1:5/rest/v1"_s);

struct EncodeCase
{
    const char *name;
    const char *text;
    const char *encoded;
};

// Every reserved or unsafe character of a query value is percent-encoded; "+" above all, since the
// server reads a raw "+" as a space (a phone number "+52…" would otherwise change).
TEST(QueryEncoding, PercentEncodesEveryUnsafeCharacter)
{
    const EncodeCase cases[] = {
        {"plain", "abc-XYZ_09.~", "abc-XYZ_09.~"},
        {"plus", "+52 55 1234", "%2B52%2055%201234"},
        {"ampersand and equals", "a&b=c", "a%26b%3Dc"},
        {"hash and percent", "#10%", "%2310%25"},
        {"quote and backslash", R"(say "hi"\)", "say%20%22hi%22%5C"},
        {"grammar chars stay readable", "a,b(c):d*!", "a,b(c):d*!"},
        {"non-ASCII as UTF-8", "Pañal ácido", "Pa%C3%B1al%20%C3%A1cido"},
        {"slash question", "a/b?c", "a%2Fb%3Fc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::encodeQueryComponent(QString::fromUtf8(c.text)), QByteArray(c.encoded));
    }
}

struct QueryCase
{
    const char *name;
    // A function and not a finished query, so each one is built inside the loop, under the trace
    // that names its case.
    std::function<Query()> build;
    const char *query;
};

// The query strings the Parts rely on, with values that try to break out of their place.
TEST(QueryBuilding, BuildsTheQueryStringOfEachFilterWithValuesInTheirPlace)
{
    const QueryCase cases[] = {
        {"select compacted, eq",
         [] {
             // Blanks in the column list are dropped, except within a quoted alias as in the next
             // case.
             return Query(u"ventas"_s)
                 .select(u"id, total , sucursales( nombre )"_s)
                 .eq(u"tenant_id"_s, u"t1"_s);
         },
         "select=id,total,sucursales(nombre)&tenant_id=eq.t1"},
        {"quoted alias keeps its space", [] { return Query(u"t"_s).select(u"\"a b\", c"_s); },
         "select=%22a%20b%22,c"},
        {"eq value is not quoted, just encoded",
         [] { return Query(u"clientes"_s).eq(u"telefono"_s, u"+52 (55), \"x\""_s); },
         "telefono=eq.%2B52%20(55),%20%22x%22"},
        {"numbers keep their JSON form",
         [] {
             // Each value keeps its own type: 19.9 stays a decimal, 5 gets no fraction and false
             // is written as a word.
             return Query(u"p"_s).gt(u"precio"_s, 19.9).lte(u"stock"_s, 5).neq(u"activo"_s, false);
         },
         "precio=gt.19.9&stock=lte.5&activo=neq.false"},
        {"gte lt",
         [] {
             // The "+" of the time zone offset has to become %2B, while the colons may stay as
             // they are.
             return Query(u"v"_s).gte(u"creado"_s, u"2026-01-01T00:00:00+00:00"_s).lt(u"n"_s, 3);
         },
         "creado=gte.2026-01-01T00:00:00%2B00:00&n=lt.3"},
        {"in quotes every item and escapes quote and backslash",
         [] {
             // Two layers apply in order. The item d"e is first quoted with a backslash before its
             // inner quote, and the result is then percent-encoded to %22d%5C%22e%22. The commas
             // between items stay raw, which is how they differ from the one inside "b,c".
             return Query(u"p"_s).in(u"id"_s,
                                     QStringList{u"a"_s, u"b,c"_s, u"d\"e"_s, u"f\\g"_s, u"h)"_s});
         },
         "id=in.(%22a%22,%22b,c%22,%22d%5C%22e%22,%22f%5C%5Cg%22,%22h)%22)"},
        {"in with numbers",
         [] {
             // Numbers in a list are quoted like text.
             return Query(u"p"_s).in(u"id"_s, std::vector<FilterValue>{1, 2});
         },
         "id=in.(%221%22,%222%22)"},
        {"is null, not null", [] { return Query(u"p"_s).isNull(u"borrado"_s).notNull(u"sku"_s); },
         "borrado=is.null&sku=not.is.null"},
        {"ilike keeps the wildcard",
         [] { return Query(u"clientes"_s).ilike(u"nombre"_s, u"*ana*"_s); }, "nombre=ilike.*ana*"},
        {"or conditions are quoted by the client",
         [] {
             // Commas and brackets separate the conditions of an "or", so a value containing them
             // must be quoted here, unlike the value of a plain filter. The null test takes no
             // quotes, since it is a keyword and not a value.
             return Query(u"clientes"_s)
                 .anyOf({Condition::ilike(u"nombre"_s, u"*a,b)*"_s),
                         Condition::ilike(u"telefono"_s, u"*+52*"_s),
                         Condition::isNull(u"email"_s)});
         },
         "or=(nombre.ilike.%22*a,b)*%22,telefono.ilike.%22*%2B52*%22,email.is.null)"},
        {"or scoped to an embed",
         [] { return Query(u"c"_s).anyOf({Condition::eq(u"activa"_s, true)}, u"membresias"_s); },
         "membresias.or=(activa.eq.%22true%22)"},
        {"embedded column filter",
         [] {
             // One dot is allowed in a column name, to reach a column of an embedded table.
             return Query(u"productos"_s)
                 .select(u"id, inventario(existencia)"_s)
                 .eq(u"inventario.sucursal_id"_s, u"s1"_s);
         },
         "select=id,inventario(existencia)&inventario.sucursal_id=eq.s1"},
        {"inner embed",
         [] {
             return Query(u"inventario"_s)
                 .select(u"existencia, productos!inner(nombre)"_s)
                 .eq(u"productos.activo"_s, true);
         },
         "select=existencia,productos!inner(nombre)&productos.activo=eq.true"},
        {"orders accumulate with nulls last",
         [] { return Query(u"v"_s).order(u"creado"_s, Order::Descending).order(u"id"_s); },
         "order=creado.desc.nullslast,id.asc.nullslast"},
        {"range is inclusive", [] { return Query(u"v"_s).range(10, 19); }, "offset=10&limit=10"},
        {"limit replaces an earlier limit", [] { return Query(u"v"_s).limit(5).limit(7); },
         "limit=7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The range case shows that both ends count: 10 to 19 is ten rows, so the limit is 19 - 10
        // + 1 = 10.
        EXPECT_EQ(c.build().encodedQuery(), QByteArray(c.query));
    }
}

TEST(QueryBuilding, RefusesColumnNamesThatAreNotIdentifiers)
{
    // Covers empty names, blanks, query syntax, two dots, a leading digit and a JSON arrow with no
    // key after it. Column names go into the query string as names and not as values, so they are
    // checked instead of quoted.
    for (const char *bad : {"", "a b", "a=eq.1&b", "id)", "a.b.c", "1a", "a->", "x;drop"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Query(u"t"_s).eq(QString::fromUtf8(bad), 1), std::invalid_argument);
    }
    // A complete JSON path is a valid column.
    EXPECT_NO_THROW(Query(u"t"_s).eq(u"datos->>color"_s, u"rojo"_s));
    // The table name becomes part of the address and is checked as soon as the query is
    // constructed.
    EXPECT_THROW(Query(u"t&x=1"_s), std::invalid_argument);
}

TEST(QueryRequest, ReadUsesGetWithProfileAndObjectAcceptForSingle)
{
    const HttpRequest list = Query(u"ventas"_s).select(u"id"_s).toRequest(kRest);
    EXPECT_EQ(list.method, "GET");
    EXPECT_EQ(list.url.toEncoded(), "http://127.0.0.1:5/rest/v1/ventas?select=id");
    EXPECT_EQ(list.header("Accept"), "application/json");
    EXPECT_EQ(list.header("Accept-Profile"), "public");

    // Asking for a single row changes the Accept header, so that the answer is an object and not
    // an array of one.
    const HttpRequest one = Query(u"ventas"_s).eq(u"id"_s, 1).single().toRequest(kRest);
    EXPECT_EQ(one.header("Accept"), "application/vnd.pgrst.object+json");
}

TEST(QueryRequest, BulkInsertNamesTheUnionOfColumnsAndAsksForRowsWhenSelected)
{
    // Neither row has all the columns: the first lacks "c" and the second lacks "a". The columns
    // parameter names all three, and the body is sent with the gaps left in.
    Core::Json rows = Core::Json::parse(R"([{"a":1,"b":2},{"b":3,"c":4}])");
    const HttpRequest r = Query(u"t"_s).insert(rows).select(u"id"_s).toRequest(kRest);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url.query(QUrl::FullyEncoded).toUtf8(),
              "select=id&columns=%22a%22,%22b%22,%22c%22");
    EXPECT_EQ(r.header("Prefer"), "return=representation");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Content-Profile"), "public");
    EXPECT_EQ(r.body, R"([{"a":1,"b":2},{"b":3,"c":4}])");

    // One object without a select needs no column list and asks for no rows back, which leaves the
    // address without a query.
    const HttpRequest single = Query(u"t"_s).insert(Core::Json{{"a", 1}}).toRequest(kRest);
    EXPECT_EQ(single.header("Prefer"), "return=minimal");
    EXPECT_FALSE(single.url.hasQuery());
}

TEST(QueryRequest, UpsertCarriesConflictTargetAndResolution)
{
    // The true flag asks for conflicting rows to be skipped. The blank in the conflict target is
    // removed, but its comma stays raw because it separates two columns.
    const HttpRequest r =
        Query(u"t"_s)
            .upsert(Core::Json::array({{{"a", 1}}}), {u"tenant_id, codigo"_s, true})
            .toRequest(kRest);
    EXPECT_EQ(r.url.query(QUrl::FullyEncoded).toUtf8(),
              "columns=%22a%22&on_conflict=tenant_id,codigo");
    EXPECT_EQ(r.header("Prefer"), "return=minimal,resolution=ignore-duplicates");
}

TEST(QueryRequest, UpdateAndDeleteWithoutFilterAreRefused)
{
    // A filter may follow update() or remove() in the chain, as it does below, so its absence can
    // be judged only when the request is built. Without this check the statement would address
    // every row of the table.
    EXPECT_THROW(Query(u"t"_s).update(Core::Json{{"a", 1}}).toRequest(kRest), std::logic_error);
    EXPECT_THROW(Query(u"t"_s).remove().toRequest(kRest), std::logic_error);
    const HttpRequest r =
        Query(u"t"_s).update(Core::Json{{"a", 1}}).eq(u"id"_s, 4).toRequest(kRest);
    EXPECT_EQ(r.method, "PATCH");
    EXPECT_EQ(r.url.query(QUrl::FullyEncoded).toUtf8(), "id=eq.4");
    const HttpRequest d = Query(u"t"_s).remove().eq(u"id"_s, 4).toRequest(kRest);
    EXPECT_EQ(d.method, "DELETE");
    EXPECT_TRUE(d.body.isEmpty());
}

TEST(QueryRequest, RpcPostsTheParametersKeepingKeyOrderAndNumberForm)
{
    // The keys are out of alphabetical order and 5.0 stands next to 5, so sorting the keys or
    // rewriting the numbers would show in the body.
    const Core::Json params = Core::Json::parse(R"({"p_b":5.0,"p_a":5,"p_c":"x"})");
    const HttpRequest r = Query::rpc(u"registrar_venta"_s, params).toRequest(kRest);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url.toEncoded(), "http://127.0.0.1:5/rest/v1/rpc/registrar_venta");
    EXPECT_EQ(r.body, R"({"p_b":5.0,"p_a":5,"p_c":"x"})");
    EXPECT_FALSE(r.hasHeader("Prefer"));
    // A function called without parameters still sends an empty object as its body.
    EXPECT_EQ(Query::rpc(u"f"_s).toRequest(kRest).body, "{}");
}

} // namespace
