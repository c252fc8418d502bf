/*
 * Collects a query through chained calls and turns it into an HTTP request at the end. The calls
 * store decoded parameters, sort keys, a body and flags; toRequest() then picks the headers and
 * body and lets encodedQuery() write the parameters. Columns given to filters and sort keys are
 * checked as they are added, so a bad name throws at the call that brought it. The method comes
 * from the last write call, while filters add up and a repeated limit or offset replaces the
 * earlier one.
 */
#include "core/backend/query.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace Backend {

// The JSON form is the shortest text that reads back as the same double, with a point whatever the
// locale.
FilterValue::FilterValue(double v) : m_text(QString::fromStdString(Core::Json(v).dump())) {}

// A string is taken directly because dump() would wrap it in quotes, which would then be part of
// the compared value. A JSON null becomes the text "null"; use isNull() to test for nulls.
FilterValue::FilterValue(const Core::Json &v)
{
    if (v.is_string())
        m_text = QString::fromStdString(v.get_ref<const std::string &>());
    else
        m_text = QString::fromStdString(v.dump());
}

namespace detail {

// Works byte by byte on the UTF-8 form, so "ñ" (C3 B1) becomes %C3%B1. A percent sign is encoded
// too, so text that is already encoded must not be passed in.
QByteArray encodeQueryComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 2);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == ',' || c == '(' || c == ')' || c == '*' || c == ':' || c == '!';
        if (keep) {
            out.append(char(c));
        } else {
            out.append('%');
            // High half first, then the low one: "+" is 0x2B and gives %2B.
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

// Inside the quotes a comma or parenthesis belongs to the item instead of ending it. The text a"b
// becomes "a\"b".
QString quoteItem(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

QString compactSelect(const QString &columns)
{
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        // The quote itself is kept and only flips the state, so `id, "mi col"` becomes `id,"mi
        // col"`.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out.append(c);
    }
    return out;
}

// ASCII only: QChar::isLetter() would also let accented and non-Latin letters through.
static bool identStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

static bool identChar(QChar c)
{
    return identStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

// `i` moves over the text and each part must start where the last one ended. In "datos->>tipo" the
// first name stops at "-", the arrow moves `i` by three and the second name reaches the end.
// "a.b.c" fails because only an arrow may follow the second name, and an empty text fails in the
// first ident().
void checkColumn(const QString &column)
{
    // ident ( '.' ident )? ( ('->' | '->>') ident )*
    const qsizetype n = column.size();
    qsizetype i = 0;
    auto ident = [&]() {
        if (i >= n || !identStart(column[i]))
            return false;
        while (i < n && identChar(column[i]))
            ++i;
        return true;
    };
    bool ok = ident();
    if (ok && i < n && column[i] == QLatin1Char('.')) {
        ++i;
        ok = ident();
    }
    while (ok && i < n) {
        if (column[i] != QLatin1Char('-') || i + 1 >= n || column[i + 1] != QLatin1Char('>')) {
            ok = false;
            break;
        }
        i += 2;
        if (i < n && column[i] == QLatin1Char('>'))
            ++i;
        ok = ident();
    }
    if (!ok || n == 0)
        throw std::invalid_argument("not a column name: " + column.toStdString());
}

} // namespace detail

// checkColumn() also accepts dots and JSON arrows, which a table name may not have, hence the
// second test. Function names given to rpc() pass through here as well.
Query::Query(QString table) : m_table(std::move(table))
{
    detail::checkColumn(m_table);
    if (m_table.contains(QLatin1Char('.')) || m_table.contains(QLatin1Char('-')))
        throw std::invalid_argument("not a table name: " + m_table.toStdString());
}

Query Query::rpc(QString function, Core::Json params)
{
    Query q(std::move(function));
    q.m_rpc = true;
    q.m_method = "POST";
    // Null parameters are sent as {}, so the call has a JSON object as its body.
    q.m_body = params.is_null() ? Core::Json::object() : std::move(params);
    q.m_hasBody = true;
    return q;
}

void Query::addParam(QString key, QString value)
{
    m_params.emplace_back(std::move(key), std::move(value));
}

Query &Query::select(const QString &columns)
{
    m_select = detail::compactSelect(columns);
    m_hasSelect = true;
    return *this;
}

// `op` brings its own dot: "eq." and "7" give `eq.7`. The value is not quoted, as it runs to the
// end of its parameter. Two filters on one column stay two parameters, so gte and lt together form
// a range.
Query &Query::filter(const QString &column, const char *op, const QString &value)
{
    detail::checkColumn(column);
    addParam(column, QLatin1String(op) + value);
    m_hasFilter = true;
    return *this;
}

// Each value is quoted, numbers too: 7 and 8 give in.("7","8"). An empty list gives in.() and
// still counts as a filter.
Query &Query::in(const QString &column, const std::vector<FilterValue> &values)
{
    detail::checkColumn(column);
    QString list = u"in.("_s;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            list.append(QLatin1Char(','));
        list.append(detail::quoteItem(values[i].text()));
    }
    list.append(QLatin1Char(')'));
    addParam(column, std::move(list));
    m_hasFilter = true;
    return *this;
}

