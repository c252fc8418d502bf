/*
 * Answers REST requests on tables and schema functions by turning each one into SQL and its
 * outcome into an HTTP response. dispatch checks the profile, finds the table or function and
 * picks a handler; a GatewayError or PgError thrown on the way becomes an error response in
 * handle. Handlers parse the query string, plan a Scope, put filters and paging on it, then open a
 * Transaction, call applyCaller and run the statement. An exception before commit rolls that work
 * back, so row-count checks on writes come before it. SqlParams must travel with the SQL text
 * whose placeholders it numbered.
 */
#include "plan/restservice.h"
#include "gateway/jsontext.h"

#include "plan/planner.h"
#include "plan/restquery.h"

#include <map>

namespace StandIn {

namespace {

// What the Prefer header asks for. The defaults stand when it is absent: a write sends no rows
// back and a read counts no total.
struct Prefer
{
    QString returnMode = QStringLiteral("minimal");
    QString count;
    QString resolution;
    bool missingDefault = true;
};

// Splits the header at commas and each item at its first '='; items without one and unknown names
// are skipped, and a repeated name takes its last value. `return=representation, count=exact` sets
// returnMode to `representation` and count to `exact`.
Prefer parsePrefer(const HttpRequest &r)
{
    Prefer p;
    for (const QByteArray &raw : r.header("prefer").split(',')) {
        const QString item = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString k = item.left(eq).trimmed(), v = item.mid(eq + 1).trimmed();
        if (k == QStringLiteral("return"))
            p.returnMode = v;
        else if (k == QStringLiteral("count"))
            p.count = v;
        else if (k == QStringLiteral("resolution"))
            p.resolution = v;
        else if (k == QStringLiteral("missing"))
            p.missingDefault = v != QStringLiteral("null");
    }
    return p;
}

// Query parameters sorted into their roles.
struct Query
{
    QString select = QStringLiteral("*");
    std::optional<QString> columns;
    std::optional<QString> onConflict;
    // The QStringList in these pairs is the embed path, empty for the root: `a.id=eq.1` is stored
    // under [a] with the field id.
    std::vector<std::pair<QStringList, Filter>> filters;
    std::vector<std::pair<QStringList, LogicNode>> logic;
    std::vector<std::pair<QStringList, std::vector<OrderTerm>>> order;
    std::vector<std::pair<QStringList, qint64>> limit;
    std::vector<std::pair<QStringList, qint64>> offset;
    // Set by a plain or logic condition on the root itself; modify refuses to run without it.
    bool hasRootFilter = false;
};

// Text that isn't a whole number, the empty text included, gives 400; a negative number gives 416.
// So `abc` and `-1` fail differently, and 0 is accepted.
qint64 parseCount(const QString &v, const char *what)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw GatewayError(
            QStringLiteral("PGRST100"), 400,
            QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(QLatin1String(what), v),
            QStringLiteral("unexpected input"));
    if (n < 0)
        throw GatewayError(QStringLiteral("PGRST103"), 416,
                           QStringLiteral("Requested range not satisfiable"),
                           QStringLiteral("Limit and offset must be positive"));
    return n;
}

Query parseQuery(const HttpRequest &r, const std::function<bool(const QString &)> &isArgument = {})
{
    Query q;
    for (const auto &[key, value] : r.query) {
        if (key == QStringLiteral("select")) {
            q.select = value;
            continue;
        }
        if (key == QStringLiteral("columns")) {
            q.columns = value;
            continue;
        }
        if (key == QStringLiteral("on_conflict")) {
            q.onConflict = value;
            continue;
        }
        // Arguments are dropped before the key is split, so a function argument named `limit`
        // isn't taken for paging. The three names above are read as query parameters even when an
        // argument shares them.
        if (isArgument && isArgument(key))
            continue;
        // The last part tells the role and the parts before it the path: `a.b.order` orders embed
        // b inside a, and `a.not.or` is a negated or-group on a.
        QStringList parts = key.split(u'.');
        const QString last = parts.takeLast();
        if (last == QStringLiteral("order")) {
            q.order.emplace_back(parts, RestQuery::parseOrder(value));
        } else if (last == QStringLiteral("limit")) {
            q.limit.emplace_back(parts, parseCount(value, "limit"));
        } else if (last == QStringLiteral("offset")) {
            q.offset.emplace_back(parts, parseCount(value, "offset"));
        } else if (last == QStringLiteral("or") || last == QStringLiteral("and")) {
            bool negate = false;
            if (!parts.isEmpty() && parts.last() == QStringLiteral("not")) {
                negate = true;
                parts.removeLast();
            }
            q.logic.emplace_back(
                parts, RestQuery::parseLogic(value, last == QStringLiteral("or"), negate));
            q.hasRootFilter = q.hasRootFilter || parts.isEmpty();
        } else {
            q.filters.emplace_back(parts,
                                   RestQuery::parseFilter(RestQuery::parseField(last), value));
            q.hasRootFilter = q.hasRootFilter || parts.isEmpty();
        }
    }
    return q;
}

// Needs a root that is already planned, because scopeFor finds only selected embeds. Filters,
// logic and order terms add up over repeated parameters, while a repeated limit or offset
// overwrites the one before.
void applyQuery(Planner &planner, Scope &root, const Query &q)
{
    for (const auto &[path, f] : q.filters)
        planner.addFilter(planner.scopeFor(root, path), f);
    for (const auto &[path, n] : q.logic)
        planner.scopeFor(root, path).logic.push_back(n);
    for (const auto &[path, o] : q.order) {
        Scope &s = planner.scopeFor(root, path);
        s.order.insert(s.order.end(), o.begin(), o.end());
    }
    for (const auto &[path, n] : q.limit)
        planner.scopeFor(root, path).limit = n;
    for (const auto &[path, n] : q.offset)
        planner.scopeFor(root, path).offset = n;
}

bool wantsSingle(const HttpRequest &r)
{
    return r.header("accept").contains("application/vnd.pgrst.object+json");
}

GatewayError notSingular(long long n)
{
    return GatewayError(QStringLiteral("PGRST116"), 406,
                        QStringLiteral("Cannot coerce the result to a single JSON object"),
                        QStringLiteral("The result contains %1 rows").arg(n));
}

[[noreturn]] void invalidBody()
{
    throw GatewayError(QStringLiteral("PGRST102"), 400, QStringLiteral("Empty or invalid json"));
}

// Matches by prefix, so that a type with a modifier or array mark, as in numeric(10,2) or
// numeric[], counts too. Integer types are left out: they have no NaN or infinity.
bool isNumberType(const QString &type)
{
    return type.startsWith(u"numeric"_qs) || type.startsWith(u"double precision"_qs) ||
           type.startsWith(u"real"_qs);
}

// PostgreSQL reads the text "NaN" or "Infinity" given for a number column or parameter as a real
// non-finite number, which every `x >= 0` check lets through (NaN sorts above all numbers); such a
// text is refused before it reaches the database.
void refuseNonFiniteText(const QString &name, const QString &type, const Json &value)
{
    if (!isNumberType(type))
        return;
    const auto refused = [](const Json &v) {
        return v.is_string() && isNonFiniteNumberText(v.get_ref<const std::string &>());
    };
    bool bad = refused(value);
    if (value.is_array())
        for (const Json &item : value)
            bad = bad || refused(item);
    if (bad)
        throw GatewayError(QStringLiteral("22023"), 400,
                           QStringLiteral("El valor de \"%1\" no es un número válido.").arg(name));
}

void refuseNonFiniteTexts(const Table &table, const Json &row)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (const Column *column = table.column(key))
            refuseNonFiniteText(key, column->type, it.value());
    }
}

