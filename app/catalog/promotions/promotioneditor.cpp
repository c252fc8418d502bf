/*
 * Carries a promotion from its stored row to an editable state and back. The row is first spread
 * into text fields and choices, which the choose and toggle functions change while keeping the
 * chosen targets in line with the kind and scope. The checks then read the same text again and
 * report problems by part of the form, and the result is built from that text too. Numbers and
 * tiers stay text until then, so half-typed input can live in the state. Building does not check
 * anything itself, so the problems have to be looked at first.
 */
#include "catalog/promotions/promotioneditor.h"

#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "sale/promotions/promotiontexts.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace W = Sale::Wire;
using Sale::PromotionKind;
using Sale::PromotionScope;

namespace {

// A stored number as the editor's field shows it: 15, never 15.0; 12.5 as is.
QString fieldText(const Core::Json &row, const char *key)
{
    const auto number = Core::maybeNumber(row, key);
    return number ? Sale::plainNumber(*number) : QString();
}

// A missing or unreadable date gives nothing, which promotionProblems then reports as a date still
// to be filled in.
std::optional<QDate> storedDate(const Core::Json &row, const char *key)
{
    const auto text = Core::maybeText(row, key);
    if (!text)
        return std::nullopt;
    const QDate date = Core::parseCalendarDate(*text);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Decimal digits with an optional sign, blanks around them ignored; "2.5" is no whole number.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(u"^[+-]?\\d+$"_s);
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    // The pattern sets no limit on length, so a number too large for 64 bits gets this far and is
    // turned down here.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The other kinds keep their numbers in the counts or the tiers, and their value is written as
// null.
bool usesValueField(PromotionKind kind)
{
    return kind == PromotionKind::Percentage || kind == PromotionKind::SpecialPrice ||
           kind == PromotionKind::Combo;
}

} // namespace

// Goes by the row kept from prefilling: an `id` key makes it a stored promotion, while a new one
// starts from an empty object.
bool PromotionEditorState::isExisting() const
{
    return initial.is_object() && initial.contains(W::id);
}

const std::vector<PromotionKind> &promotionKindsInOrder()
{
    static const std::vector<PromotionKind> kinds{
        PromotionKind::Percentage, PromotionKind::SpecialPrice, PromotionKind::TakeNPayM,
        PromotionKind::Tiers,      PromotionKind::Combo,        PromotionKind::Loyalty};
    return kinds;
}

QString promotionKindLabel(PromotionKind kind)
{
    switch (kind) {
    case PromotionKind::Percentage:
        return u"Porcentaje de descuento"_s;
    case PromotionKind::SpecialPrice:
        return u"Precio especial"_s;
    case PromotionKind::TakeNPayM:
        return u"Lleva N, paga M (2x1, 3x2)"_s;
    case PromotionKind::Tiers:
        return u"Mayoreo (precio por cantidad)"_s;
    case PromotionKind::Combo:
        return u"Combo o paquete"_s;
    case PromotionKind::Loyalty:
        return u"Lealtad: visita gratis"_s;
    }
    // Reached only by a value outside the enum; with no default case above, the compiler can warn
    // when a new kind has no label.
    return {};
}

QString promotionScopeLabel(PromotionScope scope)
{
    switch (scope) {
    case PromotionScope::All:
        return u"Todo"_s;
    case PromotionScope::Product:
        return u"Productos elegidos"_s;
    case PromotionScope::Service:
        return u"Servicios elegidos"_s;
    case PromotionScope::Category:
        return u"Categorías elegidas"_s;
    }
    return {};
}

PromotionEditorState prefillPromotionEditor(const Core::Json &initial)
{
    PromotionEditorState state;
    // Anything but an object becomes an empty one, so the look-ups below work the same for a new
    // promotion.
    state.initial = initial.is_object() ? initial : Core::Json::object();
    const Core::Json &row = state.initial;
    state.name = Core::maybeText(row, W::nombre).value_or(QString());
    state.kind = Sale::fromWire<PromotionKind>(Core::maybeText(row, W::tipo).value_or(QString()))
                     .value_or(PromotionKind::Percentage);
    state.value = fieldText(row, W::valor);
    state.countN = fieldText(row, W::n);
    state.countM = fieldText(row, W::m);

    // Writes the tiers in the form parseTiers reads back, such as "12=9, 24=8"; a tier without a
    // price above zero is left out.
    QStringList tiers;
    if (row.contains(W::escalones) && row[W::escalones].is_array()) {
        for (const Core::Json &tier : row[W::escalones]) {
            const auto price = Core::maybeNumber(tier, W::precio);
            if (!price || *price <= 0)
                continue;
            tiers.append(fieldText(tier, W::desde) + u"="_s + Sale::plainNumber(*price));
        }
    }
    state.tiers = tiers.join(u", "_s);

    state.scope =
        Sale::fromWire<PromotionScope>(Core::maybeText(row, W::aplica).value_or(QString()))
            .value_or(PromotionScope::All);
    if (row.contains(W::objetivos) && row[W::objetivos].is_array()) {
        for (const Core::Json &target : row[W::objetivos]) {
            // An id that is not a string is kept as its JSON text, so the number 7 becomes "7".
            // Repeated ids are dropped and the first keeps its place.
            const QString id = target.is_string() ? Core::fromStd(target.get<std::string>())
                                                  : Core::fromStd(target.dump());
            if (!state.targets.contains(id))
                state.targets.append(id);
        }
    }
    state.start = storedDate(row, W::fecha_inicio);
    state.end = storedDate(row, W::fecha_fin);
    if (row.contains(W::dias) && row[W::dias].is_array()) {
        for (const Core::Json &day : row[W::dias])
            if (day.is_number())
                state.weekdays.insert(int(day.get<double>()));
    }
    // The start time alone decides whether the window is on. Cutting to five characters turns
    // "09:30:00" into "09:30", the form isClockTime accepts.
    state.timeWindow = Core::has(row, W::hora_inicio);
    state.fromTime = Core::text(row, W::hora_inicio).left(5);
    state.toTime = Core::text(row, W::hora_fin).left(5);
    return state;
}

void choosePromotionKind(PromotionEditorState &state, PromotionKind kind)
{
    // A combo picks from products and services together, other kinds from the list of their scope,
    // so targets are cleared only on entering or leaving a combo. Percentage to tiers keeps them.
    if ((state.kind == PromotionKind::Combo) != (kind == PromotionKind::Combo))
        state.targets.clear();
    state.kind = kind;
}

void choosePromotionScope(PromotionEditorState &state, PromotionScope scope)
{
    // Targets of one scope mean nothing in another's list; choosing the same scope again keeps
    // them.
    if (scope != state.scope)
        state.targets.clear();
    state.scope = scope;
}

void toggleWeekday(PromotionEditorState &state, int weekday)
{
    if (weekday < 1 || weekday > 7)
        return;
    // erase() returns how many entries it removed, so zero means the day was off and is now
    // switched on.
    if (!state.weekdays.erase(weekday))
        state.weekdays.insert(weekday);
}

// One malformed piece rejects the whole text, while empty text gives an empty list. Commas only
// separate tiers: "12=9,5" splits into "12=9" and "5", and the second has no "=", so nothing is
// returned.
std::optional<std::vector<Sale::PromotionTier>> parseTiers(QStringView text)
{
    std::vector<Sale::PromotionTier> tiers;
    for (QStringView piece : text.split(u',')) {
        piece = piece.trimmed();
        // Lets a trailing comma through, as in "12=9, 24=8," while the user is still typing.
        if (piece.isEmpty())
            continue;
        const auto parts = piece.split(u'=');
        if (parts.size() != 2)
            return std::nullopt;
        const auto from = Core::parseAmount(parts[0].trimmed());
        const auto price = Core::parseAmount(parts[1].trimmed());
        if (!from || !price || *from <= 0 || *price <= 0)
            return std::nullopt;
        tiers.push_back({*from, *price});
    }
    return tiers;
}

bool isClockTime(QStringView text)
{
    // Both parts need two digits: "09:30" passes, "9:30" and "24:00" do not. promotionProblems
    // relies on this fixed width to compare times as text.
    static const QRegularExpression pattern(u"^([01]\\d|2[0-3]):[0-5]\\d$"_s);
    return pattern.match(text.toString()).hasMatch();
}

// Collects every problem instead of stopping at the first. Only the fields the chosen kind uses
// are checked, so text left over from another kind does no harm.
std::vector<PromotionProblem> promotionProblems(const PromotionEditorState &s)
{
    using P = PromotionPart;
    std::vector<PromotionProblem> messages;
    const auto fail = [&messages](PromotionPart part, QString message) {
        messages.push_back({part, std::move(message)});
    };
    const auto value = Core::parseAmount(s.value);
    const auto n = wholeNumber(s.countN);
    const auto m = wholeNumber(s.countM);

    if (s.name.trimmed().isEmpty())
        fail(P::Name, u"Escribe el nombre"_s);
    if (!s.start)
        fail(P::Dates, u"La fecha de inicio es obligatoria"_s);
    if (!s.end)
        fail(P::Dates, u"La fecha de fin es obligatoria"_s);
    // Equal dates pass, which allows a promotion of a single day.
    if (s.start && s.end && *s.end < *s.start)
        fail(P::Dates, u"La fecha de fin es antes del inicio"_s);
    switch (s.kind) {
    case PromotionKind::Percentage:
        if (!value || *value <= 0 || *value > 100)
            fail(P::Value, u"El porcentaje va de 1 a 100"_s);
        break;
    case PromotionKind::SpecialPrice:
        // Zero is accepted here, unlike for a combo.
        if (!value || *value < 0)
            fail(P::Value, u"Escribe el precio especial"_s);
        break;
    case PromotionKind::Combo:
        if (!value || *value <= 0)
            fail(P::Value, u"Escribe el precio del combo"_s);
        if (s.targets.size() < 2)
            fail(P::Targets, u"Elige al menos 2 piezas del combo"_s);
        break;
    case PromotionKind::TakeNPayM:
        // 2 and 1 or 3 and 2 pass; 2 and 2 fails, since nothing would be free.
        if (!n || !m || *n < 2 || *m < 1 || *m >= *n)
            fail(P::Counts, u"En \"lleva N paga M\", N debe ser mayor que M"_s);
        break;
    case PromotionKind::Loyalty:
        if (!n || *n < 1)
            fail(P::Counts, u"Escribe cuántas visitas hacen falta"_s);
        break;
    case PromotionKind::Tiers: {
        const auto tiers = parseTiers(s.tiers);
        if (!tiers || tiers->empty())
            fail(P::Tiers, u"Escribe los escalones, p. ej. 12=9, 24=8"_s);
        break;
    }
    }
    // A combo is left out because it ignores the scope and has its own check of targets above.
    if (s.kind != PromotionKind::Combo && s.scope != PromotionScope::All && s.targets.isEmpty())
        fail(P::Targets, u"Elige a qué aplica"_s);
    if (s.timeWindow) {
        if (!isClockTime(s.fromTime) || !isClockTime(s.toTime))
            fail(P::Times, u"Horario en formato HH:MM"_s);
        else if (!(s.fromTime < s.toTime))
            fail(P::Times,
                 u"La hora de fin debe ser después del inicio (no puede cruzar la medianoche)"_s);
    }
    return messages;
}

QStringList validatePromotion(const PromotionEditorState &state)
{
    QStringList messages;
    for (const PromotionProblem &problem : promotionProblems(state))
        messages.append(problem.message);
    return messages;
}

// Every key is written each time, with null or an empty array where the kind has no use for it, so
// values of a previous kind do not linger. Text that cannot be read also ends up as null or empty.
// The id is not part of the result.
Core::Json buildPromotionResult(const PromotionEditorState &s)
{
    const bool combo = s.kind == PromotionKind::Combo;
    Core::Json result = Core::Json::object();
    result[W::nombre] = Core::toStd(s.name.trimmed());
    result[W::tipo] = Sale::toWire(s.kind);
    const auto value = Core::parseAmount(s.value);
    result[W::valor] = usesValueField(s.kind) && value ? Core::Json(*value) : Core::Json();
    const auto n = wholeNumber(s.countN);
    const auto m = wholeNumber(s.countM);
    const bool usesN = s.kind == PromotionKind::TakeNPayM || s.kind == PromotionKind::Loyalty;
    result[W::n] = usesN && n ? Core::Json(*n) : Core::Json();
    result[W::m] = s.kind == PromotionKind::TakeNPayM && m ? Core::Json(*m) : Core::Json();
    Core::Json tiers = Core::Json::array();
    if (s.kind == PromotionKind::Tiers) {
        for (const auto &tier : parseTiers(s.tiers).value_or(std::vector<Sale::PromotionTier>{}))
            tiers.push_back({{W::desde, tier.from}, {W::precio, tier.price}});
    }
    result[W::escalones] = tiers;
    // A combo is stored with the scope for everything, yet its pieces are still listed in the
    // targets below.
    result[W::aplica] = Sale::toWire(combo ? PromotionScope::All : s.scope);
    Core::Json targets = Core::Json::array();
    if (combo || s.scope != PromotionScope::All) {
        for (const QString &target : s.targets)
            targets.push_back(Core::toStd(target));
    }
    result[W::objetivos] = targets;
    result[W::fecha_inicio] =
        s.start ? Core::Json(Core::toStd(Core::calendarDate(*s.start))) : Core::Json();
    result[W::fecha_fin] =
        s.end ? Core::Json(Core::toStd(Core::calendarDate(*s.end))) : Core::Json();
    // No chosen weekday is stored as null, not as an empty array.
    if (s.weekdays.empty()) {
        result[W::dias] = nullptr;
    } else {
        Core::Json days = Core::Json::array();
        for (int day : s.weekdays) // std::set: ascending
            days.push_back(day);
        result[W::dias] = days;
    }
    // The times may still hold text after the window is switched off; the flag decides, not the
    // text.
    result[W::hora_inicio] = s.timeWindow ? Core::Json(Core::toStd(s.fromTime)) : Core::Json();
    result[W::hora_fin] = s.timeWindow ? Core::Json(Core::toStd(s.toTime)) : Core::Json();
    return result;
}

TargetOptions promotionTargetOptions(const PromotionEditorState &state,
                                     const PromotionTargetLists &lists)
{
    // The scope is not consulted for a combo, which may mix products and services.
    if (state.kind == PromotionKind::Combo)
        return lists.products + lists.services;
    switch (state.scope) {
    case PromotionScope::Product:
        return lists.products;
    case PromotionScope::Service:
        return lists.services;
    case PromotionScope::Category:
        return lists.categories;
    case PromotionScope::All:
        break;
    }
    return {};
}

QString promotionTargetsSummary(const PromotionEditorState &state, const TargetOptions &options)
{
    if (state.targets.isEmpty())
        return u"Elegir…"_s;
    QStringList names;
    // Names follow the order of the options, not the order of choosing, and an id without an
    // option adds no name.
    for (const TargetOption &option : options)
        if (state.targets.contains(option.id))
            names.append(option.name);
    return names.join(u", "_s);
}

QDate initialPickerDate(const PromotionEditorState &state, bool forStart, const QDate &today)
{
    if (forStart)
        return state.start.value_or(today);
    // Without an end date the picker opens at the start: with a start of 10 May it shows 10 May,
    // and today only when both are unset.
    if (state.end)
        return *state.end;
    return state.start.value_or(today);
}

} // namespace Catalog
