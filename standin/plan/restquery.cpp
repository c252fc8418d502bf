/*
 * Turns query-string text into the structures the planner works on: select trees, filters, logic
 * trees, order terms and column lists. Select and logic texts first pass a length and depth check,
 * then are cut at their top-level commas, and pieces with parentheses of their own are parsed by
 * recursion. Field names with JSON paths go through one shared parser, whether they come from a
 * select, an order or a condition. The database schema isn't consulted, so a name that passes may
 * still not exist. Malformed text throws, so callers don't get a partial result.
 */
#include "plan/restquery.h"

#include "gateway/gatewayerror.h"

namespace StandIn::RestQuery {

// `what` names the kind of text that failed, and `text` is quoted back to the client. Since it
// doesn't return, callers use it as a guard and go on with valid input.
[[noreturn]] static void fail(const QString &what, const QString &text)
{
    throw GatewayError(QStringLiteral("PGRST100"), 400,
                       QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
                       QStringLiteral("unexpected input"));
}

// Nesting and size bounds of `select` and logic trees. They keep the recursive parsers (which
// re-read the text of each level) far from the stack's end and their work linear in practice.
constexpr int kMaxNesting = 16;
constexpr qsizetype kMaxSelectLength = 8 * 1024;
constexpr qsizetype kMaxLogicLength = 16 * 1024;

// One pass over the text before it is parsed: refuses it when too long or nested too deep.
static void checkBounds(const QString &text, const QString &what, qsizetype maxLength)
{
    // Unlike fail(), this leaves the text out of the message, so an oversized parameter isn't
    // echoed back.
    auto refuse = [&](const QString &why) {
        throw GatewayError(QStringLiteral("PGRST100"), 400,
                           QStringLiteral("\"failed to parse %1 parameter\"").arg(what), why);
    };
    if (text.size() > maxLength)
        refuse(QStringLiteral("longer than %1 characters").arg(maxLength));
    int depth = 0;
    bool quoted = false;
    // Parentheses inside quotes don't count, and a backslash there skips the next character, so an
    // escaped quote doesn't end the quoted part. Sixteen open levels pass; the seventeenth is
    // refused.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'\\')
                ++i;
            else if (ch == u'"')
                quoted = false;
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u'(' && ++depth > kMaxNesting) {
            refuse(QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
        } else if (ch == u')') {
            --depth;
        }
    }
}

// Quotes and backslashes stay in the pieces, because callers still have to tell a quoted name from
// a raw one. `a,b(c,d)` gives `a` and `b(c,d)`, as the second comma is met at depth 1. Empty
// pieces are kept: empty text gives one empty item and `a,` gives two, and refusing them is up to
// the caller.
QStringList splitTopLevel(const QString &text)
{
    QStringList out;
    QString cur;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            cur += ch;
            if (ch == u'\\' && i + 1 < text.size()) {
                cur += text[++i];
            } else if (ch == u'"') {
                quoted = false;
            }
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            --depth;
        } else if (ch == u',' && depth == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    // A quote or parenthesis left open has swallowed the commas after it, so the pieces would be
    // wrong.
    if (quoted || depth != 0)
        fail(QStringLiteral("list"), text);
    out << cur;
    return out;
}

// Removes the outer quotes and resolves backslash escapes: `"a\"b"` becomes `a"b`. Text without
// both quotes comes back unchanged, backslashes included.
static QString unquote(const QString &t)
{
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) {
        QString out;
        for (qsizetype i = 1; i + 1 < t.size(); ++i) {
            // The bound keeps a backslash right before the closing quote from pulling that quote
            // into the result.
            if (t[i] == u'\\' && i + 2 < t.size())
                ++i;
            out += t[i];
        }
        return out;
    }
    return t;
}

// Letters and digits of any script pass. Grammar characters such as dots, colons, quotes and
// parentheses don't, so a leftover separator shows up as an error here.
static bool validName(const QString &n)
{
    if (n.isEmpty())
        return false;
    for (const QChar ch : n)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'$' || ch == u' ' || ch == u'-'))
            return false;
    return true;
}