// Result of the standard aggregate query: rows as a JSON array, their count, the first row.
struct Rows
{
    QByteArray array;
    long long count = 0;
    QByteArray first;
};

// Runs a statement built by Planner::aggregate (or of the same three columns).
Rows runAggregate(PgConnection &c, const QString &sql, const SqlParams &p)
{
    PgResult res = c.exec(sql.toStdString(), p.values());
    Rows r;
    r.array = QByteArray::fromStdString(res.text(0, 0));
    r.count = std::atoll(res.text(0, 1).c_str());
    // The third column is NULL when there is no first row; it becomes the JSON null, so `first` is
    // valid JSON either way.
    r.first = res.isNull(0, 2) ? QByteArray("null") : QByteArray::fromStdString(res.text(0, 2));
    return r;
}

HttpResponse rowsResponse(int status, const Rows &rows, bool single, bool head = false)
{
    // Zero rows fail as well as two or more. A caller that must undo its work on this error has to
    // call before its commit, as callFunction does.
    if (single && rows.count != 1)
        throw notSingular(rows.count);
    HttpResponse resp =
        HttpResponse::json(status, head ? QByteArray() : (single ? rows.first : rows.array));
    return resp;
}

QString contentRange(qint64 offset, long long n, std::optional<long long> total)
{
    const QString t = total ? QString::number(*total) : u"*"_qs;
    if (n <= 0)
        return QStringLiteral("*/") + t;
    return QStringLiteral("%1-%2/%3").arg(offset).arg(offset + n - 1).arg(t);
}

