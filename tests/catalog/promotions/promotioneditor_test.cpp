/*
 * Follows a promotion through the editor's free functions: a stored row or a template is turned
 * into a PromotionEditorState by prefillPromotionEditor, changed by the choose and toggle helpers,
 * checked by validatePromotion and written back as JSON by buildPromotionResult. The state is
 * plain data, so the tests set its fields directly and need no window. Setting a field directly
 * skips the side effects of the choose helpers, such as emptying the targets. Messages, JSON keys
 * and template names are compared literally, so a change of wording or order has to be made here
 * too.
 */
#include "catalog/promotions/promotioneditor.h"
#include "catalog/promotions/promotiontemplates.h"

#include "support.h"

using namespace Catalog;
using Sale::PromotionKind;
using Sale::PromotionScope;
using namespace Qt::StringLiterals;

namespace {

// Dereferences the parse result at once, so a literal passed here must be well-formed JSON.
Core::Json row(const char *json)
{
    return *Core::parseJson(QByteArray(json));
}

// A percentage promotion that passes every check; each case spoils what it tests.
PromotionEditorState valid()
{
    // Kind and scope keep their defaults, which behave as a percentage on everything: 10 is within
    // range and no targets are required.
    PromotionEditorState s;
    s.name = u"Promo"_s;
    s.value = u"10"_s;
    s.start = QDate(2025, 6, 1);
    s.end = QDate(2025, 6, 30);
    return s;
}

// One message answers for N equal to M, for M at 0 and for a count that is not whole.
const QString kNxm = u"En \"lleva N paga M\", N debe ser mayor que M"_s;
const QString kClock = u"Horario en formato HH:MM"_s;
const QString kOrder =
    u"La hora de fin debe ser después del inicio (no puede cruzar la medianoche)"_s;

} // namespace

