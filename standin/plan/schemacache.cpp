/*
 * Builds and caches an in-memory picture of schema `public` from the PostgreSQL catalogs.
 * SchemaCache::get hands out the cached picture, or goes through reload, which fingerprints the
 * catalog and calls load only if the fingerprint differs from the stored one. The picture is
 * filled once by load and then shared as const, so a caller can go on reading an older one while a
 * newer takes its place. The mutex guards just the cached pointer and its signature; the catalog
 * queries run outside it.
 */
#include "plan/schemacache.h"

#include <nlohmann/json.hpp>

namespace StandIn {

// Scans the columns in turn and compares names exactly, case included. The result points into this
// table's vector, so it lives no longer than the Schema that holds the table; null means there is
// no such column.
const Column *Table::column(const QString &n) const
{
    for (const auto &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

// Compares as sets by sorting copies of both lists: a key on (a, b) is found for (b, a), but not
// for (a) alone or for (a, b, c).
bool Table::isUnique(const QStringList &cols) const
{
    for (const auto &u : uniques) {
        QStringList a = u, b = cols;
        a.sort();
        b.sort();
        if (a == b)
            return true;
    }
    return false;
}

// The pointer is into the map, so the caller must keep its shared_ptr to the Schema for as long as
// it uses the table.
const Table *Schema::table(const QString &name) const
{
    const auto it = tables.find(name);
    return it == tables.end() ? nullptr : &it->second;
}

std::shared_ptr<const Schema> SchemaCache::get(PgConnection &c)
{
    {
        // The lock ends with this block because reload takes the same mutex, which is not
        // recursive. Two threads that both find no picture may therefore both load one; the later
        // store wins and either picture is usable.
        std::lock_guard lock(m_mutex);
        if (m_schema)
            return m_schema;
    }
    return reload(c);
}

// What changes whenever a table, view, column, constraint or function of schema `public` is made,
// changed or dropped: each catalog row's identity and the transaction that last wrote it.
static std::string catalogSignature(PgConnection &c)
{
    // The ORDER BY inside string_agg makes the hash independent of the order in which rows are
    // scanned. The leading letter keeps equal oids of different catalogs apart. Indexes have rows
    // in pg_class too, so making or dropping one also changes the result.
    PgResult r = c.exec(R"(
SELECT md5(coalesce(string_agg(x, ',' ORDER BY x), '')) FROM (
  SELECT 'c' || oid || '.' || xmin FROM pg_class WHERE relnamespace = 'public'::regnamespace
  UNION ALL
  SELECT 'a' || attrelid || '.' || attnum || '.' || a.xmin FROM pg_attribute a
    JOIN pg_class cl ON cl.oid = a.attrelid WHERE cl.relnamespace = 'public'::regnamespace
  UNION ALL
  SELECT 'k' || oid || '.' || xmin FROM pg_constraint WHERE connamespace = 'public'::regnamespace
  UNION ALL
  SELECT 'p' || oid || '.' || xmin FROM pg_proc WHERE pronamespace = 'public'::regnamespace
) s(x))");
    return r.rows() == 1 ? r.text(0, 0) : std::string();
}

std::shared_ptr<const Schema> SchemaCache::reload(PgConnection &c)
{
    // A name that is not found costs one look at the catalog, and a whole load only when the
    // catalog changed since the last one: a flood of unknown names loads nothing, and a table or
    // function made a moment ago is found at once.
    const std::string signature = catalogSignature(c);
    {
        std::lock_guard lock(m_mutex);
        if (m_schema && signature == m_signature)
            return m_schema;
    }
    // The signature was read before this load. If the catalog changes in between, the older
    // signature is stored with the newer picture, and the next reload sees a difference and loads
    // again. Read afterwards, it could hide a change that the picture lacks.
    std::shared_ptr<const Schema> fresh = load(c);
    std::lock_guard lock(m_mutex);
    m_schema = fresh;
    m_signature = signature;
    return m_schema;
}

// Anything but an array gives an empty list, including the discarded value that a parse without
// exceptions yields for bad text. Elements that are not strings are dropped.
static QStringList toList(const nlohmann::json &j)
{
    QStringList out;
    if (j.is_array())
        for (const auto &v : j)
            if (v.is_string())
                out << QString::fromStdString(v.get<std::string>());
    return out;
}

// Tables come first, because the constraint and index passes look up their table in the map and
// skip rows whose table is not there.
std::shared_ptr<Schema> SchemaCache::load(PgConnection &c)
{
    auto s = std::make_shared<Schema>();
    // Positive attnum leaves out system columns, and dropped columns keep a catalog row that must
    // be filtered out. Besides ordinary tables this takes views, materialized views, partitioned
    // and foreign tables.
    PgResult cols = c.exec(R"(
SELECT cl.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.atthasdef
FROM pg_class cl
JOIN pg_namespace n ON n.oid = cl.relnamespace
JOIN pg_attribute a ON a.attrelid = cl.oid AND a.attnum > 0 AND NOT a.attisdropped
WHERE n.nspname = 'public' AND cl.relkind IN ('r','v','m','p','f')
ORDER BY cl.relname, a.attnum)");
    for (int i = 0; i < cols.rows(); ++i) {
        // The first row of a table creates its entry and later rows append to it, so the columns
        // keep their attnum order.
        Table &t = s->tables[cols.qtext(i, 0)];
        t.name = cols.qtext(i, 0);
        t.columns.push_back({cols.qtext(i, 1), cols.qtext(i, 2), cols.text(i, 3) == "t"});
    }
    // WITH ORDINALITY keeps the key's own column order, so in a foreign key the n-th entry of
    // columns pairs with the n-th of refColumns. The joins to the referenced table are outer ones
    // because primary and unique constraints have none; foreign keys that lead out of `public` are
    // left out.
    PgResult cons = c.exec(R"(
SELECT con.contype, con.conname, cl.relname, fl.relname,
  (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(attnum, ord)
     JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.attnum)::text,
  (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(attnum, ord)
     JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.attnum)::text
FROM pg_constraint con
JOIN pg_class cl ON cl.oid = con.conrelid
JOIN pg_namespace n ON n.oid = cl.relnamespace
LEFT JOIN pg_class fl ON fl.oid = con.confrelid
LEFT JOIN pg_namespace fn ON fn.oid = fl.relnamespace
WHERE n.nspname = 'public' AND con.contype IN ('p','u','f')
  AND (con.contype <> 'f' OR fn.nspname = 'public')
ORDER BY con.conname)");
    for (int i = 0; i < cons.rows(); ++i) {
        const std::string type = cons.text(i, 0);
        const QString table = cons.qtext(i, 2);
        const QStringList columns = toList(nlohmann::json::parse(cons.text(i, 4), nullptr, false));
        auto it = s->tables.find(table);
        if (it == s->tables.end())
            continue;
        // A primary key is entered in uniques as well, so isUnique answers for it without a
        // special case.
        if (type == "p" || type == "u") {
            it->second.uniques.push_back(columns);
            if (type == "p")
                it->second.primaryKey = columns;
        } else {
            s->foreignKeys.push_back(
                {cons.qtext(i, 1), table, columns, cons.qtext(i, 3),
                 toList(nlohmann::json::parse(cons.text(i, 5), nullptr, false))});
        }
    }
    // Unique indexes (not only constraints) also make a to-one relationship and an upsert target.
    PgResult idx = c.exec(R"(
SELECT cl.relname,
  (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(i.indkey::int2[]) WITH ORDINALITY k(attnum, ord)
     JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum)::text
FROM pg_index i JOIN pg_class cl ON cl.oid = i.indrelid JOIN pg_namespace n ON n.oid = cl.relnamespace
WHERE n.nspname = 'public' AND i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL)");
    for (int i = 0; i < idx.rows(); ++i) {
        auto it = s->tables.find(idx.qtext(i, 0));
        if (it == s->tables.end())
            continue;
        const QStringList columns = toList(nlohmann::json::parse(idx.text(i, 1), nullptr, false));
        // The indexes behind the constraints above turn up again here, so only a new set of
        // columns is added.
        if (!it->second.isUnique(columns))
            it->second.uniques.push_back(columns);
    }
    // PostgreSQL leaves proallargtypes and proargmodes null when a function has input arguments
    // only, and proargnames null when none is named; the coalesce calls fill in the input types,
    // mode 'i' and empty names. Procedures, aggregates and window functions are excluded by
    // prokind.
    PgResult fns = c.exec(R"(
SELECT p.proname, p.pronargs, p.pronargdefaults, p.proretset, p.provolatile,
  p.prorettype = 'void'::regtype,
  (rt.typtype = 'c' OR p.prorettype = 'record'::regtype),
  (SELECT coalesce(json_agg(json_build_object('name', coalesce(a.name, ''), 'type', format_type(a.type, NULL),
            'mode', a.mode) ORDER BY a.ord), '[]')
     FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]),
                 coalesce(p.proargmodes, array_fill('i'::"char", ARRAY[p.pronargs::int])),
                 coalesce(p.proargnames, array_fill(''::text, ARRAY[coalesce(array_length(p.proallargtypes, 1), p.pronargs::int)])))
          WITH ORDINALITY a(type, mode, name, ord))::text,
  (SELECT coalesce(json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod)) ORDER BY a.attnum), '[]')
     FROM pg_attribute a WHERE a.attrelid = rt.typrelid AND a.attnum > 0 AND NOT a.attisdropped)::text