void checkProfile(const HttpRequest &r)
{
    for (const char *h : {"accept-profile", "content-profile"}) {
        const QByteArray v = r.header(h);
        if (!v.isEmpty() && v != "public")
            throw GatewayError(QStringLiteral("PGRST106"), 406,
                               QStringLiteral("The schema must be one of the following: public"));
    }
}

} // namespace

GatewayError fromPgError(const PgError &e, bool anonymous)
{
    // A database function can choose its own HTTP answer by raising SQLSTATE PGRST with JSON in
    // the message and the detail. The message {"code":"X1","message":"No"} with the detail
    // {"status":402} gives status 402 and code X1. Parsing is told not to throw, so bad or missing
    // JSON comes back as a non-object and ends in the 500 below.
    if (e.sqlstate == QStringLiteral("PGRST")) {
        const Json m = Json::parse(e.message.toStdString(), nullptr, false);
        const Json d = Json::parse(e.details.value_or(QString()).toStdString(), nullptr, false);
        if (m.is_object() && d.is_object() && d.contains("status") &&
            d["status"].is_number_integer()) {
            GatewayError g(jsonString(m, "code"), d["status"].get<int>(), jsonString(m, "message"));
            if (m.contains("details") && m["details"].is_string())
                g.details = jsonString(m, "details");
            if (m.contains("hint") && m["hint"].is_string())
                g.hint = jsonString(m, "hint");
            if (d.contains("headers") && d["headers"].is_object())
                for (auto it = d["headers"].begin(); it != d["headers"].end(); ++it)
                    if (it.value().is_string())
                        g.headers.emplace_back(
                            QByteArray::fromStdString(it.key()),
                            QByteArray::fromStdString(it.value().get<std::string>()));
            return g;
        }
        return GatewayError(
            QStringLiteral("PGRST121"), 500,
            QStringLiteral("Could not parse JSON in the \"RAISE SQLSTATE 'PGRST'\" error"));
    }
    GatewayError g(e.sqlstate, httpStatusForSqlState(e.sqlstate, anonymous), e.message, e.details,
                   e.hint);
    // PostgreSQL also uses 21000 for other errors, such as a subquery in an expression that
    // returns several rows, so the message text decides. The result is the same 400 that modify
    // gives for a write without a filter.
    if (e.sqlstate == QStringLiteral("21000") &&
        e.message.contains(QStringLiteral("requires a WHERE clause")))
        g.status = 400;
    return g;
}

HttpResponse RestService::handle(const HttpRequest &request, const Caller &caller, PgConnection &c)
{
    try {
        return dispatch(request, caller, c);
    } catch (const GatewayError &e) {
        return render(e, Service::Rest);
    } catch (const PgError &e) {
        // By now the handler's Transaction has been destroyed and has tried its ROLLBACK. This
        // covers a connection still in a failed transaction, where PostgreSQL refuses further
        // statements until a rollback.
        if (c.inFailedState())
            c.exec("ROLLBACK");
        return render(fromPgError(e, caller.role == QStringLiteral("anon")), Service::Rest);
    }
}