Query &Query::in(const QString &column, const QStringList &values)
{
    std::vector<FilterValue> v;
    v.reserve(values.size());
    for (const QString &s : values)
        v.emplace_back(s);
    return in(column, v);
}

Query &Query::isNull(const QString &column)
{
    detail::checkColumn(column);
    addParam(column, u"is.null"_s);
    m_hasFilter = true;
    return *this;
}

Query &Query::notNull(const QString &column)
{
    detail::checkColumn(column);
    addParam(column, u"not.is.null"_s);
    m_hasFilter = true;
    return *this;
}

// The two null tests are complete conditions without a trailing dot; anyOf() must add no value
// after them.
static const char *opText(Op op)
{
    switch (op) {
    case Op::Eq:
        return "eq.";
    case Op::Neq:
        return "neq.";
    case Op::Gt:
        return "gt.";
    case Op::Gte:
        return "gte.";
    case Op::Lt:
        return "lt.";
    case Op::Lte:
        return "lte.";
    case Op::Like:
        return "like.";
    case Op::Ilike:
        return "ilike.";
    case Op::IsNull:
        return "is.null";
    case Op::NotNull:
        return "not.is.null";
    }
    return "eq.";
}

// Builds one parameter, such as or=(a.eq."1",b.is.null), keyed "inventario.or" when `embed` is
// "inventario". Values are quoted here because commas and parentheses separate the conditions.
// Every column is checked before the parameter is added, so a throw leaves the query unchanged.
Query &Query::anyOf(const std::vector<Condition> &conditions, const QString &embed)
{
    if (conditions.empty())
        throw std::invalid_argument("an or-expression needs at least one condition");
    if (!embed.isEmpty())
        detail::checkColumn(embed);
    QString tree = u"("_s;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Condition &c = conditions[i];
        detail::checkColumn(c.column);
        if (i)
            tree.append(QLatin1Char(','));
        tree.append(c.column);
        tree.append(QLatin1Char('.'));
        tree.append(QLatin1String(opText(c.op)));
        if (c.op != Op::IsNull && c.op != Op::NotNull)
            tree.append(detail::quoteItem(c.value));
    }
    tree.append(QLatin1Char(')'));
    addParam(embed.isEmpty() ? u"or"_s : embed + u".or"_s, std::move(tree));
    m_hasFilter = true;
    return *this;
}

Query &Query::order(const QString &column, Order direction, const QString &embed)
{
    detail::checkColumn(column);
    if (!embed.isEmpty())
        detail::checkColumn(embed);
    const QString key = embed.isEmpty() ? u"order"_s : embed + u".order"_s;
    const QString item =
        column + (direction == Order::Ascending ? QLatin1String(".asc.nullslast")
                                                : QLatin1String(".desc.nullslast"));
    // Later keys join the same parameter, so call order is sort priority: "nombre" then "id" gives
    // nombre.asc.nullslast,id.asc.nullslast. Each embedded resource has its own entry.
    for (auto &[k, v] : m_orders) {
        if (k == key) {
            v += QLatin1Char(',') + item;
            return *this;
        }
    }
    m_orders.emplace_back(key, item);
    return *this;
}

Query &Query::limit(qint64 count, const QString &embed)
{
    if (count < 0)
        throw std::invalid_argument("negative limit");
    if (!embed.isEmpty())
        detail::checkColumn(embed);
    const QString key = embed.isEmpty() ? u"limit"_s : embed + u".limit"_s;
    // The last limit wins. Only the same key is dropped, so a limit on an embedded resource
    // survives one on the main table.
    std::erase_if(m_params, [&](const auto &p) { return p.first == key; });
    addParam(key, QString::number(count));
    return *this;
}

Query &Query::offset(qint64 first)
{
    if (first < 0)
        throw std::invalid_argument("negative offset");
    // Replacing lets fetchAllPages() set its own offset even when the built query already has one.
    std::erase_if(m_params, [](const auto &p) { return p.first == QLatin1String("offset"); });
    addParam(u"offset"_s, QString::number(first));
    return *this;
}

Query &Query::range(qint64 first, qint64 last)
{
    if (last < first)
        throw std::invalid_argument("empty range");
    // range(10, 19) gives offset 10 and limit 10. A negative `first` is refused by offset().
    offset(first);
    return limit(last - first + 1);
}

Query &Query::single()
{
    m_shape = Shape::Single;
    return *this;
}