// Compares the full message list, so a missing, additional or reordered message fails the case.
// The blank form fixes the order: name, start date, end date, then what the kind requires.
TEST(PromotionEditorValidation, ListsEveryFailingMessageInOrder)
{
    struct Case
    {
        // Goes to SCOPED_TRACE, which makes a failure inside the shared loop name its case.
        const char *name;
        // Edits a state that is valid before the call, so the expected messages come from this
        // edit alone.
        std::function<void(PromotionEditorState &)> change;
        QStringList messages;
    };
    const Case cases[] = {
        {"blank form",
         [](PromotionEditorState &s) { s = PromotionEditorState{}; },
         {u"Escribe el nombre"_s, u"La fecha de inicio es obligatoria"_s,
          u"La fecha de fin es obligatoria"_s, u"El porcentaje va de 1 a 100"_s}},
        {"valid", [](PromotionEditorState &) {}, {}},
        {"same start and end day", [](PromotionEditorState &s) { s.end = s.start; }, {}},
        {"end before start",
         [](PromotionEditorState &s) { s.end = QDate(2025, 5, 31); },
         {u"La fecha de fin es antes del inicio"_s}},
        {"percent 0.5 passes", [](PromotionEditorState &s) { s.value = u"0.5"_s; }, {}},
        {"percent 100 passes", [](PromotionEditorState &s) { s.value = u"100"_s; }, {}},
        {"percent above 100",
         [](PromotionEditorState &s) { s.value = u"100.5"_s; },
         {u"El porcentaje va de 1 a 100"_s}},
        {"special price 0 passes",
         [](PromotionEditorState &s) {
             // Zero counts as a real special price, unlike for a combo, where the same text is
             // refused.
             s.kind = PromotionKind::SpecialPrice;
             s.value = u"0"_s;
         },
         {}},
        {"special price $1,500 passes",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::SpecialPrice;
             // A currency sign and thousands commas are accepted in an amount; the result test
             // below shows the same text stored as 1500.
             s.value = u"$1,500"_s;
         },
         {}},
        {"special price not a number",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::SpecialPrice;
             s.value = u"abc"_s;
         },
         {u"Escribe el precio especial"_s}},
        {"combo without price and one piece",
         [](PromotionEditorState &s) {
             // Two rules fail together here: a combo price of 0 is refused, and one target is
             // short of the two pieces required. Both are reported, price first.
             s.kind = PromotionKind::Combo;
             s.value = u"0"_s;
             s.targets = {u"a"_s};
         },
         {u"Escribe el precio del combo"_s, u"Elige al menos 2 piezas del combo"_s}},
        {"combo ignores the scope's targets",
         [](PromotionEditorState &s) {
             // Set directly because choosePromotionKind would empty the targets on the way into a
             // combo. Two pieces satisfy the combo rule even with a scope that has targets of its
             // own.
             s.kind = PromotionKind::Combo;
             s.scope = PromotionScope::Product;
             s.targets = {u"a"_s, u"b"_s};
         },
         {}},
        {"nxm 2,1 passes",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::TakeNPayM;
             s.countN = u"2"_s;
             s.countM = u"1"_s;
         },
         {}},
        {"nxm 3,3",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::TakeNPayM;
             s.countN = u"3"_s;
             s.countM = u"3"_s;
         },
         {kNxm}},
        {"nxm 1,0",
         [](PromotionEditorState &s) {
             // N is greater than M here, so comparing the two is not enough to refuse a promotion
             // where nothing is paid.
             s.kind = PromotionKind::TakeNPayM;
             s.countN = u"1"_s;
             s.countM = u"0"_s;
         },
         {kNxm}},
        {"nxm 2.5,1",
         [](PromotionEditorState &s) {
             // 2.5 is above 1, but pieces are counted whole, so the text must not be rounded or
             // cut to 2.
             s.kind = PromotionKind::TakeNPayM;
             s.countN = u"2.5"_s;
             s.countM = u"1"_s;
         },
         {kNxm}},
        {"loyalty without visits",
         [](PromotionEditorState &s) {
             // Loyalty takes its number of visits from countN and asks nothing of countM.
             s.kind = PromotionKind::Loyalty;
             s.countN = u"0"_s;
         },
         {u"Escribe cuántas visitas hacen falta"_s}},
        {"tiers invalid",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::Tiers;
             // The first tier is fine and the second has no price; one bad item is enough to
             // refuse the whole text.
             s.tiers = u"12=9, 24"_s;
         },
         {u"Escribe los escalones, p. ej. 12=9, 24=8"_s}},
        {"tiers blank",
         [](PromotionEditorState &s) {
             s.kind = PromotionKind::Tiers;
             // Blank text parses to an empty list, not to a failure, so validation has to refuse
             // "no tiers" as well as "unreadable tiers". Both give the same message.
             s.tiers = u"  "_s;
         },
         {u"Escribe los escalones, p. ej. 12=9, 24=8"_s}},
        {"scope without targets",
         [](PromotionEditorState &s) { s.scope = PromotionScope::Category; },
         {u"Elige a qué aplica"_s}},
        {"window 17:00-17:00",
         [](PromotionEditorState &s) {
             s.timeWindow = true;
             // Equal times are refused too: the end must be strictly later than the start.
             s.fromTime = u"17:00"_s;
             s.toTime = u"17:00"_s;
         },
         {kOrder}},
        {"window 7:00",
         [](PromotionEditorState &s) {
             s.timeWindow = true;
             // The hour lacks its leading zero. Only the format message is expected, since the
             // order of the times means little until both are readable.
             s.fromTime = u"7:00"_s;
             s.toTime = u"19:00"_s;
         },
         {kClock}},
        {"window 00:00-23:59",
         [](PromotionEditorState &s) {
             s.timeWindow = true;
             // The widest window that can be written, as 24:00 is not a clock time and a window
             // may not cross midnight.
             s.fromTime = u"00:00"_s;
             s.toTime = u"23:59"_s;
         },
         {}},
        {"window off ignores its texts",
         [](PromotionEditorState &s) {
             s.timeWindow = false;
             // Unreadable text may stay in a switched-off window without blocking the save.
             s.fromTime = u"x"_s;
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case keeps one case's edit from leaking into the next.
        PromotionEditorState s = valid();
        c.change(s);
        EXPECT_EQ(validatePromotion(s), c.messages);
    }
}

