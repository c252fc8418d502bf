/*
 * Checks how a business session decides what the catalog shows: the inner tabs, the fields and
 * menu filter of a section, and the subtitle and low-stock mark of a row. Each test builds a
 * session from a business type, module flags and sometimes a model or extra configuration, then
 * asks `catalogTabEntries` or `catalogSection` and compares the Spanish texts exactly. The tab and
 * subtitle tests run from tables whose JSON stays as text until the loop parses it. The last test
 * needs no session and covers the two number formats.
 */
#include "catalog/items/catalogsection.h"
#include "catalog/items/catalogtexts.h"
#include "sessions.h"
#include "support.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace CatalogTest;

namespace {

// Keeps the order of the entries, so a comparison with the expected list fails on a swapped tab as
// well as on a missing one.
QStringList labels(const QList<Catalog::CatalogTabEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.label;
    return out;
}

struct SectionsCase
{
    const char *name;
    const char *giro;
    // JSON object text; `session` stores the parsed value under `modulos` in the configuration.
    const char *modules;
    // Null leaves `modelo_negocio` out of the business row altogether, so the tabs then depend on
    // type and modules alone.
    const char *model;
    // JSON object text whose entries sit beside `modulos` in the configuration; "{}" adds nothing.
    const char *extra;
    QStringList expected;
};

// Which inner tabs a business gets, and in which order, from its modules, type and model.
TEST(CatalogTabEntries, FollowModulesTypeAndModel)
{
    // Promotions show unless the extra configuration sets `promociones` to false, and they come
    // last. Services appear either through the `agenda` module or through the model "servicio"
    // without it. The type matters too: `inventario` gives a grocery the supplies tab, while the
    // food counter with the same module gets categories instead.
    const SectionsCase cases[] = {
        {"grocery with stock",
         "abarrotes",
         R"({"inventario": true})",
         nullptr,
         "{}",
         {u"Productos"_s, u"Compra de insumos"_s, u"Promociones"_s}},
        {"shop with quick sale",
         "papeleria",
         R"({"venta_rapida": true})",
         "producto",
         "{}",
         {u"Productos"_s, u"Categorías"_s, u"Promociones"_s}},
        {"food counter, everything",
         "comida",
         R"({"menu": true, "inventario": true, "agenda": true, "membresias": true})",
         nullptr,
         "{}",
         {u"Menú"_s, u"Productos"_s, u"Categorías"_s, u"Servicios"_s, u"Membresías"_s,
          u"Promociones"_s}},
        {"service model without agenda",
         "spa",
         "{}",
         "servicio",
         "{}",
         {u"Servicios"_s, u"Promociones"_s}},
        {"product model, agenda off",
         "spa",
         R"({"agenda": false})",
         "producto",
         "{}",
         {u"Promociones"_s}},
        {"promotions off, nothing on", "spa", "{}", nullptr, R"({"promociones": false})", {}},
        {"menu only, promotions off",
         "comida",
         R"({"menu": true})",
         nullptr,
         R"({"promociones": false})",
         {u"Menú"_s}},
    };
    for (const SectionsCase &c : cases) {
        // Adds the case name to a failure message, since all the cases fail on the same line.
        SCOPED_TRACE(c.name);
        const auto s =
            session(c.giro, Core::Json::parse(c.modules), c.model, Core::Json::parse(c.extra));
        EXPECT_EQ(labels(Catalog::catalogTabEntries(s)), c.expected);
    }
}

// The field is reached by its index, so adding or moving a field before it breaks this test.
// Groceries get a brand kept in `atributos`, with existing values suggested and no options table;
// the stationery shop gets a category whose options come from `categorias`.
TEST(CatalogTabEntries, ThirdProductFieldFollowsTheBusinessType)
{
    const auto grocery = Catalog::catalogSection(Catalog::SectionId::Products,
                                                 session("abarrotes", {{"inventario", true}}));
    EXPECT_EQ(grocery.fields[2].label, u"Marca"_s);
    EXPECT_TRUE(grocery.fields[2].inAtributos);
    EXPECT_TRUE(grocery.fields[2].suggestExisting);
    EXPECT_FALSE(grocery.fields[2].optionsTable);

    const auto shop = Catalog::catalogSection(Catalog::SectionId::Products,
                                              session("papeleria", {{"inventario", true}}));
    EXPECT_EQ(shop.fields[2].label, u"Categoría"_s);
    EXPECT_EQ(shop.fields[2].optionsTable, u"categorias"_s);
    EXPECT_FALSE(shop.fields[2].inAtributos);
}

// With the menu module on, the two filters are complementary: products leave out what the menu
// section keeps. With stock alone the product section filters nothing.
TEST(CatalogTabEntries, ProductSectionExcludesMenuItemsOnlyWithTheMenuModule)
{
    using Catalog::MenuFilter;
    EXPECT_EQ(
        Catalog::catalogSection(Catalog::SectionId::Products, session("comida", {{"menu", true}}))
            .menuFilter,
        MenuFilter::ExcludeMenu);
    EXPECT_EQ(Catalog::catalogSection(Catalog::SectionId::Products,
                                      session("comida", {{"inventario", true}}))
                  .menuFilter,
              MenuFilter::None);
    EXPECT_EQ(Catalog::catalogSection(Catalog::SectionId::Menu, session("comida", {{"menu", true}}))
                  .menuFilter,
              MenuFilter::OnlyMenu);
}

struct SubtitleCase
{
    const char *name;
    Catalog::SectionId section;
    const char *giro;
    const char *row;
    // UTF-8 text, as it holds accents and middle dots; the loop decodes it with `fromUtf8` before
    // comparing.
    const char *subtitle;
    bool low;
};

// Subtitle parts are joined by " · " and a part without a value is dropped, down to an empty
// subtitle for a menu item with neither size nor options.
TEST(CatalogSectionRows, SubtitleAndLowStockMark)
{
    using Catalog::SectionId;
    const std::string branch = branchA;
    const std::string otherBranch = "0b000000-0000-4000-8000-000000000002";
    // The other branch comes first on purpose of the check: taking the first stock row would give
    // 1, which is below the minimum of 2 and would be marked low. The session's branch has 12.5,
    // so the row must read "Existencia 12.5" and not be low.
    const std::string grocery =
        R"({"nombre": "Pan", "unidad": "kg", "inventariable": true, "existencia_minima": 2,
        "atributos": {"marca": "Bimbo"}, "inventario": [{"sucursal_id": ")" +
        otherBranch + R"(", "existencia": 1}, {"sucursal_id": ")" + branch +
        R"(", "existencia": 12.5}]})";
    // Stock equal to the minimum counts as low: 5 against 5.
    const std::string atMinimum =
        R"({"inventariable": true, "existencia_minima": 5, "inventario": [{"sucursal_id": ")" +
        branch + R"(", "existencia": 5}]})";
    // The `c_str()` pointers stay valid because the strings above outlive this table. Among the
    // rules it fixes: the unit "pieza" is not shown, a missing stock row and a missing minimum
    // both count as 0 and so mark the product low, and a minimum of 9 has no effect on a product
    // that is not stocked.
    const SubtitleCase cases[] = {
        {"grocery product by kg", SectionId::Products, "abarrotes", grocery.c_str(),
         "Bimbo · Por kg · Existencia 12.5 · mín. 2.0", false},
        {"brand only shown for groceries", SectionId::Products, "papeleria", grocery.c_str(),
         "Por kg · Existencia 12.5 · mín. 2.0", false},
        {"no stock row and no minimum is low", SectionId::Products, "papeleria",
         R"({"unidad": "pieza", "inventariable": true})", "Existencia 0.0 · mín. 0.0", true},
        {"at the minimum is low", SectionId::Products, "papeleria", atMinimum.c_str(),
         "Existencia 5.0 · mín. 5.0", true},
        {"not stocked", SectionId::Products, "papeleria",
         R"({"inventariable": false, "existencia_minima": 9})", "Sin inventario", false},
        {"menu item", SectionId::Menu, "comida",
         R"({"atributos": {"tamano": "Grande", "opciones": ["Sin hielo", "Light"]}})",
         "Tamaño: Grande · Opciones: Sin hielo, Light", false},
        {"menu item without extras", SectionId::Menu, "comida",
         R"({"atributos": {"tamano": "", "opciones": []}})", "", false},
        {"inactive category", SectionId::Categories, "papeleria", R"({"activo": false})",
         "Inactiva", false},
        {"active category", SectionId::Categories, "papeleria", R"({"activo": true})",
         "Se elige al dar de alta un producto", false},
        {"service off the register", SectionId::Services, "spa",
         R"({"duracion_minutos": 30, "atributos": {"en_caja": false, "precio_editable": true}})",
         "30 min · No aparece en caja · Precio editable en caja", false},
        {"sessions without days", SectionId::Memberships, "gimnasio",
         R"({"tipo": "sesiones", "sesiones_incluidas": 10})", "10 sesiones", false},
        {"sessions within days", SectionId::Memberships, "gimnasio",
         R"({"tipo": "sesiones", "sesiones_incluidas": 10, "duracion_dias": 30})",
         "10 sesiones en 30 días", false},
        {"validity as sent", SectionId::Memberships, "gimnasio",
         R"({"tipo": "vigencia", "duracion_dias": 12.5})", "12.5 días", false},
    };
    for (const SubtitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The same `inventario` flag serves all the cases, so the menu, service and membership
        // subtitles are expected even though their own modules are not switched on.
        const auto section =
            Catalog::catalogSection(c.section, session(c.giro, {{"inventario", true}}));
        const Core::Json row = Core::Json::parse(c.row);
        EXPECT_EQ(section.subtitle(row), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(section.isLowOnStock(row), c.low);
    }
}

// `numberAsSent` keeps the number as the JSON has it, so 30 stays "30"; `numberWithPoint` gives a
// whole number one decimal, so 5 becomes "5.0".
TEST(CatalogTexts, TwoNumberForms)
{
    EXPECT_EQ(Catalog::numberAsSent(Core::Json::parse("30")), u"30"_s);
    EXPECT_EQ(Catalog::numberAsSent(Core::Json::parse("12.5")), u"12.5"_s);
    // A default-built JSON value is null and must give an empty text, not the word "null".
    EXPECT_EQ(Catalog::numberAsSent(Core::Json()), QString());
    EXPECT_EQ(Catalog::numberWithPoint(5), u"5.0"_s);
    EXPECT_EQ(Catalog::numberWithPoint(2.5), u"2.5"_s);
    EXPECT_EQ(Catalog::numberWithPoint(-3), u"-3.0"_s);
    // 0.1 has no exact binary form, so this fails if the formatter prints more digits than are
    // needed.
    EXPECT_EQ(Catalog::numberWithPoint(0.1), u"0.1"_s);
}

} // namespace