FROM pg_proc p
JOIN pg_namespace n ON n.oid = p.pronamespace
JOIN pg_type rt ON rt.oid = p.prorettype
WHERE n.nspname = 'public' AND p.prokind = 'f')");
    for (int i = 0; i < fns.rows(); ++i) {
        Function f;
        f.name = fns.qtext(i, 0);
        const int nargs = std::atoi(fns.text(i, 1).c_str());
        const int ndefaults = std::atoi(fns.text(i, 2).c_str());
        f.returnsSet = fns.text(i, 3) == "t";
        f.volatility = fns.text(i, 4).empty() ? 'v' : fns.text(i, 4)[0];
        f.returnsVoid = fns.text(i, 5) == "t";
        f.returnsRow = fns.text(i, 6) == "t";
        const auto args = nlohmann::json::parse(fns.text(i, 7), nullptr, false);
        int inIndex = 0;
        if (args.is_array()) {
            for (const auto &a : args) {
                const std::string mode = a.value("mode", "i");
                const QString name = QString::fromStdString(a.value("name", ""));
                const QString type = QString::fromStdString(a.value("type", ""));
                if (mode == "i" || mode == "b" || mode == "v") {
                    // Defaults belong to the last input arguments. With nargs 3 and ndefaults 1
                    // the bound is 2, so inputs 0 and 1 are required and input 2 is optional. Only
                    // inputs advance inIndex; an OUT argument between them must not shift the
                    // count.
                    f.args.push_back({name, type, inIndex >= nargs - ndefaults});
                    ++inIndex;
                }
                // An INOUT argument (mode 'b') lands in both lists.
                if (mode == "o" || mode == "b" || mode == "t")
                    f.outColumns.push_back({name, type, false});
            }
        }
        // Declared OUT or TABLE columns take precedence; otherwise a composite result takes the
        // columns of its row type. A plain record has no such relation and keeps an empty list.
        if (f.outColumns.empty() && f.returnsRow) {
            const auto rel = nlohmann::json::parse(fns.text(i, 8), nullptr, false);
            if (rel.is_array())
                for (const auto &a : rel)
                    f.outColumns.push_back({QString::fromStdString(a.value("name", "")),
                                            QString::fromStdString(a.value("type", "")), false});
        }
        // Overloads share a name, so a multimap keeps them all.
        s->functions.emplace(f.name, std::move(f));
    }
    return s;
}

} // namespace StandIn