// `datos->a->>b` gives the name `datos` and the steps `a` (JSON) and `b` (text).
FieldRef parseField(const QString &textIn)
{
    const QString text = textIn.trimmed();
    FieldRef f;
    qsizetype i = 0;
    // A quoted name ends at the next quote, with no escapes, and skips validName(), so it may hold
    // characters a raw name can't.
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        if (end < 0)
            fail(QStringLiteral("field"), text);
        f.name = text.mid(1, end - 1);
        i = end + 1;
    } else {
        const qsizetype arrow = text.indexOf(QStringLiteral("->"));
        f.name = arrow < 0 ? text : text.left(arrow);
        i = arrow < 0 ? text.size() : arrow;
        if (!validName(f.name))
            fail(QStringLiteral("field"), text);
    }
    while (i < text.size()) {
        if (!text.mid(i).startsWith(QStringLiteral("->")))
            fail(QStringLiteral("field"), text);
        // `->>` also starts with `->`, so the longer arrow has to be tested before choosing how
        // many characters to skip.
        const bool asText = text.mid(i).startsWith(QStringLiteral("->>"));
        i += asText ? 3 : 2;
        const qsizetype next = text.indexOf(QStringLiteral("->"), i);
        QString key = next < 0 ? text.mid(i) : text.mid(i, next - i);
        key = unquote(key);
        if (key.isEmpty())
            fail(QStringLiteral("field"), text);
        f.path.push_back({key, asText});
        i = next < 0 ? text.size() : next;
    }
    return f;
}

// Cuts off the alias first, then splits what is left into target and children for an embed, or
// field and cast for a column. `total:price::text` gives alias `total`, field `price` and cast
// `text`.
static SelectNode parseSelectItem(const QString &raw)
{
    const QString item = raw.trimmed();
    SelectNode node;
    if (item == QStringLiteral("*")) {
        node.kind = SelectNode::Kind::Star;
        return node;
    }
    const qsizetype paren = item.indexOf(u'(');
    QString head = paren < 0 ? item : item.left(paren);
    // alias: a single ':' not part of '::'
    qsizetype colon = -1;
    // Quoted parts are jumped over, and `::` is skipped as a pair because its second colon would
    // otherwise be taken for the alias mark.
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == u'"') {
            const qsizetype end = head.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (head[i] == u':') {
            if (i + 1 < head.size() && head[i + 1] == u':') {
                ++i;
                continue;
            }
            colon = i;
            break;
        }
    }
    if (colon >= 0) {
        node.alias = unquote(head.left(colon).trimmed());
        head = head.mid(colon + 1);
        if (!validName(node.alias))
            fail(QStringLiteral("select"), item);
    }
    if (paren >= 0) {
        if (!item.endsWith(u')'))
            fail(QStringLiteral("select"), item);
        node.kind = SelectNode::Kind::Embed;
        // The target comes first and modifiers follow in free order: `rel!fk!inner` sets the hint
        // `fk` and an inner join. If hints or join words repeat, the last one holds.
        QStringList parts = head.trimmed().split(u'!');
        if (parts.first().startsWith(QStringLiteral("...")))
            fail(QStringLiteral("select"), item);
        node.relation = unquote(parts.takeFirst());
        for (const QString &p : parts) {
            if (p == QStringLiteral("inner"))
                node.inner = true;
            else if (p == QStringLiteral("left"))
                node.inner = false;
            else
                node.hint = p;
        }
        if (!validName(node.relation))
            fail(QStringLiteral("select"), item);
        // Drops both parentheses: `a(b,c)` has size 6 and `paren` 1, so 3 characters from index 2
        // remain. `a()` is accepted and gives an embed without children.
        const QString inside = item.mid(paren + 1, item.size() - paren - 2);
        if (!inside.trimmed().isEmpty())
            for (const QString &child : splitTopLevel(inside))
                node.children.push_back(parseSelectItem(child));
        return node;
    }
    const qsizetype cast = head.indexOf(QStringLiteral("::"));
    if (cast >= 0) {
        node.cast = head.mid(cast + 2).trimmed();
        head = head.left(cast);
        if (!validName(node.cast))
            fail(QStringLiteral("select"), item);
    }
    node.kind = SelectNode::Kind::Column;
    node.field = parseField(head);
    return node;
}

std::vector<SelectNode> parseSelect(const QString &text)
{
    std::vector<SelectNode> out;
    if (text.trimmed().isEmpty())
        return out;
    // Has to come before the split, since parseSelectItem() recurses once per nesting level and
    // has no limit of its own.
    checkBounds(text, QStringLiteral("select"), kMaxSelectLength);
    for (const QString &item : splitTopLevel(text)) {
        if (item.trimmed().isEmpty())
            fail(QStringLiteral("select"), text);
        out.push_back(parseSelectItem(item));
    }
    return out;
}