HttpResponse RestService::dispatch(const HttpRequest &r, const Caller &caller, PgConnection &c)
{
    checkProfile(r);
    QString rest = r.path.mid(QStringLiteral("/rest/v1/").size());
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.startsWith(QStringLiteral("rpc/")))
        return callFunction(r, caller, c, rest.mid(4));
    std::shared_ptr<const Schema> schema = m_ctx.schema.get(c);
    const Table *table = schema->table(rest);
    // A miss may only mean that the cache is older than the table, so it is reloaded once before
    // the 404. The lookup is repeated because `table` must come from the schema now in use.
    if (!table) {
        schema = m_ctx.schema.reload(c);
        table = schema->table(rest);
    }
    if (!table || rest.isEmpty())
        throw GatewayError(
            QStringLiteral("PGRST205"), 404,
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(rest));
    const Verb v{r, caller, c, *schema, *table};
    if (r.method == "GET" || r.method == "HEAD")
        return read(v);
    if (r.method == "POST")
        return insert(v);
    if (r.method == "PATCH" || r.method == "DELETE")
        return modify(v);
    throw GatewayError(
        QStringLiteral("PGRST117"), 405,
        QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(r.method)));
}

// The function of `name` that the arguments select (named ones, or the whole body as one json
// argument).
static const Function &resolveFunction(const std::vector<const Function *> &candidates,
                                       const QString &name, const Json &args,
                                       const QStringList &keys, bool post)
{
    std::vector<const Function *> matches;
    for (const Function *f : candidates) {
        // A function whose one argument is unnamed json or jsonb takes any POST body, whatever its
        // keys or shape.
        if (f->args.size() == 1 && f->args[0].name.isEmpty() &&
            (f->args[0].type == QStringLiteral("json") ||
             f->args[0].type == QStringLiteral("jsonb")) &&
            post) {
            matches.push_back(f);
            continue;
        }
        if (!args.is_object())
            continue;
        // Each key sent must be an argument and each argument without a default must be sent. For
        // f(a, b default 1) the keys [a] and [a, b] match, while [b] and [a, c] don't.
        bool ok = true;
        for (const QString &k : keys) {
            bool found = false;
            for (const FunctionArg &a : f->args)
                found = found || a.name == k;
            ok = ok && found;
        }
        for (const FunctionArg &a : f->args)
            ok = ok && (a.hasDefault || keys.contains(a.name));
        if (ok)
            matches.push_back(f);
    }
    if (matches.size() > 1) {
        // a function with named arguments wins over the whole-body form
        std::vector<const Function *> named;
        for (const Function *f : matches)
            if (!(f->args.size() == 1 && f->args[0].name.isEmpty()))
                named.push_back(f);
        // With two or more named forms the list stays as it is, and the call ends in the 300
        // below.
        if (named.size() == 1)
            matches = named;
    }
    if (matches.empty()) {
        QStringList sorted = keys;
        sorted.sort();
        throw GatewayError(
            QStringLiteral("PGRST202"), 404,
            QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                .arg(name, sorted.join(QStringLiteral(", "))),
            QStringLiteral(
                "Searched for the function public.%1 with parameters %2 or with a single unnamed "
                "json/jsonb parameter, but no matches were found in the schema cache.")
                .arg(name, sorted.join(QStringLiteral(", "))));
    }
    if (matches.size() > 1)
        throw GatewayError(
            QStringLiteral("PGRST203"), 300,
            QStringLiteral("Could not choose the best candidate function between: public.%1")
                .arg(name),
            std::nullopt,
            QStringLiteral("Try renaming the parameters or the function itself in the database so "
                           "function overloading can be resolved"));
    return *matches.front();
}

