#include "sale/selling/scanrule.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Core::Json json(const char *text)
{
    return Core::Json::parse(text);
}

// Names chosen so that "pan" hits two rows and "leche" one; "Queso" is sold by the piece but has a
// scale code, and "Manzana" has its scale code stored with leading zeros.
Sale::SellableCatalog catalog()
{
    return Sale::SellableCatalog(json(R"([
            {"id":"p1","nombre":"Pan blanco","codigo_barras":"7501000000011","sku":"PB-1","precio":30},
            {"id":"p2","nombre":"Pan dulce","codigo_barras":"2001234012341","precio":12},
            {"id":"p3","nombre":"Queso","codigo_barras":"1234","precio":120,"unidad":"pieza"},
            {"id":"p4","nombre":"Manzana","sku":"0005678","precio":40,"unidad":"kg"},
            {"id":"p5","nombre":"Leche","codigo_barras":"7501","precio":25},
            {"id":"p6","nombre":"Ceros","sku":"00000","precio":1}
        ])"),
                                 json(R"([
            {"id":"s1","nombre":"Corte","precio":100},
            {"id":"s2","nombre":"Lavado interno","precio":50,"atributos":{"en_caja":false}}
        ])"),
                                 json(R"([{"id":"m1","nombre":"Paquete 10","precio":900}])"));
}

struct ScanCase
{
    const char *name;
    const char *code;
    Sale::ScanOutcome::Action action;
    const char *itemId; // Add: the row added
    std::optional<double> quantity;
    const char *notice = "";
};

TEST(ResolveScan, FollowsCodeThenLabelThenSingleHit)
{
    using A = Sale::ScanOutcome::Action;
    const ScanCase cases[] = {
        {"barcode", "7501000000011", A::Add, "p1", std::nullopt},
        {"sku, case included", "PB-1", A::Add, "p1", std::nullopt},
        {"sku of another case", "pb-1", A::NotFound, "", std::nullopt, "No se encontró \"pb-1\""},
        // An exact code wins even when the code also has the weighted-label form.
        {"exact wins over the label form", "2001234012341", A::Add, "p2", std::nullopt},
        // Positions 2…6 are 01234 and 7…11 are 01234: 1.234 of the product coded 1234, by the
        // piece.
        {"weighted label", "2901234012349", A::Add, "p3", 1.234},
        {"label against a code with leading zeros", "2005678002505", A::Add, "p4", 0.25},
        // Weight part 00000 is no label: the text is searched as a name and found nowhere.
        {"weight part 00000", "2901234000009", A::NotFound, "", std::nullopt,
         "No se encontró \"2901234000009\""},
        // Item code 00000 is empty without its zeros and never matches the row coded 00000.
        {"item code 00000", "2900000012349", A::NotFound, "", std::nullopt,
         "No se encontró \"2900000012349\""},
        {"two name hits", "pan", A::Nothing, "", std::nullopt},
        {"one name hit", "LECHE", A::Add, "p5", std::nullopt},
        {"service found by name", "corte", A::Add, "s1", std::nullopt},
        {"service not sold at the register", "lavado", A::NotFound, "", std::nullopt,
         "No se encontró \"lavado\""},
        {"membership by name", "paquete", A::Add, "m1", std::nullopt},
        {"empty code does nothing", "", A::Nothing, "", std::nullopt},
    };
    const Sale::SellableCatalog rows = catalog();
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Sale::ScanOutcome outcome = Sale::resolveScan(rows, QString::fromUtf8(c.code));
        EXPECT_EQ(outcome.action, c.action);
        if (c.action == A::Add) {
            ASSERT_GE(outcome.row, 0);
            EXPECT_EQ(rows.at(outcome.row).id, QString::fromUtf8(c.itemId));
        }
        ASSERT_EQ(outcome.quantity.has_value(), c.quantity.has_value());
        if (c.quantity) {
            EXPECT_DOUBLE_EQ(*outcome.quantity, *c.quantity);
        }
        EXPECT_EQ(outcome.notice, QString::fromUtf8(c.notice));
    }
}

