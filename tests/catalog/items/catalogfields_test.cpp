/*
 * Checks the path of a catalog form's data in both directions: a stored row becomes the texts of
 * the form, and the texts become values, a validation message and finally the row to insert. The
 * functions are called directly, without widgets or a backend, mostly over tables of named cases.
 * A form is a map from a field's label to its text, so the Spanish labels act as keys and must
 * match those of the section exactly. The tests share no state; each builds its sections from a
 * fixed session.
 */
#include "catalog/items/catalogfields.h"
#include "sessions.h"
#include "support.h"

using namespace Qt::StringLiterals;
using namespace CatalogTest;
using Catalog::SectionId;

namespace {

// Returns a reference into `section.fields`, so the section must be a named object that outlives
// the result and not a temporary. An unknown label throws, which fails the test at once when a
// label has been changed.
const Catalog::CatalogField &fieldOf(const Catalog::CatalogSection &section, const QString &label)
{
    for (const auto &f : section.fields)
        if (f.label == label)
            return f;
    throw std::runtime_error("no such field");
}

Catalog::CatalogSection sectionFor(SectionId id)
{
    // Both modules are switched on so that every test sees the sections of the same business,
    // whichever section it asks for.
    return Catalog::catalogSection(id,
                                   session("papeleria", {{"inventario", true}, {"menu", true}}));
}

// The texts a form starts with: values as the backend sent them, lists joined, the label of a fixed
// choice (the first label when the stored value is none of them).
TEST(CatalogFieldText, InitialTexts)
{
    struct Case
    {
        const char *name;
        SectionId section;
        const char *label;
        const char *row; // nullptr = new item
        const char *text;
    } cases[] = {
        {"number as sent", SectionId::Products, "Precio (por pieza, kilo, litro o metro)",
         R"({"precio": 30})", "30"},
        {"decimal as sent", SectionId::Products, "Costo", R"({"costo": 12.5})", "12.5"},
        {"absent column", SectionId::Products, "Costo", R"({})", ""},
        {"new item", SectionId::Products, "Nombre", nullptr, ""},
        {"list joined", SectionId::Menu, "Opciones de preparado (separadas por coma)",
         R"({"atributos": {"opciones": ["a", "b"]}})", "a, b"},
        {"atributos absent", SectionId::Menu, "Tamaño (opcional)", R"({"nombre": "x"})", ""},
        {"fixed choice label", SectionId::Products, "Se vende por", R"({"unidad": "kg"})",
         "Kilo (kg)"},
        {"unknown choice starts on the first", SectionId::Products, "Se vende por",
         R"({"unidad": "caja"})", "Pieza"},
        {"register flag absent starts on Sí", SectionId::Services, "Aparece en caja", nullptr,
         "Sí"},
        {"editable price absent starts on No", SectionId::Services, "Precio editable en caja",
         R"({"atributos": {}})", "No"},
        {"register flag stored false", SectionId::Services, "Aparece en caja",
         R"({"atributos": {"en_caja": false}})", "No"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto section = sectionFor(c.section);
        // The parsed row stays in this optional because the function takes a pointer to it. No row
        // gives a null pointer, which stands for a new item and is not the same as an empty row
        // `{}`.
        const std::optional<Core::Json> row =
            c.row ? std::optional(Core::Json::parse(c.row)) : std::nullopt;
        EXPECT_EQ(Catalog::catalogFieldInitialText(row ? &*row : nullptr,
                                                   fieldOf(section, QString::fromUtf8(c.label))),
                  QString::fromUtf8(c.text));
    }
}

// The opposite direction: what one text becomes when it is saved. For example " a ,, b " is cut at
// its commas into " a ", an empty piece and " b "; the empty one is dropped and the others are
// trimmed, giving ["a","b"].
TEST(CatalogFieldText, StoredValues)
{
    struct Case
    {
        const char *name;
        SectionId section;
        const char *label;
        const char *text;
        const char *value; // nullptr = no value
    } cases[] = {
        {"comma list trimmed, empty pieces dropped", SectionId::Menu,
         "Opciones de preparado (separadas por coma)", " a ,, b ", R"(["a","b"])"},
        {"empty text", SectionId::Products, "Costo", "", nullptr},
        {"decimal comma", SectionId::Products, "Costo", "12,5", "12.5"},
        {"whole number", SectionId::Products, "Existencia mínima", "3", "3"},
        {"fixed choice", SectionId::Services, "Aparece en caja", "No", "false"},
        {"unknown label takes the first choice", SectionId::Products, "Se vende por", "Caja",
         R"("pieza")"},
        {"plain text", SectionId::Products, "Código de barras", "750100", R"("750100")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto section = sectionFor(c.section);
        const QString label = QString::fromUtf8(c.label);
        // The form holds only the field under test, so a result cannot depend on the others.
        const auto value = Catalog::catalogFieldValue({{label, QString::fromUtf8(c.text)}},
                                                      fieldOf(section, label));
        // A null pointer in the table expects no value at all, which is different from a value
        // that is JSON null.
        if (c.value) {
            EXPECT_EQ(value, std::optional(Core::Json::parse(c.value)));
        } else
            EXPECT_FALSE(value);
    }
}

TEST(CatalogFieldText, ValidationMessages)
{
    const auto products = sectionFor(SectionId::Products);
    const QString price = u"Precio (por pieza, kilo, litro o metro)"_s;
    struct Case
    {
        const char *name;
        // Held by value, since the menu case passes a section that exists nowhere else.
        Catalog::CatalogSection section;
        Catalog::FormTexts form;
        std::optional<QString> message;
    } cases[] = {
        {"fine", products, {{u"Nombre"_s, u"Pan"_s}, {price, u"10"_s}}, std::nullopt},
        {"no name", products, {{u"Nombre"_s, u""_s}, {price, u"10"_s}}, u"Escribe nombre"_s},
        {"no price",
         products,
         {{u"Nombre"_s, u"Pan"_s}},
         u"Escribe precio (por pieza, kilo, litro o metro)"_s},
        {"menu price is called costo",
         sectionFor(SectionId::Menu),
         {{u"Nombre"_s, u"Café"_s}},
         u"Escribe costo"_s},
        {"not a number",
         products,
         {{u"Nombre"_s, u"Pan"_s}, {price, u"10"_s}, {u"Costo"_s, u"12,5,0"_s}},
         u"\"12,5,0\" no es un número válido en Costo"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A label missing from the form counts as empty, as in the case without a price. The
        // sentence uses the field's label in lower case, so the same kind of gap reads "precio"
        // for products and "costo" for the menu. One comma is a decimal sign, but "12,5,0" has two
        // and is refused.
        EXPECT_EQ(Catalog::catalogFormMessage(c.section, c.form), c.message);
    }
}

// What a save sends: empty columns as null on update and left out on insert, a missing minimum as
// 0, and the `atributos` map rebuilt on the row's own.
TEST(CatalogValues, UpdateAndInsertRows)
{
    const auto products = sectionFor(SectionId::Products);
    const Catalog::FormTexts form = {{u"Nombre"_s, u"Pan"_s},
                                     {u"Código de barras"_s, u""_s},
                                     {u"Categoría"_s, u"Panes"_s},
                                     {u"Se vende por"_s, u"Kilo (kg)"_s},
                                     {u"Precio (por pieza, kilo, litro o metro)"_s, u"30"_s},
                                     {u"Costo"_s, u""_s},
                                     {u"Existencia mínima"_s, u""_s}};
    // A null row means there are no earlier values to build on. The empty barcode and cost become
    // null, while the empty minimum becomes 0.
    const Core::Json values = Catalog::catalogValues(products, nullptr, form);
    EXPECT_EQ(values,
              Core::Json::parse(R"({"nombre": "Pan", "codigo_barras": null, "categoria": "Panes",
        "unidad": "kg", "precio": 30, "costo": null, "existencia_minima": 0})"));
    // The insert row leaves out the two null columns but keeps the minimum, because 0 is a value,
    // and adds the business's id.
    EXPECT_EQ(Catalog::catalogInsertRow(products, values),
              Core::Json::parse(std::string(R"({"nombre": "Pan",
        "categoria": "Panes", "unidad": "kg", "precio": 30, "existencia_minima": 0, "tenant_id": ")") +
                                tenantA + "\"}"));

    const auto menu = sectionFor(SectionId::Menu);
    // The row's own map holds one attribute the form edits and one it does not know. Emptying the
    // size removes `tamano`, `color` is carried over, and the menu mark and the options are added.
    const Core::Json row =
        Core::Json::parse(R"({"id": "x", "atributos": {"tamano": "Chico", "color": "rojo"}})");
    const Core::Json menuValues =
        Catalog::catalogValues(menu, &row,
                               {{u"Nombre"_s, u"Café"_s},
                                {u"Costo"_s, u"25"_s},
                                {u"Tamaño (opcional)"_s, u""_s},
                                {u"Opciones de preparado (separadas por coma)"_s, u" a ,, b "_s}});
    EXPECT_EQ(menuValues["atributos"],
              Core::Json::parse(R"({"color": "rojo", "menu": true, "opciones": ["a", "b"]})"));
    // A menu item is inserted as not kept in stock, although no field of the form says so.
    EXPECT_EQ(Catalog::catalogInsertRow(menu, menuValues)["inventariable"], false);

    const auto categories = sectionFor(SectionId::Categories);
    // Categories have no such map, so the key must be absent altogether and not sent as an empty
    // object.
    EXPECT_FALSE(Catalog::catalogValues(categories, nullptr, {{u"Nombre"_s, u"Panes"_s}})
                     .contains("atributos"));
}

} // namespace
