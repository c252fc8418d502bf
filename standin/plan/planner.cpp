/*
 * Turns a parsed request into PostgreSQL text plus numbered parameters. plan() builds a tree of
 * Scopes, one per table with its own alias; scopeFor() and addFilter() then attach conditions to
 * it, and the query and statement methods render it, recursing into embeds for both output and
 * existence tests. Filter values, JSON path keys and page limits go into SqlParams and appear in
 * the text as placeholders, so a text must run with the same SqlParams it was rendered with. Names
 * are quoted, while operators and output casts come from fixed lists.
 */
#include "plan/planner.h"

#include "gateway/gatewayerror.h"

namespace StandIn {

// The size after the push is the placeholder number, so the first value is $1. A missing value is
// bound as SQL NULL. Rendering an expression twice binds its values twice, under new numbers.
QString SqlParams::add(const std::optional<QString> &value)
{
    m_values.push_back(value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
    return QStringLiteral("$%1").arg(m_values.size());
}

// Takes bytes that are already encoded, such as dumped JSON, without a detour through QString.
QString SqlParams::addBytes(const std::string &value)
{
    m_values.push_back(value);
    return QStringLiteral("$%1").arg(m_values.size());
}

// Doubling inner quotes keeps the whole name one identifier: a"b becomes "a""b".
QString quoteIdent(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void throwUnknownColumn(const Table &t, const QString &column)
{
    throw GatewayError(QStringLiteral("42703"), 400,
                       QStringLiteral("column %1.%2 does not exist").arg(t.name, column));
}

// Output casts allowed in `select` (`total:importe::text`); the SQL text comes from this list.
static QString castType(const QString &requested)
{
    static const QStringList allowed = {
        u"text"_qs,    u"int"_qs,    u"int2"_qs,     u"int4"_qs,        u"int8"_qs,
        u"integer"_qs, u"bigint"_qs, u"smallint"_qs, u"numeric"_qs,     u"float4"_qs,
        u"float8"_qs,  u"real"_qs,   u"boolean"_qs,  u"bool"_qs,        u"date"_qs,
        u"json"_qs,    u"jsonb"_qs,  u"uuid"_qs,     u"timestamptz"_qs, u"timestamp"_qs,
        u"time"_qs,    u"varchar"_qs};
    // Matching ignores case and returns the list's own spelling, so INT4 yields int4 and the
    // requested text never enters the SQL.
    const QString lower = requested.toLower();
    for (const QString &a : allowed)
        if (a == lower)
            return a;
    throw GatewayError(QStringLiteral("PGRST100"), 400,
                       QStringLiteral("\"failed to parse select parameter (::%1)\"").arg(requested),
                       QStringLiteral("unknown cast"));
}

namespace {
struct Relationship
{
    bool toMany = false;
    // Pairs of (embedded table's column, parent's column); joinCondition() relies on this order.
    std::vector<std::pair<QString, QString>> join;
    QString constraint;
    QString cardinality;
};
} // namespace

// Collects the foreign keys between the two tables in either direction, narrowed by the hint. The
// caller needs exactly one result: none and several both become errors there. A key from a table
// to itself passes both tests below and gives two entries. An unknown target gives an empty list.
static std::vector<Relationship> relationships(const Schema &schema, const Table &parent,
                                               const QString &target, const QString &hint)
{
    std::vector<Relationship> out;
    const Table *targetTable = schema.table(target);
    if (!targetTable)
        return out;
    // A hint may be the constraint's name or, for a single-column key, the column on either side;
    // an empty hint accepts every key.
    auto hintMatches = [&](const ForeignKey &fk) {
        return hint.isEmpty() || hint == fk.name ||
               (fk.columns.size() == 1 && hint == fk.columns[0]) ||
               (fk.refColumns.size() == 1 && hint == fk.refColumns[0]);
    };
    for (const ForeignKey &fk : schema.foreignKeys) {
        if (fk.table == parent.name && fk.refTable == target && hintMatches(fk)) {
            Relationship r;
            r.constraint = fk.name;
            // The parent holds the key, so it points to at most one target row and toMany stays
            // false; uniqueness changes only the label.
            r.cardinality = parent.isUnique(fk.columns) ? u"one-to-one"_qs : u"many-to-one"_qs;
            for (int i = 0; i < fk.columns.size(); ++i)
                r.join.emplace_back(fk.refColumns[i], fk.columns[i]);
            out.push_back(r);
        }
        if (fk.refTable == parent.name && fk.table == target && hintMatches(fk)) {
            Relationship r;
            r.constraint = fk.name;
            // Here the target holds the key, so many of its rows may point to one parent unless
            // the key columns are unique in the target.
            r.toMany = !targetTable->isUnique(fk.columns);
            r.cardinality = r.toMany ? u"one-to-many"_qs : u"one-to-one"_qs;
            for (int i = 0; i < fk.columns.size(); ++i)
                r.join.emplace_back(fk.columns[i], fk.refColumns[i]);
            out.push_back(r);
        }
    }
    return out;
}

// `source`, when not empty, replaces the table in FROM while `root` still supplies the columns.
// The scope keeps a pointer to `root`, which must outlive it. The alias counter belongs to the
// planner and is shared with the embeds, so nested subqueries can name an outer table without a
// clash.
Scope Planner::plan(const Table &root, const std::vector<SelectNode> &select, const QString &source)
{
    Scope s;
    s.table = &root;
    s.source = source;
    s.alias = QStringLiteral("t%1").arg(m_aliases++);
    planItems(s, select);
    return s;
}

void Planner::planItems(Scope &scope, const std::vector<SelectNode> &select)
{
    for (const SelectNode &n : select) {
        if (n.kind == SelectNode::Kind::Star) {
            // The star is expanded from the schema, one item per column, so each gets its own
            // output key and no embed is pulled in.
            for (const Column &c : scope.table->columns)
                scope.items.push_back({false, c.name, FieldRef{c.name, {}}, {}, 0});
            continue;
        }
        if (n.kind == SelectNode::Kind::Column) {
            // Checked while planning, so an unknown name fails before any SQL is built.
            if (!scope.table->column(n.field.name))
                throwUnknownColumn(*scope.table, n.field.name);
            scope.items.push_back(
                {false, n.key(), n.field, n.cast.isEmpty() ? QString() : castType(n.cast), 0});
            continue;
        }
        const auto candidates = relationships(m_schema, *scope.table, n.relation, n.hint);
        if (candidates.empty()) {
            GatewayError e(
                QStringLiteral("PGRST200"), 400,
                QStringLiteral(
                    "Could not find a relationship between '%1' and '%2' in the schema cache")
                    .arg(scope.table->name, n.relation),
                QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in "
                               "the schema 'public', but no matches were found.")
                    .arg(scope.table->name, n.relation));
            throw e;
        }
        // Guessing could return the wrong rows, so the choice goes back to the client. Each
        // suggestion has the form 'orders!orders_customer_fkey'; the part after the mark is a
        // constraint name, which relationships() accepts as a hint.
        if (candidates.size() > 1) {
            GatewayError e(QStringLiteral("PGRST201"), 300,
                           QStringLiteral("Could not embed because more than one relationship was "
                                          "found for '%1' and '%2'")
                               .arg(scope.table->name, n.relation));
            Json details = Json::array();
            QStringList options;
            for (const auto &c : candidates) {
                details.push_back(
                    {{"cardinality", c.cardinality.toStdString()},
                     {"embedding",
                      (scope.table->name + QStringLiteral(" with ") + n.relation).toStdString()},
                     {"relationship", c.constraint.toStdString()}});
                options << QStringLiteral("'%1!%2'").arg(n.relation, c.constraint);
            }
            e.extra["details"] = details;
            e.hint = QStringLiteral("Try changing '%1' to one of the following: %2. Find the "
                                    "desired relationship in the 'details' key.")
                         .arg(n.relation, options.join(QStringLiteral(", ")));
            throw e;
        }
        Scope child;
        child.table = m_schema.table(n.relation);
        child.alias = QStringLiteral("t%1").arg(m_aliases++);
        child.key = n.key();
        child.toMany = candidates.front().toMany;
        child.join = candidates.front().join;
        child.inner = n.inner;
        // The child is planned completely before it is moved into the parent, so its own embeds
        // travel with it.
        planItems(child, n.children);
        // The index is taken before the push and so equals the child's coming position. An index
        // stays valid when the vector grows, where a pointer would not.
        scope.items.push_back({true, child.key, {}, {}, scope.embeds.size()});
        scope.embeds.push_back(std::move(child));
    }
}

// Follows the embed keys down from the root; an empty path returns the root itself. The result
// refers into the `embeds` vectors, so it is usable only while no embed is added to the scopes on
// the way.
Scope &Planner::scopeFor(Scope &root, const QStringList &path)
{
    Scope *s = &root;
    for (const QString &name : path) {
        Scope *next = nullptr;
        for (Scope &e : s->embeds)
            if (e.key == name)
                next = &e;
        if (!next)
            throw GatewayError(
                QStringLiteral("PGRST108"), 400,
                QStringLiteral("'%1' is not an embedded resource in this request").arg(name),
                std::nullopt,
                QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                    .arg(name));
        s = next;
    }
    return *s;
}

// A real column wins over an embed with the same name. Otherwise a null test on an embed is stored
// as a mark on that embed, not as a filter, because where() renders it as an existence test: `is
// null` sets 1, its negation sets 2. A field with a JSON path skips this lookup and has its name
// checked in columnExpr().
void Planner::addFilter(Scope &scope, const Filter &f)
{
    if (f.field.path.empty() && !scope.table->column(f.field.name)) {
        for (Scope &e : scope.embeds) {
            if (e.key != f.field.name)
                continue;
            if (f.op != QStringLiteral("is") || f.value != QStringLiteral("null"))
                throw GatewayError(
                    QStringLiteral("PGRST120"), 400,
                    QStringLiteral("Bad operator on the '%1' embedded resource").arg(e.key),
                    QStringLiteral(
                        "Only is null or not is null filters are allowed on embedded resources"));
            e.embedNull = f.negate ? 2 : 1;
            return;
        }
        throwUnknownColumn(*scope.table, f.field.name);
    }
    scope.filters.push_back(f);
}

// Builds the path from the inside out, one pair of parentheses per step. For column data with
// steps a and 0, the last one as text, alias t1 gives ((t1."data"->$1::text)->>$2::int).
QString Planner::columnExpr(const Scope &s, const FieldRef &f, SqlParams &p) const
{
    if (!s.table->column(f.name))
        throwUnknownColumn(*s.table, f.name);
    QString e = s.alias + u'.' + quoteIdent(f.name);
    for (const auto &step : f.path) {
        bool isIndex = false;
        step.key.toInt(&isIndex);
        // The cast picks the operator variant: an integer addresses an array element, text an
        // object key. A bare placeholder would leave that choice to PostgreSQL's type inference.
        const QString key = p.add(step.key) + (isIndex ? u"::int"_qs : u"::text"_qs);
        e = u'(' + e + (step.asText ? u"->>"_qs : u"->"_qs) + key + u')';
    }
    return e;
}

static QString sqlOperator(const QString &op)
{
    static const std::pair<const char *, const char *> table[] = {
        {"eq", "="},
        {"neq", "<>"},
        {"gt", ">"},
        {"gte", ">="},
        {"lt", "<"},
        {"lte", "<="},
        {"like", "LIKE"},
        {"ilike", "ILIKE"},
        {"match", "~"},
        {"imatch", "~*"},
        {"isdistinct", "IS DISTINCT FROM"},
        {"cs", "@>"},
        {"cd", "<@"},
        {"ov", "&&"},
        {"sl", "<<"},
        {"sr", ">>"},
        {"nxr", "&<"},
        {"nxl", "&>"},
        {"adj", "-|-"}};
    for (const auto &[k, v] : table)
        if (op == QLatin1String(k))
            return QString::fromLatin1(v);
    return {};
}

// Renders one condition on this scope's alias. Negation wraps the finished test, and since NOT of
// NULL is still NULL, a row whose column is NULL usually passes neither `eq` nor its negation.
QString Planner::filterSql(const Scope &s, const Filter &f, SqlParams &p) const
{
    QString e = columnExpr(s, f.field, p);
    const bool textual = f.op == QStringLiteral("like") || f.op == QStringLiteral("ilike") ||
                         f.op == QStringLiteral("match") || f.op == QStringLiteral("imatch");
    // Pattern operators work on text, so the cast lets them apply to numbers, dates or uuids too.
    if (textual)
        e = u'(' + e + QStringLiteral(")::text");
    auto valueOf = [&](QString v) {
        // The star serves as the wildcard, so ab* becomes ab%; a percent sign already present
        // keeps its meaning.
        if (f.op == QStringLiteral("like") || f.op == QStringLiteral("ilike"))
            v.replace(u'*', u'%');
        return v;
    };
    QString sql;
    if (f.op == QStringLiteral("in")) {
        // PostgreSQL rejects IN (), so an empty list becomes a test no row passes; negated, it
        // lets every row through.
        if (f.list.isEmpty()) {
            sql = QStringLiteral("false");
        } else {
            QStringList ph;
            for (const QString &v : f.list)
                ph << p.add(v);
            sql = e + QStringLiteral(" IN (") + ph.join(QStringLiteral(", ")) + u')';
        }
    } else if (f.op == QStringLiteral("is")) {
        static const std::pair<const char *, const char *> is[] = {{"null", "IS NULL"},
                                                                   {"not_null", "IS NOT NULL"},
                                                                   {"true", "IS TRUE"},
                                                                   {"false", "IS FALSE"},
                                                                   {"unknown", "IS UNKNOWN"}};
        for (const auto &[k, v] : is)
            if (f.value == QLatin1String(k))
                sql = e + u' ' + QString::fromLatin1(v);
    } else if (f.op.endsWith(QStringLiteral("fts"))) {
        // The last branch takes every remaining operator name that ends in fts.
        const QString fn = f.op == QStringLiteral("fts")     ? u"to_tsquery"_qs
                           : f.op == QStringLiteral("plfts") ? u"plainto_tsquery"_qs
                           : f.op == QStringLiteral("phfts") ? u"phraseto_tsquery"_qs
                                                             : u"websearch_to_tsquery"_qs;
        if (f.config.isEmpty()) {
            sql = QStringLiteral("to_tsvector(") + e + QStringLiteral(") @@ ") + fn + u'(' +
                  p.add(f.value) + u')';
        } else {
            // Bound once and used twice, so document and query are parsed with the same text
            // search configuration.
            const QString cfg = p.add(f.config) + QStringLiteral("::regconfig");
            sql = QStringLiteral("to_tsvector(") + cfg + QStringLiteral(", ") + e +
                  QStringLiteral(") @@ ") + fn + u'(' + cfg + QStringLiteral(", ") +
                  p.add(f.value) + u')';
        }
    } else {
        const QString op = sqlOperator(f.op);
        // One comparison per list value: `gt` with `any` over 1 and 2 gives (t1."n" > $1 OR t1."n"
        // > $2). Another quantifier joins with AND. An empty list follows the logic of sets: any
        // of nothing is false, all of nothing is true.
        if (!f.quantifier.isEmpty()) {
            QStringList parts;
            for (const QString &v : f.list)
                parts << e + u' ' + op + u' ' + p.add(valueOf(v));
            if (parts.isEmpty())
                sql = f.quantifier == QStringLiteral("any") ? u"false"_qs : u"true"_qs;
            else
                sql = u'(' +
                      parts.join(f.quantifier == QStringLiteral("any") ? QStringLiteral(" OR ")
                                                                       : QStringLiteral(" AND ")) +
                      u')';
        } else {
            sql = e + u' ' + op + u' ' + p.add(valueOf(f.value));
        }
    }
    return f.negate ? QStringLiteral("NOT (") + sql + u')' : sql;
}

// Walks the tree depth first. Parentheses around each group keep AND and OR from mixing across
// levels and make NOT cover the whole group: a negated or-group of a and b becomes NOT (a OR b).
QString Planner::logicSql(const Scope &s, const LogicNode &n, SqlParams &p) const
{
    if (n.leaf)
        return filterSql(s, n.filter, p);
    QStringList parts;
    for (const LogicNode &c : n.children)
        parts << logicSql(s, c, p);
    const QString joined =
        u'(' + parts.join(n.isOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + u')';
    return n.negate ? QStringLiteral("NOT ") + joined : joined;
}

// Compares every column pair of the key, as in t2."customer_id" = t1."id". It names the parent's
// alias, so the text works only inside a subquery of the parent's query.
QString Planner::joinCondition(const Scope &child, const Scope &parent) const
{
    QStringList parts;
    for (const auto &[mine, theirs] : child.join)
        parts << child.alias + u'.' + quoteIdent(mine) + QStringLiteral(" = ") + parent.alias +
                     u'.' + quoteIdent(theirs);
    return parts.join(QStringLiteral(" AND "));
}

// `source` goes in as it is, so it must already be a complete FROM item, such as the parenthesised
// text of callRowSource().
QString Planner::fromItem(const Scope &s) const
{
    return (s.source.isEmpty() ? u"public."_qs + quoteIdent(s.table->name) : s.source) +
           QStringLiteral(" AS ") + s.alias;
}

// Joins filters, logic groups and existence tests with AND, without the WHERE keyword; an empty
// result means no condition, and callers test for that before adding WHERE or AND.
QString Planner::where(const Scope &s, SqlParams &p) const
{
    QStringList parts;
    for (const Filter &f : s.filters)
        parts << filterSql(s, f, p);
    for (const LogicNode &n : s.logic)
        parts << logicSql(s, n, p);
    for (const Scope &e : s.embeds) {
        // A plain embed doesn't restrict the parent's rows: its filters only thin out the embedded
        // data. They count here only for an inner embed or one with a null test.
        if (!(e.inner || e.embedNull))
            continue;
        QString cond = joinCondition(e, s);
        // The recursion carries nested conditions upwards, so an inner embed two levels down also
        // decides whether the outermost row stays. The child's limit and offset play no part in
        // the test.
        const QString w = where(e, p);
        if (!w.isEmpty())
            cond += QStringLiteral(" AND ") + w;
        const QString exists = QStringLiteral("EXISTS (SELECT 1 FROM ") + fromItem(e) +
                               QStringLiteral(" WHERE ") + cond + u')';
        // Mark 1 asks for parents without a matching child; mark 2 and inner embeds ask for at
        // least one.
        parts << (e.embedNull == 1 ? QStringLiteral("NOT ") + exists : exists);
    }
    return parts.join(QStringLiteral(" AND "));
}

QString Planner::orderBy(const Scope &s, SqlParams &p) const
{
    if (s.order.empty())
        return {};
    QStringList parts;
    for (const OrderTerm &t : s.order) {
        QString term =
            columnExpr(s, t.field, p) + (t.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // With neither mark PostgreSQL's default holds: nulls come last in ascending order and
        // first in descending order.
        if (t.nulls == 1)
            term += QStringLiteral(" NULLS FIRST");
        else if (t.nulls == 2)
            term += QStringLiteral(" NULLS LAST");
        parts << term;
    }
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Parameters are sent as text, so the numbers are cast to bigint, the type LIMIT and OFFSET work
// with.
QString Planner::limitOffset(const Scope &s, SqlParams &p) const
{
    QString out;
    if (s.limit)
        out += QStringLiteral(" LIMIT ") + p.add(QString::number(*s.limit)) +
               QStringLiteral("::bigint");
    if (s.offset)
        out += QStringLiteral(" OFFSET ") + p.add(QString::number(*s.offset)) +
               QStringLiteral("::bigint");
    return out;
}

// Yields one expression per item in request order. The AS name matters beyond the SQL: the JSON
// functions around the query use it as the object key.
QString Planner::selectList(const Scope &s, SqlParams &p) const
{
    QStringList parts;
    for (const Scope::Item &item : s.items) {
        QString expr;
        if (item.embed) {
            expr = embedExpr(s.embeds[item.embedIndex], s, p);
        } else {
            expr = columnExpr(s, item.field, p);
            if (!item.cast.isEmpty())
                expr = u'(' + expr + QStringLiteral(")::") + item.cast;
        }
        parts << expr + QStringLiteral(" AS ") + quoteIdent(item.key);
    }
    return parts.join(QStringLiteral(", "));
}

QString Planner::rowsQuery(const Scope &s, SqlParams &p) const
{
    return pagedSelect(s, where(s, p), p);
}

// `cond` comes ready-made because an embed must add its join condition to its own filters. The
// operands of + may be evaluated in any order, which is harmless since every placeholder carries
// its own number.
QString Planner::pagedSelect(const Scope &s, const QString &cond, SqlParams &p) const
{
    const QString w = cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond;
    // Without embeds, or without a limit or offset, one flat query does the job.
    if (s.embeds.empty() || !(s.limit || s.offset))
        return QStringLiteral("SELECT ") + selectList(s, p) + QStringLiteral(" FROM ") +
               fromItem(s) + w + orderBy(s, p) + limitOffset(s, p);
    // The page of base rows is chosen first (filters, existence tests, order, limit and offset on
    // the table alone); the derived table keeps the alias and every column, so the embeds are then
    // computed only for the rows of the page. The outer order puts the page back in its order.
    const QString page = QStringLiteral("SELECT ") + s.alias + QStringLiteral(".* FROM ") +
                         fromItem(s) + w + orderBy(s, p) + limitOffset(s, p);
    // Both levels use the same alias, so column and join texts are valid in each. The order is
    // rendered a second time, which binds its JSON path keys again.
    return QStringLiteral("SELECT ") + selectList(s, p) + QStringLiteral(" FROM (") + page +
           QStringLiteral(") AS ") + s.alias + orderBy(s, p);
}

// Produces a subquery that returns a single JSON value for the current parent row: an array for a
// to-many embed, empty when nothing matches, and an object or NULL for a to-one embed.
QString Planner::embedExpr(const Scope &child, const Scope &parent, SqlParams &p) const
{
    QString cond = joinCondition(child, parent);
    const QString w = where(child, p);
    if (!w.isEmpty())
        cond += QStringLiteral(" AND ") + w;
    // Derived from the child's unique alias, as in _jt2, so nested embeds don't hide each other's
    // rows.
    const QString j = QStringLiteral("_j") + child.alias;
    if (child.toMany)
        return QStringLiteral("(SELECT coalesce(json_agg(") + j +
               QStringLiteral("), '[]'::json) FROM (") + pagedSelect(child, cond, p) +
               QStringLiteral(") ") + j + u')';
    // The key allows at most one row here, so the child's order, limit and offset are not
    // rendered; LIMIT 1 ensures that the subquery stays a single value.
    const QString rows = QStringLiteral("SELECT ") + selectList(child, p) +
                         QStringLiteral(" FROM ") + fromItem(child) + QStringLiteral(" WHERE ") +
                         cond;
    return QStringLiteral("(SELECT row_to_json(") + j + QStringLiteral(") FROM (") + rows +
           QStringLiteral(" LIMIT 1) ") + j + u')';
}

// Wraps a row query into one result row of three texts: the JSON array, the number of rows in it
// and its first element. With no rows they are [], 0 and NULL. The count covers only what `inner`
// returns, so a limit inside it lowers the count. `prefix` stands before the SELECT and leaves
// room for a WITH clause.
QString Planner::aggregate(const QString &inner, const QString &prefix)
{
    return prefix +
           QStringLiteral("SELECT coalesce(json_agg(_r), '[]'::json)::text, count(*), "
                          "(json_agg(_r) -> 0)::text FROM (") +
           inner + QStringLiteral(") _r");
}

// Uses the same conditions as rowsQuery(), existence tests included, but no limit or offset, so it
// counts the rows of all pages together.
QString Planner::countQuery(const Scope &root, SqlParams &p) const
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + fromItem(root);
    const QString w = where(root, p);
    if (!w.isEmpty())
        sql += QStringLiteral(" WHERE ") + w;
    return sql;
}

// `rowsParam` is the placeholder of a JSON array, which PostgreSQL converts to rows of the table's
// type. Columns outside `keys` take their defaults, whereas a listed key missing from one object
// is inserted as NULL.
QString Planner::insertStatement(const Scope &root, const QStringList &keys,
                                 const QString &rowsParam, const QStringList &conflict,
                                 bool ignoreDuplicates) const
{
    const QString table = quoteIdent(root.table->name);
    QString sql =
        QStringLiteral("INSERT INTO public.") + table + QStringLiteral(" AS ") + root.alias;
    // An empty column list would be a syntax error; this form inserts a single row made of
    // defaults.
    if (keys.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList quoted;
        for (const QString &k : keys)
            quoted << quoteIdent(k);
        sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) +
               QStringLiteral(") SELECT ") + quoted.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM json_populate_recordset(NULL::public.") + table +
               QStringLiteral(", ") + rowsParam + QStringLiteral("::json)");
    }
    if (conflict.isEmpty())
        return sql;
    QStringList cq, sets;
    for (const QString &col : conflict)
        cq << quoteIdent(col);
    // The conflict columns already hold equal values, so they are not set again. With keys id and
    // name and conflict on id, only "name" = EXCLUDED."name" remains. If nothing remains, DO
    // NOTHING is used, since an empty SET is invalid.
    for (const QString &k : keys)
        if (!conflict.contains(k))
            sets << quoteIdent(k) + QStringLiteral(" = EXCLUDED.") + quoteIdent(k);
    sql += QStringLiteral(" ON CONFLICT (") + cq.join(QStringLiteral(", ")) + u')';
    sql += (ignoreDuplicates || sets.isEmpty())
               ? u" DO NOTHING"_qs
               : QStringLiteral(" DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    return sql;
}

// The root's own conditions (embeds are not part of a write).
static QString writeConditions(const Planner &planner, const Scope &root, SqlParams &p)
{
    // Works on a copy because returning() still needs the embeds of the original for its output.
    Scope conditions = root;
    conditions.embeds.clear();
    const QString w = planner.where(conditions, p);
    return w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w;
}

// The JSON object becomes the one-row table _b, so no join condition is needed. `columns` must not
// be empty, as SET needs an assignment. A listed column missing from the object is set to NULL.
QString Planner::updateStatement(const Scope &root, const QStringList &columns,
                                 const QString &rowParam, SqlParams &p) const
{
    QStringList sets;
    for (const QString &k : columns)
        sets << quoteIdent(k) + QStringLiteral(" = _b.") + quoteIdent(k);
    const QString table = quoteIdent(root.table->name);
    return QStringLiteral("UPDATE public.") + table + QStringLiteral(" AS ") + root.alias +
           QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM json_populate_record(NULL::public.") + table +
           QStringLiteral(", ") + rowParam + QStringLiteral("::json) AS _b") +
           writeConditions(*this, root, p);
}

// With no filter or logic on the root there is no WHERE clause, and the statement covers the whole
// table.
QString Planner::deleteStatement(const Scope &root, SqlParams &p) const
{
    return QStringLiteral("DELETE FROM public.") + quoteIdent(root.table->name) +
           QStringLiteral(" AS ") + root.alias + writeConditions(*this, root, p);
}

// Runs the write in a WITH clause and selects from its rows under the root's alias, so the select
// list renders as for a read. `write` must have been built with the same `p`. Statement and write
// share one snapshot, so embeds show the other tables as they were before it.
QString Planner::returning(const Scope &root, const QString &write, SqlParams &p) const
{
    const QString outer = QStringLiteral("SELECT ") + selectList(root, p) +
                          QStringLiteral(" FROM _w AS ") + root.alias;
    return aggregate(outer, QStringLiteral("WITH _w AS (") + write + QStringLiteral(" RETURNING ") +
                                root.alias + QStringLiteral(".*) "));
}

// For add(a int, b int) with both keys given, `from` is json_to_record($1::json) AS _a("a" int,
// "b" int) and `call` is public."add"("a" := _a."a", "b" := _a."b"). PostgreSQL thus converts each
// value to its declared type. With no keys `from` stays empty and the call has no arguments.
FunctionCall Planner::functionCall(const Function &fn, const Json &args, const QStringList &keys,
                                   bool wholeBody, SqlParams &p)
{
    FunctionCall f;
    QStringList callArgs;
    if (wholeBody) {
        // The whole JSON becomes the first argument, so the function must declare at least one.
        callArgs << p.addBytes(args.dump()) + QStringLiteral("::") + fn.args[0].type;
    } else if (!keys.isEmpty()) {
        QStringList defs;
        for (const FunctionArg &a : fn.args) {
            // Arguments not sent are left out of the call, which by named notation gives them
            // their declared defaults.
            if (!keys.contains(a.name))
                continue;
            defs << quoteIdent(a.name) + u' ' + a.type;
            callArgs << quoteIdent(a.name) + QStringLiteral(" := _a.") + quoteIdent(a.name);
        }
        f.from = QStringLiteral("json_to_record(") + p.addBytes(args.dump()) +
                 QStringLiteral("::json) AS _a(") + defs.join(QStringLiteral(", ")) + u')';
    }
    f.call = QStringLiteral("public.") + quoteIdent(fn.name) + u'(' +
             callArgs.join(QStringLiteral(", ")) + u')';
    return f;
}

static QString fromArguments(const FunctionCall &f)
{
    return f.from.isEmpty() ? QString() : QStringLiteral(" FROM ") + f.from;
}

// For calls placed in FROM: the argument row must stand before the function that reads it, and
// LATERAL lets the function refer to it.
static QString lateralArguments(const FunctionCall &f)
{
    return f.from.isEmpty() ? QString() : f.from + QStringLiteral(", LATERAL ");
}

// The argument source has exactly one row, so the function is called once; without arguments there
// is no FROM at all.
QString Planner::callVoid(const FunctionCall &f)
{
    return QStringLiteral("SELECT ") + f.call + fromArguments(f);
}

QString Planner::callScalar(const FunctionCall &f)
{
    return QStringLiteral("SELECT to_json(") + f.call + QStringLiteral(")::text") +
           fromArguments(f);
}

// With the function in FROM, _r stands for its row, so to_json gives an object keyed by column
// name.
QString Planner::callRow(const FunctionCall &f)
{
    return QStringLiteral("SELECT to_json(_r)::text FROM ") + lateralArguments(f) + f.call +
           QStringLiteral(" AS _r");
}

QString Planner::callScalarSet(const FunctionCall &f)
{
    // an array of values, not of objects
    return QStringLiteral("SELECT coalesce(json_agg(_s.v), '[]'::json)::text, count(*), "
                          "(json_agg(_s.v) -> 0)::text FROM "
                          "(SELECT _r.v FROM ") +
           lateralArguments(f) + f.call + QStringLiteral(" AS _r(v)) AS _s");
}

// Gives a function's rows in the form plan() takes as `source`, so filters, order and embeds apply
// to them as to a table. Selecting _r.* keeps the argument columns of _a out.
QString Planner::callRowSource(const FunctionCall &f)
{
    return QStringLiteral("(SELECT _r.* FROM ") + lateralArguments(f) + f.call +
           QStringLiteral(" AS _r)");
}

} // namespace StandIn