// The request stays the same as for plain rows; the difference is only visible through shape(), to
// whoever reads the reply.
Query &Query::maybeSingle()
{
    m_shape = Shape::MaybeSingle;
    return *this;
}

Query &Query::insert(Core::Json rowOrRows)
{
    m_method = "POST";
    m_body = std::move(rowOrRows);
    m_hasBody = true;
    return *this;
}

Query &Query::upsert(Core::Json rowOrRows, UpsertOptions options)
{
    insert(std::move(rowOrRows));
    if (!options.onConflict.isEmpty()) {
        // Columns are checked one by one with their spaces trimmed, then stored without them:
        // "tenant_id, codigo" becomes "tenant_id,codigo".
        for (const QString &c : options.onConflict.split(QLatin1Char(',')))
            detail::checkColumn(c.trimmed());
        m_onConflict = detail::compactSelect(options.onConflict);
    }
    m_prefer << (options.ignoreDuplicates ? u"resolution=ignore-duplicates"_s
                                          : u"resolution=merge-duplicates"_s);
    return *this;
}

Query &Query::update(Core::Json changes)
{
    m_method = "PATCH";
    m_body = std::move(changes);
    m_hasBody = true;
    return *this;
}

Query &Query::remove()
{
    m_method = "DELETE";
    // A body from an earlier write call stays stored but is no longer sent.
    m_hasBody = false;
    return *this;
}

QByteArray Query::encodedQuery() const
{
    QByteArray q;
    q.reserve(256);
    auto add = [&q](const QString &key, const QString &value) {
        if (!q.isEmpty())
            q.append('&');
        q.append(detail::encodeQueryComponent(key));
        q.append('=');
        q.append(detail::encodeQueryComponent(value));
    };
    if (m_hasSelect)
        add(u"select"_s, m_select);
    // Rows with keys a,b and a,c give columns="a","b","c", each name once. A single object or an
    // empty list needs no such parameter.
    if (!m_rpc && m_method == "POST" && m_body.is_array() && !m_body.empty()) {
        // A list of rows names the union of their keys, so every row is read with the same columns.
        QStringList columns;
        for (const auto &row : m_body) {
            if (!row.is_object())
                continue;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString name = QString::fromStdString(it.key());
                if (!columns.contains(name))
                    columns << name;
            }
        }
        QStringList quoted;
        for (const QString &c : columns)
            quoted << detail::quoteItem(c);
        add(u"columns"_s, quoted.join(QLatin1Char(',')));
    }
    if (!m_onConflict.isEmpty())
        add(u"on_conflict"_s, m_onConflict);
    for (const auto &[key, value] : m_params)
        add(key, value);
    for (const auto &[key, value] : m_orders)
        add(key, value);
    return q;
}

// Leaves the query unchanged, so it can be built again with the same result. The filter test waits
// until here because filters may be added after update() or remove(); a limit or a sort key does
// not count as one.
HttpRequest Query::toRequest(const QUrl &restBase) const
{
    if ((m_method == "PATCH" || m_method == "DELETE") && !m_hasFilter)
        throw std::logic_error("refusing an update or delete without a filter on " +
                               m_table.toStdString());
    HttpRequest r;
    r.method = m_method;
    QByteArray url = restBase.toEncoded();
    // Accepts a base with or without its final slash.
    if (!url.endsWith('/'))
        url.append('/');
    if (m_rpc)
        url.append("rpc/");
    url.append(detail::encodeQueryComponent(m_table));
    const QByteArray query = encodedQuery();
    if (!query.isEmpty()) {
        url.append('?');
        url.append(query);
    }
    // The parts are already encoded; strict parsing takes them as they stand instead of repairing
    // them.
    r.url = QUrl::fromEncoded(url, QUrl::StrictMode);
    // The object media type makes the server itself refuse a result that is not exactly one row.
    r.setHeader("Accept", m_shape == Shape::Single ? "application/vnd.pgrst.object+json"
                                                   : "application/json");
    // The schema is named in a different header for reads and for writes.
    if (m_method == "GET") {
        r.setHeader("Accept-Profile", "public");
    } else {
        r.setHeader("Content-Profile", "public");
        r.setHeader("Content-Type", "application/json");
        QStringList prefer = m_prefer;
        // A table write returns its rows only when a select was given. The rest follows it: an
        // upsert with a select sends return=representation,resolution=merge-duplicates.
        if (!m_rpc)
            prefer.prepend(m_hasSelect ? u"return=representation"_s : u"return=minimal"_s);
        if (!prefer.isEmpty())
            r.setHeader("Prefer", prefer.join(u","_s).toUtf8());
        if (m_hasBody)
            r.body = QByteArray::fromStdString(
                m_body.dump(-1, ' ', false, Core::Json::error_handler_t::replace));
        else if (m_method != "DELETE")
            r.body = "{}";
    }
    return r;
}

} // namespace Backend