HttpResponse RestService::callFunction(const HttpRequest &r, const Caller &caller, PgConnection &c,
                                       const QString &name)
{
    const bool head = r.method == "HEAD";
    if (r.method != "GET" && r.method != "POST" && !head)
        throw GatewayError(QStringLiteral("PGRST101"), 405,
                           QStringLiteral("Only GET and POST verbs are allowed for RPC"));
    const bool post = r.method == "POST";
    Json args = Json::object();
    QStringList keys;
    if (post) {
        // An empty body calls the function with no arguments. An array leaves `args` a non-object,
        // and then only a whole-body function can match.
        if (!r.body.trimmed().isEmpty()) {
            args = parseClientJson(r.body.toStdString());
            if (args.is_discarded())
                invalidBody();
        }
        if (args.is_object())
            for (auto it = args.begin(); it != args.end(); ++it)
                keys << QString::fromStdString(it.key());
    }
    std::shared_ptr<const Schema> schema = m_ctx.schema.get(c);
    auto range = schema->functions.equal_range(name);
    if (range.first == range.second) {
        schema = m_ctx.schema.reload(c);
        range = schema->functions.equal_range(name);
    }
    std::vector<const Function *> candidates;
    for (auto it = range.first; it != range.second; ++it)
        candidates.push_back(&it->second);
    // In a GET or HEAD the arguments share the query string with filters, so only keys that name
    // an argument of some candidate are taken, with the first value of a repeated key. The values
    // are strings.
    if (!post) {
        for (const auto &[k, v] : r.query)
            for (const Function *f : candidates)
                for (const FunctionArg &a : f->args)
                    if (a.name == k && !keys.contains(k)) {
                        keys << k;
                        args[k.toStdString()] = v.toStdString();
                    }
    }
    const Function &fn = resolveFunction(candidates, name, args, keys, post);
    if (args.is_object())
        for (const FunctionArg &a : fn.args)
            if (args.contains(a.name.toStdString()))
                refuseNonFiniteText(a.name, a.type, args[a.name.toStdString()]);
    const bool wholeBody = fn.args.size() == 1 && fn.args[0].name.isEmpty();
    const bool single = wantsSingle(r);

    // The attempt is counted in a transaction of its own that commits before the call, so the
    // count stays even when the function fails and rolls back.
    if (name.startsWith(QStringLiteral("portal_")))
        countPublicAttempt(r, c, name, args);

    // One SqlParams serves the call and, for a set of rows, the filters and paging too: if the
    // call used $1, the next value becomes $2.
    SqlParams p;
    const FunctionCall call = Planner::functionCall(fn, args, keys, wholeBody, p);
    // GET and HEAD run read-only, so PostgreSQL refuses a function that writes to an ordinary
    // table.
    Transaction tx(c, !post);
    m_ctx.applyCaller(c, caller, &r);
    HttpResponse resp;
    if (fn.returnsVoid) {
        c.exec(Planner::callVoid(call).toStdString(), p.values());
        resp = HttpResponse::empty(204);
    } else if (!fn.returnsSet && !fn.returnsRow) {
        PgResult res = c.exec(Planner::callScalar(call).toStdString(), p.values());
        resp = HttpResponse::json(
            200, res.isNull(0, 0) ? QByteArray("null") : QByteArray::fromStdString(res.text(0, 0)));
    } else if (!fn.returnsSet) {
        PgResult res = c.exec(Planner::callRow(call).toStdString(), p.values());
        resp = HttpResponse::json(200, res.rows() ? QByteArray::fromStdString(res.text(0, 0))
                                                  : QByteArray("null"));
    } else if (!fn.returnsRow) {
        resp = rowsResponse(200, runAggregate(c, Planner::callScalarSet(call), p), single, head);
    } else {
        // a set of rows reads like a table: select, filters, order and paging apply
        Table pseudo;
        // The function's output columns stand in for a table's, so select and filters are resolved
        // against them, while the rows come from the call.
        pseudo.name = fn.name;
        pseudo.columns = fn.outColumns;
        Planner planner(*schema);
        // In a POST the arguments come from the body, so a query key with an argument's name is a
        // filter on the result.
        auto isArg = [&](const QString &k) {
            for (const FunctionArg &a : fn.args)
                if (a.name == k)
                    return !post;
            return false;
        };
        const Query q = parseQuery(r, isArg);
        Scope root =
            planner.plan(pseudo, RestQuery::parseSelect(q.select), Planner::callRowSource(call));
        applyQuery(planner, root, q);
        const QString inner = planner.rowsQuery(root, p);
        resp = rowsResponse(200, runAggregate(c, Planner::aggregate(inner), p), single, head);
    }
    // Comes after the response is built, so a PGRST116 for a wrong row count also undoes what the
    // function changed.
    tx.commit();
    return resp;
}