// parseTiers has three outcomes: the tiers in typed order, an empty list when the text holds no
// items, and nullopt as soon as one item is malformed. Callers must tell the last two apart.
TEST(PromotionEditorTiers, ParsesOnlyWholeTierLists)
{
    using Tiers = std::vector<Sale::PromotionTier>;
    struct Case
    {
        const char *text;
        std::optional<Tiers> tiers;
    };
    // The comma only separates items, so "12=9,5" reads as "12=9" and a lone "5", which fails;
    // decimals need a point, as in 9.50. Quantities may be fractional (0.5), a price of 0 is
    // refused, and "24=8,12=9.50" is not sorted by quantity.
    const Case cases[] = {
        {"12=9, 24=8", Tiers{{12, 9}, {24, 8}}},
        {"24=8,12=9.50", Tiers{{24, 8}, {12, 9.5}}},
        {"0.5=95", Tiers{{0.5, 95}}},
        {"", Tiers{}},
        {" , ", Tiers{}},
        {"12=9, 24", std::nullopt},
        {"12=0", std::nullopt},
        {"12=9,5", std::nullopt},
        {"12=9=8", std::nullopt},
        {"=9", std::nullopt},
        {"doce=9", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTiers(QString::fromUtf8(c.text)), c.tiers);
    }
}

// The text must be exactly HH:MM, from 00:00 to 23:59. Nothing is trimmed or padded for the user.
TEST(PromotionEditorClock, AcceptsOnlyPaddedTwentyFourHourTimes)
{
    for (const char *good : {"00:00", "07:05", "23:59", "19:00"})
        EXPECT_TRUE(isClockTime(QString::fromLatin1(good))) << good;
    // Each text breaks one rule: missing zero, hour past 23, minute past 59, a space before or
    // after, seconds, no colon, and nothing at all.
    for (const char *bad : {"7:00", "24:00", "12:60", " 12:00", "12:00 ", "12:00:00", "1200", ""})
        EXPECT_FALSE(isClockTime(QString::fromLatin1(bad))) << bad;
}

TEST(PromotionEditorPrefill, ReadsAStoredRowTheWayTheFieldsShowIt)
{
    // The row mixes what a stored promotion may hold: a null count, tiers that cannot be used, a
    // number among the text targets, weekdays out of order and times with seconds.
    const PromotionEditorState s = prefillPromotionEditor(row(R"({
        "id":"p1","nombre":"Mayoreo","tipo":"mayoreo","valor":15.0,"n":null,
        "escalones":[{"desde":12,"precio":9.5},{"desde":24,"precio":0},{"desde":48}],
        "aplica":"producto","objetivos":["b","a",7],"fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30",
        "dias":[5,1],"hora_inicio":"17:00:00","hora_fin":"19:00:00"})"));
    // The id is what marks a promotion as existing; the empty object further down has none and
    // counts as new.
    EXPECT_TRUE(s.isExisting());
    EXPECT_EQ(s.name, u"Mayoreo"_s);
    EXPECT_EQ(s.kind, PromotionKind::Tiers);
    // The stored 15.0 is shown without its decimals, while the 9.5 inside the tiers keeps the one
    // it needs.
    EXPECT_EQ(s.value, u"15"_s);
    // A null number opens as an empty field, not as "0".
    EXPECT_EQ(s.countN, QString());
    EXPECT_EQ(s.tiers, u"12=9.5"_s); // the tier at 0 and the one without a price are dropped
    EXPECT_EQ(s.scope, PromotionScope::Product);
    // Targets keep their stored order, and the number 7 becomes text instead of being dropped.
    EXPECT_EQ(s.targets, (QStringList{u"b"_s, u"a"_s, u"7"_s}));
    EXPECT_EQ(s.start, QDate(2025, 6, 1));
    EXPECT_EQ(s.end, QDate(2025, 6, 30));
    // Weekdays live in a set, so the stored order 5, 1 is not kept.
    EXPECT_EQ(s.weekdays, (std::set<int>{1, 5}));
    EXPECT_TRUE(s.timeWindow);
    // The seconds are cut off; with them, isClockTime would refuse a time the user never touched.
    EXPECT_EQ(s.fromTime, u"17:00"_s);
    EXPECT_EQ(s.toTime, u"19:00"_s);

    // An empty object stands for a new promotion: it opens with the defaults and no dates instead
    // of failing on absent keys.
    const PromotionEditorState blank = prefillPromotionEditor(Core::Json::object());
    EXPECT_FALSE(blank.isExisting());
    EXPECT_EQ(blank.kind, PromotionKind::Percentage);
    EXPECT_EQ(blank.scope, PromotionScope::All);
    EXPECT_FALSE(blank.timeWindow);
    EXPECT_FALSE(blank.start);
}

