#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace StandIn {

// A column with an optional JSON path: `datos->>color` is {name "datos", path [{"color", text}]}.
struct FieldRef
{
    QString name;
    struct Step
    {
        QString key;
        bool asText;
    };
    std::vector<Step> path;
    QString outputName() const { return path.empty() ? name : path.back().key; }
};

struct SelectNode
{
    enum class Kind { Star, Column, Embed } kind = Kind::Column;
    QString alias;
    FieldRef field;
    QString cast;
    QString relation; // embed: target name
    QString hint;     // embed: `!hint`
    bool inner = false;
    std::vector<SelectNode> children;
    QString key() const
    {
        return alias.isEmpty() ? (kind == Kind::Embed ? relation : field.outputName()) : alias;
    }
};

struct Filter
{
    FieldRef field;
    bool negate = false;
    QString op;         // eq, neq, gt, ... in, is, like, ilike, ...
    QString quantifier; // "", any, all
    QString config;     // fts config
    QString value;
    QStringList list; // in.(…) and quantified {…} items
};

struct LogicNode
{
    bool leaf = false;
    bool negate = false;
    bool isOr = false;
    Filter filter;
    std::vector<LogicNode> children;
};

struct OrderTerm
{
    FieldRef field;
    bool desc = false;
    int nulls = 0; // 0 unset, 1 first, 2 last
};

// Grammar of the query string. Each function throws GatewayError PGRST100 on a malformed text.
namespace RestQuery {
std::vector<SelectNode> parseSelect(const QString &text);
FieldRef parseField(const QString &text);
Filter parseFilter(const FieldRef &field, const QString &opAndValue);
LogicNode parseLogic(const QString &value, bool isOr, bool negate);
std::vector<OrderTerm> parseOrder(const QString &text);
QStringList parseColumnsParam(const QString &text);
// Splits at top-level commas (outside quotes and parentheses).
QStringList splitTopLevel(const QString &text);
} // namespace RestQuery

} // namespace StandIn
