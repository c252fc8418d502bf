#pragma once

#include "core/json/row.h"
#include "sale/promotions/promotionrecord.h"
#include "sale/wire.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace Catalog {

// One choice offered as a promotion target: a product or service id, or a category name as both.
struct TargetOption
{
    QString id;
    QString name;
    bool operator==(const TargetOption &) const = default;
};
using TargetOptions = QList<TargetOption>;

// What the editor offers as targets: the tenant's active products and services, and its categories.
struct PromotionTargetLists
{
    TargetOptions products;
    TargetOptions services;
    TargetOptions categories;
};

// Everything the promotion editor holds while it is open. The dialog only turns widget input into
// these fields; the rules below read and change them.
struct PromotionEditorState
{
    Core::Json initial = Core::Json::object();
    QString name;
    Sale::PromotionKind kind = Sale::PromotionKind::Percentage;
    // Shared by the kinds that show the same field: value (porcentaje, precio, combo), N (nxm,
    // lealtad), M (nxm), tiers (mayoreo).
    QString value;
    QString countN;
    QString countM;
    QString tiers;
    Sale::PromotionScope scope = Sale::PromotionScope::All;
    // In the order they were chosen, each once.
    QStringList targets;
    std::optional<QDate> start;
    std::optional<QDate> end;
    std::set<int> weekdays;
    bool timeWindow = false;
    QString fromTime;
    QString toTime;
    bool saveAttempted = false;

    bool isExisting() const;
};

// The kinds in the order the selector lists them, with their labels.
const std::vector<Sale::PromotionKind> &promotionKindsInOrder();
QString promotionKindLabel(Sale::PromotionKind kind);
QString promotionScopeLabel(Sale::PromotionScope scope);

// The editor's state for a blank promotion (an empty map), a template copy or a stored row.
PromotionEditorState prefillPromotionEditor(const Core::Json &initial);

// A kind change empties the targets when it moves into or out of a combo; a scope change empties
// them whenever the scope is a different one. Typed texts stay.
void choosePromotionKind(PromotionEditorState &state, Sale::PromotionKind kind);
void choosePromotionScope(PromotionEditorState &state, Sale::PromotionScope scope);
void toggleWeekday(PromotionEditorState &state, int weekday);

// The part of the editor a check is about, so its message can stand under it.
enum class PromotionPart { Name, Dates, Value, Counts, Tiers, Targets, Times };

struct PromotionProblem
{
    PromotionPart part;
    QString message;
};

// Every failing check, in the order of the checks; empty when the promotion may be saved.
std::vector<PromotionProblem> promotionProblems(const PromotionEditorState &state);

// The messages of promotionProblems().
QStringList validatePromotion(const PromotionEditorState &state);

// "12=9, 24=8" -> (12, 9), (24, 8) in the order written; a blank text gives an empty list; nothing
// when any piece is not "quantity=price" with both above 0.
std::optional<std::vector<Sale::PromotionTier>> parseTiers(QStringView text);

// Exactly "HH:MM", 00:00 to 23:59, nothing around it.
bool isClockTime(QStringView text);

// The row content to store: every key present, values for keys the kind does not use cleared.
// Only meaningful once validatePromotion() is empty.
Core::Json buildPromotionResult(const PromotionEditorState &state);

// The options for the current kind and scope: products, services, categories, or for a combo the
// products followed by the services; none for "todo".
TargetOptions promotionTargetOptions(const PromotionEditorState &state,
                                     const PromotionTargetLists &lists);

// The targets button: "Elegir…" without targets, else the names of the chosen options in the
// options' order (chosen ids no longer offered are left out).
QString promotionTargetsSummary(const PromotionEditorState &state, const TargetOptions &options);

// Start defaults to today; end to the end date, else the start, else today.
QDate initialPickerDate(const PromotionEditorState &state, bool forStart, const QDate &today);

} // namespace Catalog