TEST(PromotionEditorResult, WritesEveryKeyAndClearsWhatTheKindDoesNotUse)
{
    // A former nxm row edited into a percentage: n and m must be cleared, not left behind.
    PromotionEditorState s = prefillPromotionEditor(row(R"({
        "id":"p1","nombre":" 2x1 ","tipo":"nxm","n":2,"m":1,"aplica":"categoria","objetivos":["Bebidas"],
        "fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30"})"));
    // Neither kind is a combo, so the category chosen for the old row survives the switch and
    // appears in the result.
    choosePromotionKind(s, PromotionKind::Percentage);
    s.value = u"12.5"_s;
    // Toggled as 5, then 1, yet written as [1,5], because the set sorts them.
    toggleWeekday(s, 5);
    toggleWeekday(s, 1);
    const Core::Json result = buildPromotionResult(s);
    // Comparing the whole object also catches an additional key. The spaces around the name are
    // trimmed, and a window that is off writes both times as null.
    EXPECT_EQ(
        result,
        row(R"({"nombre":"2x1","tipo":"porcentaje","valor":12.5,"n":null,"m":null,"escalones":[],
        "aplica":"categoria","objetivos":["Bebidas"],"fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30",
        "dias":[1,5],"hora_inicio":null,"hora_fin":null})"));

    PromotionEditorState tiers = valid();
    tiers.kind = PromotionKind::Tiers;
    tiers.tiers = u"12=9, 24=8"_s;
    tiers.timeWindow = true;
    tiers.fromTime = u"08:00"_s;
    tiers.toTime = u"12:00"_s;
    const Core::Json t = buildPromotionResult(tiers);
    // The state still holds the "10" from valid(), but tiers have no single value, so null is
    // written.
    EXPECT_TRUE(t["valor"].is_null());
    EXPECT_EQ(t["escalones"], row(R"([{"desde":12.0,"precio":9.0},{"desde":24.0,"precio":8.0}])"));
    // A promotion on everything writes its targets as an empty list, whereas no chosen weekdays
    // are written as null.
    EXPECT_EQ(t["objetivos"], Core::Json::array());
    EXPECT_TRUE(t["dias"].is_null());
    EXPECT_EQ(t["hora_inicio"], "08:00");
    // The result holds only what the editor edits. The id, the tenant and the active flag stay out
    // of it, even for a row that had an id.
    EXPECT_FALSE(t.contains("id") || t.contains("tenant_id") || t.contains("activa"));

    PromotionEditorState combo = valid();
    // The scope has to be chosen before the targets are filled in, because a change of scope
    // empties them.
    choosePromotionScope(combo, PromotionScope::Product);
    combo.targets = {u"p2"_s, u"p1"_s};
    choosePromotionKind(combo, PromotionKind::Combo); // into a combo: the targets go
    EXPECT_TRUE(combo.targets.isEmpty());
    combo.targets = {u"p2"_s, u"s1"_s};
    combo.value = u"$1,500"_s;
    const Core::Json c = buildPromotionResult(combo);
    // The scope was Product, but a combo is defined by its pieces, so it is stored as applying to
    // everything.
    EXPECT_EQ(c["aplica"], "todo");
    EXPECT_EQ(c["valor"], 1500.0);
    // Pieces are written in the order chosen, and products and services share the one list.
    EXPECT_EQ(c["objetivos"], row(R"(["p2","s1"])"));
}

