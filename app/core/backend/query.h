#pragma once

#include "core/backend/http.h"
#include "core/json/row.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Backend {

// A value put into a filter, turned into its text form: texts as they are, numbers in their JSON
// form (19.9 stays "19.9"), booleans "true"/"false". The builder quotes and percent-encodes it;
// callers never paste values into query text.
class FilterValue
{
public:
    FilterValue(const QString &text) : m_text(text) {}
    FilterValue(const char *utf8) : m_text(QString::fromUtf8(utf8)) {}
    FilterValue(int v) : m_text(QString::number(v)) {}
    FilterValue(qint64 v) : m_text(QString::number(v)) {}
    FilterValue(double v);
    FilterValue(bool v) : m_text(v ? QStringLiteral("true") : QStringLiteral("false")) {}
    // A JSON scalar (an id read from a row): a string as is, anything else in its JSON form.
    FilterValue(const Core::Json &v);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

enum class Op { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, IsNull, NotNull };

// One condition of an or-expression: column, operator, value. The client quotes the value.
struct Condition
{
    QString column;
    Op op = Op::Eq;
    QString value;

    static Condition eq(QString column, FilterValue v)
    {
        return {std::move(column), Op::Eq, v.text()};
    }
    static Condition neq(QString column, FilterValue v)
    {
        return {std::move(column), Op::Neq, v.text()};
    }
    static Condition gt(QString column, FilterValue v)
    {
        return {std::move(column), Op::Gt, v.text()};
    }
    static Condition gte(QString column, FilterValue v)
    {
        return {std::move(column), Op::Gte, v.text()};
    }
    static Condition lt(QString column, FilterValue v)
    {
        return {std::move(column), Op::Lt, v.text()};
    }
    static Condition lte(QString column, FilterValue v)
    {
        return {std::move(column), Op::Lte, v.text()};
    }
    static Condition like(QString column, QString pattern)
    {
        return {std::move(column), Op::Like, std::move(pattern)};
    }
    static Condition ilike(QString column, QString pattern)
    {
        return {std::move(column), Op::Ilike, std::move(pattern)};
    }
    static Condition isNull(QString column) { return {std::move(column), Op::IsNull, {}}; }
    static Condition notNull(QString column) { return {std::move(column), Op::NotNull, {}}; }
};

enum class Order { Ascending, Descending };

struct UpsertOptions
{
    QString onConflict; // comma-separated columns of a unique key; empty = the primary key
    bool ignoreDuplicates = false; // keep the existing row instead of merging
};

// How the reply is to be read.
enum class Shape {
    Rows,        // a JSON array (writes without a select give null)
    Single,      // exactly one row as an object; 0 or several rows are a backend error (PGRST116)
    MaybeSingle, // one row as an object or null; several rows are a backend error (PGRST116)
};

// A table query or Postgres-function call as a plain value until it is sent: building it touches no
// network, so the exact URL, headers and body can be checked. Filters, order and limit may be given
// for an embedded resource with its name as prefix ("inventario.sucursal_id"). Column names must be
// plain identifiers (optionally "tabla.col" or a JSON path); anything else is a programming error
// (std::invalid_argument) so input text can never reach the query as syntax.
class Query
{
public:
    explicit Query(QString table);
    static Query rpc(QString function, Core::Json params = Core::Json::object());

    // Column list in the REST select syntax; whitespace outside double quotes is removed. On a
    // write it asks for the written rows back.
    Query &select(const QString &columns);

    Query &eq(const QString &column, FilterValue v) { return filter(column, "eq.", v.text()); }
    Query &neq(const QString &column, FilterValue v) { return filter(column, "neq.", v.text()); }
    Query &gt(const QString &column, FilterValue v) { return filter(column, "gt.", v.text()); }
    Query &gte(const QString &column, FilterValue v) { return filter(column, "gte.", v.text()); }
    Query &lt(const QString &column, FilterValue v) { return filter(column, "lt.", v.text()); }
    Query &lte(const QString &column, FilterValue v) { return filter(column, "lte.", v.text()); }
    // `*` in the pattern matches any text (the REST interface's wildcard).
    Query &like(const QString &column, const QString &pattern)
    {
        return filter(column, "like.", pattern);
    }
    Query &ilike(const QString &column, const QString &pattern)
    {
        return filter(column, "ilike.", pattern);
    }
    Query &in(const QString &column, const std::vector<FilterValue> &values);
    Query &in(const QString &column, const QStringList &values);
    Query &isNull(const QString &column);
    Query &notNull(const QString &column);
    // or=(c1,c2,…): rows matching any condition; `embed` scopes it to an embedded resource.
    Query &anyOf(const std::vector<Condition> &conditions, const QString &embed = {});

    // Adds a sort key; nulls always sort last.
    Query &order(const QString &column, Order direction = Order::Ascending,
                 const QString &embed = {});
    Query &limit(qint64 count, const QString &embed = {});
    Query &offset(qint64 first);
    // Rows first..last, both inclusive (offset=first, limit=last-first+1).
    Query &range(qint64 first, qint64 last);
    Query &single();
    Query &maybeSingle();

    // Writes. insert/upsert take one row (object) or a list of rows (array).
    Query &insert(Core::Json rowOrRows);
    Query &upsert(Core::Json rowOrRows, UpsertOptions options = {});
    Query &update(Core::Json changes);
    // DELETE of the filtered rows.
    Query &remove();

    // Builds the request against the REST base (".../rest/v1"). Updates and deletes without a
    // filter are refused (std::logic_error): they would touch every row.
    HttpRequest toRequest(const QUrl &restBase) const;
    // The encoded query string ("select=id&tenant_id=eq.7"), for tests.
    QByteArray encodedQuery() const;

    const QString &table() const { return m_table; }
    Shape shape() const { return m_shape; }
    bool isWrite() const { return m_method != "GET"; }
    bool isRpc() const { return m_rpc; }

private:
    Query &filter(const QString &column, const char *op, const QString &value);
    void addParam(QString key, QString value);

    QString m_table;
    bool m_rpc = false;
    QByteArray m_method = "GET";
    std::vector<std::pair<QString, QString>> m_params; // decoded key/value; encoded when built
    std::vector<std::pair<QString, QString>>
        m_orders; // key ("order" or "embed.order") → accumulated value
    QString m_select;
    bool m_hasSelect = false;
    bool m_hasFilter = false;
    Core::Json m_body;
    bool m_hasBody = false;
    QStringList m_prefer;
    Shape m_shape = Shape::Rows;
    QString m_onConflict;
};

namespace detail {
// Percent-encodes a query key or value as UTF-8: letters, digits and - . _ ~ , ( ) * : ! stay;
// everything else, including + & = # % " \ and space, is %XX.
QByteArray encodeQueryComponent(const QString &text);
// "…" with \ and " escaped, for items of in.(…) and or=(…).
QString quoteItem(const QString &text);
// The select list without whitespace outside double quotes.
QString compactSelect(const QString &columns);
// Throws std::invalid_argument unless `column` is an identifier, "tabla.col" or a JSON path of
// identifiers.
void checkColumn(const QString &column);
} // namespace detail

} // namespace Backend