// Stops the call when its statement raises: the exception leaves callFunction before the function
// runs. Arguments that aren't an object are passed as {}.
void RestService::countPublicAttempt(const HttpRequest &r, PgConnection &c, const QString &name,
                                     const Json &args)
{
    Transaction tx(c);
    c.exec("SELECT privado.portal_intento($1, $2::jsonb, $3)",
           {name.toStdString(), args.is_object() ? args.dump() : std::string("{}"),
            r.remoteAddress.toStdString()});
    tx.commit();
}

HttpResponse RestService::read(const Verb &v)
{
    const HttpRequest &r = v.request;
    const Query q = parseQuery(r);
    Planner planner(v.schema);
    Scope root = planner.plan(v.table, RestQuery::parseSelect(q.select));
    applyQuery(planner, root, q);
    qint64 offset = root.offset.value_or(0);
    const QByteArray range = r.header("range");
    // `0-9`, with or without a unit such as `items=`, means offset 0 and limit 10, as both ends
    // are included. `10-` sets only the offset, and a range without a readable start is ignored.
    // The header's offset replaces the one from the query, whereas the smaller limit wins:
    // `limit=5` with `0-9` returns at most 5 rows.
    if (!range.isEmpty()) {
        const QList<QByteArray> ends = range.mid(range.indexOf('=') + 1).split('-');
        bool okA = false, okB = false;
        const qint64 a = ends.value(0).trimmed().toLongLong(&okA);
        const qint64 b = ends.value(1).trimmed().toLongLong(&okB);
        if (okA) {
            offset = a;
            root.offset = a;
            if (okB) {
                if (b < a)
                    throw GatewayError(QStringLiteral("PGRST103"), 416,
                                       QStringLiteral("Requested range not satisfiable"));
                root.limit = std::min<qint64>(root.limit.value_or(b - a + 1), b - a + 1);
            }
        }
    }
    const Prefer prefer = parsePrefer(r);
    Transaction tx(v.c, true);
    m_ctx.applyCaller(v.c, v.caller, &r);
    SqlParams p;
    // The query text is built while p is passed by reference, so runAggregate sees the values
    // added then. With a copy, the unspecified order of argument evaluation could leave them out.
    const Rows rows = runAggregate(v.c, Planner::aggregate(planner.rowsQuery(root, p)), p);
    std::optional<long long> total;
    if (prefer.count == QStringLiteral("exact") || prefer.count == QStringLiteral("planned") ||
        prefer.count == QStringLiteral("estimated")) {
        // The count is a statement of its own, numbered from $1. PostgreSQL refuses a statement
        // whose bound values don't match its placeholders in number, so p can't be reused.
        SqlParams cp;
        total = std::atoll(
            v.c.exec(planner.countQuery(root, cp).toStdString(), cp.values()).text(0, 0).c_str());
    }
    tx.commit();
    int status = 200;
    // Only a counted read can tell that the offset lies past the end: offset 50 of 45 rows gives
    // 416, but an empty page with 200 when no total was asked for. A total of 0 isn't an error at
    // any offset. The transaction is already committed, which loses nothing for a read.
    if (total && offset > 0 && offset >= *total && *total > 0)
        throw GatewayError(
            QStringLiteral("PGRST103"), 416, QStringLiteral("Requested range not satisfiable"),
            QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                .arg(offset)
                .arg(*total));
    // 10 rows of 45 give 206; a page holding all of them stays 200.
    if (total && rows.count < *total)
        status = 206;
    HttpResponse resp = rowsResponse(status, rows, wantsSingle(r), r.method == "HEAD");
    resp.setHeader("Content-Range", contentRange(offset, rows.count, total).toUtf8());
    return resp;
}

static GatewayError unknownColumn(const QString &column, const Table &table)
{
    return GatewayError(QStringLiteral("PGRST204"), 400,
                        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                            .arg(column, table.name));
}