// Targets are ids that make sense only for the list they were picked from. They are emptied when a
// choice changes that list and kept otherwise.
TEST(PromotionEditorChoices, KindAndScopeChangesKeepOrEmptyTheTargets)
{
    PromotionEditorState s = valid();
    s.scope = PromotionScope::Product;
    s.targets = {u"a"_s};
    choosePromotionKind(s, PromotionKind::SpecialPrice); // neither is a combo
    EXPECT_EQ(s.targets, QStringList{u"a"_s});
    EXPECT_EQ(s.value, u"10"_s); // the typed value carries over
    // Choosing the current scope again is no change, so it must not cost the user the targets.
    choosePromotionScope(s, PromotionScope::Product);
    EXPECT_EQ(s.targets, QStringList{u"a"_s});
    // Product ids would match nothing among the services, so they are dropped.
    choosePromotionScope(s, PromotionScope::Service);
    EXPECT_TRUE(s.targets.isEmpty());
}

TEST(PromotionEditorTargets, OptionsFollowKindAndScopeAndTheButtonNamesOnlyOfferedOnes)
{
    PromotionTargetLists lists;
    lists.products = {{u"p1"_s, u"Coca"_s}, {u"p2"_s, u"Pan"_s}};
    lists.services = {{u"s1"_s, u"Corte"_s}};
    lists.categories = {{u"Bebidas"_s, u"Bebidas"_s}};
    PromotionEditorState s = valid();
    // A promotion on everything has nothing to pick, so no options are offered.
    EXPECT_TRUE(promotionTargetOptions(s, lists).isEmpty());
    s.scope = PromotionScope::Category;
    EXPECT_EQ(promotionTargetOptions(s, lists), lists.categories);
    // The scope is still Category here; the combo overrides it and offers products first, then
    // services.
    s.kind = PromotionKind::Combo;
    EXPECT_EQ(promotionTargetOptions(s, lists), lists.products + lists.services);

    EXPECT_EQ(promotionTargetsSummary(s, promotionTargetOptions(s, lists)), u"Elegir…"_s);
    // Names follow the order of the options, not of the choice: s1 was picked first, yet Coca
    // comes before Corte. An id that is no longer offered is left out of the text.
    s.targets = {u"s1"_s, u"gone"_s, u"p1"_s};
    EXPECT_EQ(promotionTargetsSummary(s, promotionTargetOptions(s, lists)), u"Coca, Corte"_s);
}

TEST(PromotionEditorDates, PickerStartsFromTheDatesAlreadyChosen)
{
    // Today is passed in, so the result does not depend on the day the test runs.
    const QDate today(2025, 3, 3);
    PromotionEditorState s;
    // The flag is true for the start date and false for the end date. The end picker falls back
    // from the end date to the start date, then to today.
    EXPECT_EQ(initialPickerDate(s, true, today), today);
    EXPECT_EQ(initialPickerDate(s, false, today), today);
    s.start = QDate(2025, 6, 1);
    EXPECT_EQ(initialPickerDate(s, false, today), QDate(2025, 6, 1));
    s.end = QDate(2025, 6, 30);
    EXPECT_EQ(initialPickerDate(s, false, today), QDate(2025, 6, 30));
}

