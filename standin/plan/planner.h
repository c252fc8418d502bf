#pragma once

#include "pg/pgconnection.h"
#include "plan/restquery.h"
#include "plan/schemacache.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace StandIn {

using Json = nlohmann::ordered_json;

// Collects bound values; add() yields the placeholder ($n) to put in the SQL text.
class SqlParams
{
public:
    QString add(const std::optional<QString> &value);
    QString addBytes(const std::string &value);
    const PgParams &values() const { return m_values; }

private:
    PgParams m_values;
};

QString quoteIdent(const QString &name);

// One table of a read: the root or an embedded relation, with what applies to it.
struct Scope
{
    const Table *table = nullptr;
    QString source; // FROM item; empty = public."<table>"
    QString alias;  // t0, t1, ...
    QString key;    // output key / filter prefix (alias or relation name)
    struct Item
    {
        bool embed = false;
        QString key;
        FieldRef field;
        QString cast;
        size_t embedIndex = 0;
    };
    std::vector<Item> items;
    std::vector<Scope> embeds;
    bool toMany = false;
    std::vector<std::pair<QString, QString>> join; // (column here, column of the parent)
    bool inner = false;
    int embedNull = 0; // 1: `rel=is.null` (parents without), 2: `rel=not.is.null` (parents with)
    std::vector<Filter> filters;
    std::vector<LogicNode> logic;
    std::vector<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

// A call of a schema function: `call` is `public."f"(…)`, `from` the FROM item that carries the
// named arguments (empty when there are none).
struct FunctionCall
{
    QString call;
    QString from;
};

// Turns parsed select/filters into SQL over catalog-checked, quoted identifiers.
class Planner
{
public:
    explicit Planner(const Schema &schema) : m_schema(schema) {}

    Scope plan(const Table &root, const std::vector<SelectNode> &select,
               const QString &source = {});
    // The scope an embed path (`inventario`, `a.b`) names; throws PGRST108 when not selected.
    Scope &scopeFor(Scope &root, const QStringList &path);
    // Adds a filter to a scope, turning `rel=is.null` on an embed into an (anti-)join.
    void addFilter(Scope &scope, const Filter &filter);

    QString selectList(const Scope &s, SqlParams &p) const;
    QString fromItem(const Scope &s) const;
    QString where(const Scope &s, SqlParams &p) const;       // conditions joined by AND, or ""
    QString orderBy(const Scope &s, SqlParams &p) const;     // " ORDER BY ..." or ""
    QString limitOffset(const Scope &s, SqlParams &p) const; // " LIMIT $n OFFSET $m" or ""
    // SELECT list FROM ... WHERE ... ORDER ... LIMIT ... of one scope.
    QString rowsQuery(const Scope &s, SqlParams &p) const;

    // The standard answer of a read or a write: rows as one JSON array, their count and the first
    // row, over the rows of `inner`; `prefix` (a WITH clause) comes first.
    static QString aggregate(const QString &inner, const QString &prefix = {});
    QString countQuery(const Scope &root, SqlParams &p) const;

    // Writes on the root table. The rows come as one JSON parameter; only the root's own conditions
    // apply.
    QString insertStatement(const Scope &root, const QStringList &keys, const QString &rowsParam,
                            const QStringList &conflict, bool ignoreDuplicates) const;
    QString updateStatement(const Scope &root, const QStringList &columns, const QString &rowParam,
                            SqlParams &p) const;
    QString deleteStatement(const Scope &root, SqlParams &p) const;
    // The aggregate of the rows a write returns, shaped by the root's select.
    QString returning(const Scope &root, const QString &write, SqlParams &p) const;

    // Calls of a schema function. `keys` are the named arguments present in `args`; `wholeBody`
    // passes the body as the single unnamed json argument.
    static FunctionCall functionCall(const Function &fn, const Json &args, const QStringList &keys,
                                     bool wholeBody, SqlParams &p);
    static QString callVoid(const FunctionCall &f);
    static QString callScalar(const FunctionCall &f);
    static QString callRow(const FunctionCall &f);
    static QString callScalarSet(const FunctionCall &f); // aggregate of a set of values
    static QString callRowSource(const FunctionCall &f); // a FROM item of the returned rows

    QString columnExpr(const Scope &s, const FieldRef &f, SqlParams &p) const;
    QString filterSql(const Scope &s, const Filter &f, SqlParams &p) const;

private:
    void planItems(Scope &scope, const std::vector<SelectNode> &select);
    QString logicSql(const Scope &s, const LogicNode &n, SqlParams &p) const;
    QString embedExpr(const Scope &child, const Scope &parent, SqlParams &p) const;
    // Rows of a scope under `cond` (a WHERE text, may be empty), ordered and paged; a paged scope
    // with embeds picks its page before the embeds are computed.
    QString pagedSelect(const Scope &s, const QString &cond, SqlParams &p) const;
    QString joinCondition(const Scope &child, const Scope &parent) const;
    const Schema &m_schema;
    int m_aliases = 0;
};

[[noreturn]] void throwUnknownColumn(const Table &t, const QString &column);

} // namespace StandIn