static const QStringList &knownOps()
{
    static const QStringList ops = {
        u"eq"_qs,    u"neq"_qs,   u"gt"_qs,     u"gte"_qs, u"lt"_qs,  u"lte"_qs,        u"like"_qs,
        u"ilike"_qs, u"match"_qs, u"imatch"_qs, u"in"_qs,  u"is"_qs,  u"isdistinct"_qs, u"cs"_qs,
        u"cd"_qs,    u"ov"_qs,    u"sl"_qs,     u"sr"_qs,  u"nxr"_qs, u"nxl"_qs,        u"adj"_qs,
        u"fts"_qs,   u"plfts"_qs, u"phfts"_qs,  u"wfts"_qs};
    return ops;
}

// `(a,"b,c")` gives `a` and `b,c`. Raw items keep their spaces, quoted ones lose quotes and
// escapes. Empty brackets give an empty list, while `(a,)` gives `a` and an empty item.
static QStringList parseList(const QString &text, QChar open, QChar close)
{
    if (text.size() < 2 || text.front() != open || text.back() != close)
        fail(QStringLiteral("filter"), text);
    const QString inside = text.mid(1, text.size() - 2);
    QStringList out;
    if (inside.isEmpty())
        return out;
    // items: "quoted" or raw up to ','
    qsizetype i = 0;
    while (i <= inside.size()) {
        QString item;
        if (i < inside.size() && inside[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < inside.size()) {
                if (inside[i] == u'\\' && i + 1 < inside.size()) {
                    item += inside[i + 1];
                    i += 2;
                    continue;
                }
                if (inside[i] == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                item += inside[i++];
            }
            if (!closed || (i < inside.size() && inside[i] != u','))
                fail(QStringLiteral("filter"), text);
        } else {
            const qsizetype comma = inside.indexOf(u',', i);
            item = comma < 0 ? inside.mid(i) : inside.mid(i, comma - i);
            i = comma < 0 ? inside.size() : comma;
        }
        out << item;
        if (i >= inside.size())
            break;
        ++i; // the comma
        if (i == inside.size()) {
            out << QString();
            break;
        }
    }
    return out;
}

// Expects `[not.]op[(arg)].value` and cuts at the first dot after the operator, so later dots stay
// in the value: `not.eq.1.5` is a negated `eq` with value `1.5`.
Filter parseFilter(const FieldRef &field, const QString &text)
{
    Filter f;
    f.field = field;
    QString rest = text;
    if (rest.startsWith(QStringLiteral("not."))) {
        f.negate = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(u'.');
    QString op = dot < 0 ? rest : rest.left(dot);
    f.value = dot < 0 ? QString() : rest.mid(dot + 1);
    if (dot < 0)
        fail(QStringLiteral("filter"), text);
    // For text search the argument is the configuration, as in `fts(english)`; otherwise it must
    // be `any` or `all`, as in `eq(any).{1,2}`.
    const qsizetype paren = op.indexOf(u'(');
    if (paren >= 0) {
        if (!op.endsWith(u')'))
            fail(QStringLiteral("filter"), text);
        const QString arg = op.mid(paren + 1, op.size() - paren - 2);
        op = op.left(paren);
        if (op.endsWith(QStringLiteral("fts")))
            f.config = arg;
        else if (arg == QStringLiteral("any") || arg == QStringLiteral("all"))
            f.quantifier = arg;
        else
            fail(QStringLiteral("filter"), text);
    }
    if (!knownOps().contains(op))
        fail(QStringLiteral("filter"), text);
    f.op = op;
    // The raw text stays in f.value beside the parsed items. `in` needs parentheses, a quantifier
    // needs braces.
    if (op == QStringLiteral("in"))
        f.list = parseList(f.value, u'(', u')');
    if (!f.quantifier.isEmpty())
        f.list = parseList(f.value, u'{', u'}');
    if (op == QStringLiteral("is")) {
        static const QStringList allowed = {u"null"_qs, u"not_null"_qs, u"true"_qs, u"false"_qs,
                                            u"unknown"_qs};
        f.value = f.value.toLower();
        if (!allowed.contains(f.value))
            fail(QStringLiteral("filter"), text);
    }
    return f;
}

// One item of a logic tree: `[not.]and(...)`, `[not.]or(...)` or `field.[not.]op.value`.
static LogicNode logicNode(const QString &value, bool isOr, bool negate);

// `not.` is taken here when a group follows it. In a plain condition the negation sits behind the
// field, as in `age.not.gte.18`, and parseFilter() handles it.
static LogicNode parseLogicItem(const QString &item)
{
    QString t = item;
    bool negate = false;
    if (t.startsWith(QStringLiteral("not.")) && (t.mid(4).startsWith(QStringLiteral("and(")) ||
                                                 t.mid(4).startsWith(QStringLiteral("or(")))) {
        negate = true;
        t = t.mid(4);
    }
    if (t.startsWith(QStringLiteral("and(")))
        return logicNode(t.mid(3), false, negate);
    if (t.startsWith(QStringLiteral("or(")))
        return logicNode(t.mid(2), true, negate);
    // field ends at the first '.' outside quotes
    qsizetype dot = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'"')
            quoted = !quoted;
        if (!quoted && t[i] == u'.') {
            dot = i;
            break;
        }
    }
    if (dot <= 0)
        fail(QStringLiteral("logic tree"), item);
    LogicNode leaf;
    leaf.leaf = true;
    QString opValue = t.mid(dot + 1);
    // a quoted value inside a tree: op."value" -> op.value (quotes and escapes removed)
    const qsizetype opDot =
        opValue.indexOf(u'.', opValue.startsWith(QStringLiteral("not.")) ? 4 : 0);
    // The search starts behind `not.`: in `not.gte.18` it begins at index 4 and finds the dot at
    // 7, so the value is `18`. A list starts with a bracket and so keeps its quotes for
    // parseList().
    if (opDot >= 0) {
        QString value = opValue.mid(opDot + 1);
        if (value.startsWith(u'"')) {
            if (!value.endsWith(u'"') || value.size() < 2)
                fail(QStringLiteral("logic tree"), item);
            value = unquote(value);
            opValue = opValue.left(opDot + 1) + value;
        }
    }
    leaf.filter = parseFilter(parseField(t.left(dot)), opValue);
    return leaf;
}