TEST(WeightedLabel, ReadsOnlyThirteenDigitCodesStartingWithTwo)
{
    struct Case
    {
        const char *code;
        std::optional<std::pair<QString, double>> expected;
    };
    const Case cases[] = {
        {"2001234012341", std::pair(u"01234"_s, 1.234)},
        {"2X01234000509", std::nullopt},                 // a letter is no digit
        {"2001234000011", std::pair(u"01234"_s, 0.001)}, // the check digit is not read
        {"3001234012341", std::nullopt},
        {"200123401234", std::nullopt},
        {"2001234000000", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto label = Sale::lookupWeightedBarcode(QString::fromUtf8(c.code));
        ASSERT_EQ(label.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(label->first, c.expected->first);
            EXPECT_DOUBLE_EQ(label->second, c.expected->second);
        }
    }
}

TEST(FilterSellableRows, NameIgnoresCaseCodesAreExact)
{
    const Sale::SellableCatalog rows = catalog();
    const auto ids = [&](const char *search) {
        QStringList found;
        const std::optional<std::vector<int>> shown =
            Sale::filterSellableRows(rows, QString::fromUtf8(search));
        for (const int i : *shown)
            found << rows.at(i).id;
        return found.join(u',');
    };
    EXPECT_EQ(ids(""), u"p1,p2,p3,p4,p5,p6,s1,m1"_s);
    EXPECT_EQ(ids("PAN"), u"p1,p2"_s);
    EXPECT_EQ(ids("7501"), u"p5"_s); // a code equal to the text, not contained in it
    EXPECT_EQ(ids("PB-1"), u"p1"_s);
    EXPECT_EQ(ids("pb-1"), u""_s);
}

// The names are searched joined into one text: a match never runs from one name into the next, a
// name with the text twice is one row, every row whose code equals the text comes too (in display
// order, also when several share the code), and a text holding the names' end mark still works.
TEST(FilterSellableRows, OneSearchOverAllNamesKeepsTheRowRule)
{
    const Sale::SellableCatalog rows(json(R"([
            {"id":"a","nombre":"Caja 7501","codigo_barras":"1"},
            {"id":"b","nombre":"Banana","codigo_barras":"7501"},
            {"id":"c","nombre":"nana"},
            {"id":"d","nombre":"Otro","sku":"7501"},
            {"id":"e","nombre":"Raro \uffff fin"}
        ])"),
                                     json("[]"), json("[]"));
    const auto ids = [&](const QString &search) {
        QStringList found;
        const std::optional<std::vector<int>> shown = Sale::filterSellableRows(rows, search);
        for (const int i : *shown)
            found << rows.at(i).id;
        return found.join(u',');
    };
    EXPECT_EQ(ids(u"7501"_s), u"a,b,d"_s);
    EXPECT_EQ(ids(u"NA"_s), u"b,c"_s);
    EXPECT_EQ(ids(u"a"_s), u"a,b,c,e"_s);
    EXPECT_EQ(ids(u"nanan"_s), u""_s); // "Banana" then "nana"
    EXPECT_EQ(ids(u"7501b"_s), u""_s); // "Caja 7501" then "Banana"
    EXPECT_EQ(ids(u"o \uffff f"_s), u"e"_s);
    EXPECT_EQ(ids(u"\uffff"_s), u"e"_s);
}

TEST(FilterSellableRows, StaleFilterStops)
{
    const Sale::SellableCatalog rows = catalog();
    std::atomic<quint64> current{2};
    EXPECT_FALSE(Sale::filterSellableRows(rows, u"pan"_s, &current, 1).has_value());
    EXPECT_TRUE(Sale::filterSellableRows(rows, u"pan"_s, &current, 2).has_value());
}

// A catalog large enough to be decoded in slices: the rows keep their order, and a code or id that
// comes again in a later slice still finds its first row.
TEST(SellableCatalog, LargeCatalogKeepsOrderAndFirstRowWins)
{
    constexpr int products = 50000;
    Core::Json rows = Core::Json::array();
    for (int i = 0; i < products; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({{"id", "p" + n},
                        {"nombre", "Artículo " + n},
                        {"codigo_barras", "B" + std::to_string(i % 20000)},
                        {"precio", i}});
        if (i == 10)
            rows.push_back(7); // not a row: skipped, the next one takes its place
    }
    rows[45001]["id"] = "p7";
    rows[49000]["sku"] = "B3";
    rows[101]["sku"] = "B19000";
    rows[40001]["sku"] = "0042";
    rows[46001]["sku"] = "00042";
    rows[47001].erase("codigo_barras");
    rows[47001]["sku"] = "42";
    const Sale::SellableCatalog catalog(rows, json(R"([{"id":"s1","nombre":"Corte","precio":100},
                 {"id":"s2","nombre":"Lavado","precio":50,"atributos":{"en_caja":false}}])"),
                                        json(R"([{"id":"m1","nombre":"Paquete","precio":900}])"));

    ASSERT_EQ(catalog.size(), products + 2);
    for (const int i : {0, 10, 11, 16383, 16384, 30000, 49999})
        EXPECT_EQ(catalog.at(i).name, u"Artículo "_s + QString::number(i)) << i;
    EXPECT_EQ(catalog.at(products).name, u"Corte"_s);
    EXPECT_EQ(catalog.at(products + 1).kind, Sale::LineKind::Membership);

    struct Case
    {
        const char *lookup;
        QString key;
        int row;
    };
    const Case cases[] = {
        {"code repeated in later slices", u"B19999"_s, 19999},
        {"code repeated as a later sku", u"B3"_s, 3},
        {"sku of an earlier row than the barcode", u"B19000"_s, 100},
        {"code of no row", u"B25000"_s, -1},
        {"id repeated later", u"p7"_s, 7},
        {"id near the end", u"p49999"_s, 49999},
        {"service id", u"s1"_s, products},
        {"service not sold at the register", u"s2"_s, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lookup);
        const bool byId = c.key.startsWith(u'p') || c.key.startsWith(u's');
        EXPECT_EQ(byId ? catalog.firstWithId(c.key) : catalog.firstWithCode(c.key), c.row);
    }
    // "0042", "00042" and then a plain "42": the first of the three wins.
    EXPECT_EQ(catalog.firstProductWithStrippedCode(u"42"_s), 40000);
    EXPECT_EQ(catalog.firstWithCode(u"00042"_s), 46000);
}

} // namespace