HttpResponse RestService::insert(const Verb &v)
{
    const HttpRequest &r = v.request;
    const Table &table = v.table;
    const Query q = parseQuery(r);
    Planner planner(v.schema);
    Scope root = planner.plan(table, RestQuery::parseSelect(q.select));
    applyQuery(planner, root, q);
    const Prefer prefer = parsePrefer(r);
    const bool single = wantsSingle(r);
    const bool representation = prefer.returnMode == QStringLiteral("representation");
    Transaction tx(v.c, false);
    m_ctx.applyCaller(v.c, v.caller, &r);

    const Json body = parseClientJson(r.body.toStdString());
    if (body.is_discarded() || !(body.is_object() || body.is_array()))
        invalidBody();
    // An empty array leaves no groups: nothing is inserted and the answer is 201, or 406 when a
    // single object was asked for.
    std::vector<Json> rows;
    if (body.is_object())
        rows.push_back(body);
    else
        for (const auto &row : body) {
            if (!row.is_object())
                invalidBody();
            rows.push_back(row);
        }
    std::optional<QStringList> allowed;
    if (q.columns) {
        allowed = RestQuery::parseColumnsParam(*q.columns);
        for (const QString &col : *allowed)
            if (!table.column(col))
                throw unknownColumn(col, table);
    }
    // Rows are grouped by their key set so that every key a row lacks takes the column default.
    std::vector<std::pair<QStringList, Json>> groups;
    for (const Json &row : rows) {
        QStringList keys;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const QString k = QString::fromStdString(it.key());
            // Keys left out of `columns` are skipped before the column check, so an unknown name
            // among them isn't an error.
            if (allowed && !allowed->contains(k))
                continue;
            if (!table.column(k))
                throw unknownColumn(k, table);
            keys << k;
        }
        refuseNonFiniteTexts(table, row);
        QStringList sortedKeys = keys;
        sortedKeys.sort();
        // Keys are compared sorted, as Json keeps the order they were sent in: {a,b} and {b,a}
        // share a group. The rows {a:1}, {a:1,b:2}, {a:3} make two groups, [a] with two rows and
        // [a,b] with one, so returned rows follow the groups and not the body.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) {
            QStringList s = g.first;
            s.sort();
            return s == sortedKeys;
        });
        if (it == groups.end()) {
            groups.emplace_back(keys, Json::array());
            // emplace_back may move the vector's storage, so the iterator is taken anew.
            it = groups.end() - 1;
        }
        it->second.push_back(row);
    }
    QStringList conflict;
    // Without one of these two resolutions `conflict` stays empty and on_conflict is not looked
    // at. With one, the primary key is the default target.
    const bool upsert = prefer.resolution == QStringLiteral("merge-duplicates") ||
                        prefer.resolution == QStringLiteral("ignore-duplicates");
    if (upsert) {
        conflict = q.onConflict ? RestQuery::parseColumnsParam(*q.onConflict) : table.primaryKey;
        for (const QString &col : conflict)
            if (!table.column(col))
                throwUnknownColumn(table, col);
    }
    QStringList arrays;
    long long total = 0;
    QByteArray first;
    for (const auto &[keys, groupRows] : groups) {
        SqlParams p;
        const QString rowsParam = keys.isEmpty() ? QString() : p.addBytes(groupRows.dump());
        const QString sql =
            planner.insertStatement(root, keys, rowsParam, conflict,
                                    prefer.resolution == QStringLiteral("ignore-duplicates"));
        // without keys every column takes its default: one statement per row
        const int repeats = keys.isEmpty() ? int(groupRows.size()) : 1;
        for (int i = 0; i < repeats; ++i) {
            if (representation || single) {
                // returning may add values of its own, so each pass starts from a copy that holds
                // only what the insert itself needs.
                SqlParams p2 = p;
                const Rows part = runAggregate(v.c, planner.returning(root, sql, p2), p2);
                // Strips the brackets so that the parts can be joined into one array: `[x,y]` and
                // `[z]` become `x,y` and `z`, then `[x,y,z]`. Empty parts are left out, as they
                // would add a stray comma.
                if (part.count > 0) {
                    arrays << QString::fromUtf8(part.array.mid(1, part.array.size() - 2));
                    if (total == 0)
                        first = part.first;
                }
                total += part.count;
            } else {
                total += v.c.exec(sql.toStdString(), p.values()).affected();
            }
        }
    }
    // Before the commit, so the inserted rows are rolled back when they aren't exactly one.
    if (single && total != 1)
        throw notSingular(total);
    tx.commit();
    const QByteArray array = u'[' + arrays.join(QStringLiteral(",")).toUtf8() + u']';
    HttpResponse resp =
        representation ? HttpResponse::json(201, single ? first : array) : HttpResponse::empty(201);
    resp.setHeader("Content-Range", QStringLiteral("*/*").toUtf8());
    if (!prefer.resolution.isEmpty())
        resp.setHeader("Preference-Applied", ("resolution=" + prefer.resolution).toUtf8());
    return resp;
}

