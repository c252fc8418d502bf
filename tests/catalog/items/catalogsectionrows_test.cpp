#include "catalog/items/catalogfields.h"
#include "catalog/items/catalogsectionrows.h"
#include "sessions.h"
#include "support.h"

using namespace Qt::StringLiterals;
using namespace CatalogTest;

namespace {

// The list keeps its rows as text and decodes one when it is shown, opened in its menu or edited:
// each row comes back as it was read (its keys in order, whole and fractional numbers as they were
// sent, nested stock and attributes, nulls), so an editor opened on it starts from the stored
// values; and what the search, the low-stock filter and the editor's suggestions read of every row
// is the row's own.
TEST(CatalogSectionRows, GivesBackEachRowAsReadWithWhatTheListSearches)
{
    const auto section = Catalog::catalogSection(Catalog::SectionId::Products,
                                                 session("abarrotes", {{"inventario", true}}));
    const std::string branch = branchA;
    const Core::Json rows = Core::Json::parse(R"([
        {"id":"p1","nombre":"Café Ñandú","codigo_barras":"750100","precio":12.5,"costo":10,
         "existencia_minima":3,"inventariable":true,"activo":true,"unidad":"kg",
         "atributos":{"marca":"Sol","extra":[1,2.0,"x"]},
         "inventario":[{"existencia":2,"sucursal_id":")" +
                                              branch + R"("}]},
        {"id":"p2","nombre":"Agua","codigo_barras":null,"precio":10.0,"costo":null,
         "existencia_minima":1,"inventariable":true,"activo":false,"atributos":{"marca":"Luna"},
         "inventario":[{"existencia":9,"sucursal_id":")" +
                                              branch + R"("}]},
        {"nombre":"Pan","id":"p3","precio":-0.25,"inventariable":false,"atributos":{"marca":"Sol"},
         "inventario":[]}
    ])");
    const Catalog::CatalogSectionRows kept(section, rows);
    ASSERT_EQ(kept.size(), 3);

    struct Expected
    {
        const char *searchName;
        const char *code;
        bool low;
    };
    const Expected expected[] = {
        {"café ñandú", "750100", true}, {"agua", "", false}, {"pan", "", false}};
    for (qsizetype i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        const Core::Json row = kept.row(i);
        EXPECT_EQ(row.dump(), rows[size_t(i)].dump());
        EXPECT_EQ(row, rows[size_t(i)]);
        for (const Catalog::CatalogField &field : section.fields)
            EXPECT_EQ(Catalog::catalogFieldInitialText(&row, field),
                      Catalog::catalogFieldInitialText(&rows[size_t(i)], field))
                << field.label.toStdString();
        EXPECT_EQ(kept.searchName(i), QString::fromUtf8(expected[i].searchName));
        EXPECT_EQ(kept.code(i), QString::fromUtf8(expected[i].code));
        EXPECT_EQ(kept.isLowOnStock(i), expected[i].low);
    }
    EXPECT_EQ(kept.suggestions(u"Marca"_s), (QStringList{u"Luna"_s, u"Sol"_s}));

    // An answer that is not a list holds no rows.
    EXPECT_EQ(Catalog::CatalogSectionRows(section, Core::Json::object()).size(), 0);
}

} // namespace