LogicNode parseLogic(const QString &value, bool isOr, bool negate)
{
    // Checked once for the whole tree; nested groups go straight to logicNode().
    checkBounds(value, isOr ? QStringLiteral("or") : QStringLiteral("and"), kMaxLogicLength);
    return logicNode(value, isOr, negate);
}

// Builds one group from `(item,item)`. It and parseLogicItem() call each other, one round per
// nesting level. `()` is refused, because splitting empty text gives one empty item.
static LogicNode logicNode(const QString &value, bool isOr, bool negate)
{
    if (value.size() < 2 || !value.startsWith(u'(') || !value.endsWith(u')'))
        fail(QStringLiteral("logic tree"), value);
    LogicNode node;
    node.isOr = isOr;
    node.negate = negate;
    for (const QString &item : splitTopLevel(value.mid(1, value.size() - 2))) {
        if (item.isEmpty())
            fail(QStringLiteral("logic tree"), value);
        node.children.push_back(parseLogicItem(item));
    }
    return node;
}

// Terms keep the order of the text, which is the sort priority. If modifiers contradict each
// other, the last one wins. Empty text fails in parseField().
std::vector<OrderTerm> parseOrder(const QString &text)
{
    std::vector<OrderTerm> out;
    for (const QString &item : splitTopLevel(text)) {
        if (item.contains(u'('))
            fail(QStringLiteral("order"), text);
        QStringList parts = item.split(u'.');
        OrderTerm t;
        t.field = parseField(parts.takeFirst());
        for (const QString &p : parts) {
            if (p == QStringLiteral("asc"))
                t.desc = false;
            else if (p == QStringLiteral("desc"))
                t.desc = true;
            else if (p == QStringLiteral("nullsfirst"))
                t.nulls = 1;
            else if (p == QStringLiteral("nullslast"))
                t.nulls = 2;
            else
                fail(QStringLiteral("order"), text);
        }
        out.push_back(t);
    }
    return out;
}

// Also used for `on_conflict`. Quoted names must still pass validName(), unlike in parseField().
// Duplicates are kept, and whether a column exists is for the caller to check.
QStringList parseColumnsParam(const QString &text)
{
    QStringList out;
    for (const QString &c : splitTopLevel(text)) {
        const QString name = unquote(c.trimmed());
        if (!validName(name))
            fail(QStringLiteral("columns"), text);
        out << name;
    }
    return out;
}

} // namespace StandIn::RestQuery