TEST(PromotionTemplates, ByBusinessTypeInTableOrder)
{
    struct Case
    {
        const char *type;
        QStringList names;
    };
    // A business type without templates, or an empty one, gives an empty list and no error.
    const Case cases[] = {
        {"barberia",
         {u"Martes del cliente"_s, u"Quinta visita gratis"_s, u"Descuento estudiante"_s}},
        {"abarrotes",
         {u"2x1 en bebidas"_s, u"3x2 en botanas"_s, u"Mayoreo por caja"_s, u"Combo desayuno"_s}},
        {"alberca", {u"Descuento hermanos"_s, u"Inscripción de verano"_s}},
        {"ferreteria", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        QStringList names;
        for (const Core::Json &t : promotionTemplates(QString::fromLatin1(c.type)))
            names.append(Core::text(t, "nombre"));
        EXPECT_EQ(names, c.names);
    }
    // Counts over the eleven listed types, so a template added or removed for one of them must be
    // matched in the total below.
    int count = 0;
    for (const char *type :
         {"abarrotes", "papeleria", "farmacia", "comida_rapida", "barberia", "spa", "gimnasio",
          "autolavado", "consultorio", "escuela_manejo", "alberca"}) {
        for (const Core::Json &t : promotionTemplates(QString::fromLatin1(type))) {
            ++count;
            // An id would make the editor take the template for an existing promotion, and the
            // dates are left for the user to choose.
            EXPECT_FALSE(t.contains("id") || t.contains("fecha_inicio") || t.contains("fecha_fin"))
                << t.dump();
        }
    }
    EXPECT_EQ(count, 29);
}

TEST(PromotionTemplates, PrefillAndSaveAsTheEditorWouldStoreThem)
{
    const auto barber = promotionTemplates(u"barberia"_s);
    // Templates are picked by position, so reordering the table breaks this test as well as the
    // one above.
    PromotionEditorState loyalty = prefillPromotionEditor(barber[1]);
    // Templates have no dates, so both must be set before validation can pass.
    loyalty.start = QDate(2025, 6, 1);
    loyalty.end = QDate(2025, 6, 30);
    ASSERT_TRUE(validatePromotion(loyalty).isEmpty());
    const Core::Json saved = buildPromotionResult(loyalty);
    EXPECT_EQ(saved["tipo"], "lealtad");
    // The fifth visit is the free one, so the number stored is 4.
    EXPECT_EQ(saved["n"], 4);
    EXPECT_TRUE(saved["m"].is_null());
    EXPECT_TRUE(saved["valor"].is_null());
    EXPECT_EQ(saved["aplica"], "todo");
    EXPECT_EQ(saved["objetivos"], Core::Json::array());
    // Tuesday is 2, which means weekdays count from Monday as 1.
    EXPECT_EQ(prefillPromotionEditor(barber[0]).weekdays, std::set<int>{2});

    // The wholesale starter's tier at price 0 opens empty, so the user must write the tiers.
    const PromotionEditorState wholesale =
        prefillPromotionEditor(promotionTemplates(u"abarrotes"_s)[2]);
    EXPECT_EQ(wholesale.tiers, QString());
    // Looks for one message instead of the full list, because the missing dates are reported as
    // well.
    EXPECT_TRUE(
        validatePromotion(wholesale).contains(u"Escribe los escalones, p. ej. 12=9, 24=8"_s));

    const PromotionEditorState happy =
        prefillPromotionEditor(promotionTemplates(u"comida_rapida"_s)[2]);
    EXPECT_TRUE(happy.timeWindow);
    EXPECT_EQ(happy.fromTime, u"17:00"_s);
    EXPECT_EQ(happy.targets, QStringList{u"Bebidas"_s});
    EXPECT_EQ(happy.scope, PromotionScope::Category);

    // Editing the copy never changes the table.
    auto copy = promotionTemplates(u"barberia"_s);
    // Writes into the returned list, then asks for the templates again to show that each caller
    // gets its own copy.
    copy[0]["nombre"] = "x";
    EXPECT_EQ(Core::text(promotionTemplates(u"barberia"_s)[0], "nombre"), u"Martes del cliente"_s);
}