HttpResponse RestService::modify(const Verb &v)
{
    const HttpRequest &r = v.request;
    const bool patch = r.method == "PATCH";
    const Query q = parseQuery(r);
    // Refused before any statement is sent. Conditions on an embed path don't count here, nor do
    // limit and order.
    if (!q.hasRootFilter)
        throw GatewayError(
            QStringLiteral("21000"), 400,
            patch ? u"UPDATE requires a WHERE clause"_qs : u"DELETE requires a WHERE clause"_qs,
            std::nullopt, QStringLiteral("Add a filter so that not every row is changed."));
    Planner planner(v.schema);
    Scope root = planner.plan(v.table, RestQuery::parseSelect(q.select));
    applyQuery(planner, root, q);
    // A condition on an embedded resource would restrict a read; a write cannot apply it, so rather
    // than change rows it doesn't select, the write is refused.
    for (const Scope &e : root.embeds)
        if (e.inner || e.embedNull)
            throw GatewayError(
                QStringLiteral("PGRST120"), 400,
                QStringLiteral("Filters on the '%1' embedded resource cannot apply to a write")
                    .arg(e.key),
                std::nullopt, QStringLiteral("Filter the rows to change by their own columns."));
    const Prefer prefer = parsePrefer(r);
    const bool single = wantsSingle(r);
    const bool representation = prefer.returnMode == QStringLiteral("representation");
    Transaction tx(v.c, false);
    m_ctx.applyCaller(v.c, v.caller, &r);
    SqlParams p;
    QString sql;
    if (patch) {
        const Json body = parseClientJson(r.body.toStdString());
        if (body.is_discarded() || !body.is_object())
            invalidBody();
        QStringList columns;
        for (auto it = body.begin(); it != body.end(); ++it) {
            const QString k = QString::fromStdString(it.key());
            if (!v.table.column(k))
                throw unknownColumn(k, v.table);
            columns << k;
        }
        refuseNonFiniteTexts(v.table, body);
        // An UPDATE needs at least one column to set, so `{}` changes nothing and gets a plain
        // 204, whatever Prefer or Accept ask for.
        if (columns.isEmpty()) {
            tx.commit();
            return HttpResponse::empty(204);
        }
        // The body is bound first, while the arguments are evaluated, so it gets $1 and the filter
        // values follow.
        sql = planner.updateStatement(root, columns, p.addBytes(body.dump()), p);
    } else {
        sql = planner.deleteStatement(root, p);
    }
    long long n = 0;
    Rows result;
    if (representation || single) {
        // sql already holds placeholders numbered by p, so returning must go on with the same p.
        result = runAggregate(v.c, planner.returning(root, sql, p), p);
        n = result.count;
    } else {
        n = v.c.exec(sql.toStdString(), p.values()).affected();
    }
    // Ahead of the commit, so a PATCH or DELETE that hits several rows is undone when the client
    // asked for a single object.
    if (single && n != 1)
        throw notSingular(n);
    tx.commit();
    HttpResponse resp = representation
                            ? HttpResponse::json(200, single ? result.first : result.array)
                            : HttpResponse::empty(204);
    resp.setHeader("Content-Range", contentRange(0, n, std::nullopt).toUtf8());
    return resp;
}

} // namespace StandIn
