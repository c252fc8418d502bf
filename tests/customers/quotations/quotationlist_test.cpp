// The quotations list's filter and order, its counts and summary, the pickers' search texts and the
// cart lines a charged quotation becomes.
#include "core/format/money.h"
#include "customers/quotations/quotationlist.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"

#include "fakeclock.h"

#include <gtest/gtest.h>

using namespace Customers;
using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// The statuses in these tests are judged against this instant. Folio 3 expires exactly then, so
// moving it even slightly earlier makes that row valid and changes the expected lists and counts.
const QDateTime kNow(QDate(2025, 6, 2), QTime(12, 0), Qt::UTC);

Json row(int folio, const char *customer, double total, const char *created, const char *expires,
         const char *charged = nullptr)
{
    Json r = {{"id", "q" + std::to_string(folio)},
              {"folio", folio},
              {"cliente_nombre", customer},
              {"total", total},
              {"creado_en", created},
              {"vence_en", expires}};
    // The key is present in both cases, as JSON null when nothing was charged, so code reading it
    // meets a null and not a missing column.
    r["cobrada_en"] = charged ? Json(charged) : Json(nullptr);
    return r;
}

// Two valid, one charged after it expired (counts as charged), one expired.
Json listRows()
{
    // Later tests pick rows by position (0 is valid, 2 charged, 3 expired), so their order
    // matters. Folio 42 was charged on 15 April and its expiry of 1 May has passed by `kNow`; the
    // charge decides its status.
    return Json::array({row(7, "Rosa Pérez", 500, "2025-05-20T10:00:00Z", "2025-06-19T06:00:00Z"),
                        row(12, "Hugo Díaz", 1500, "2025-05-25T10:00:00Z", "2025-06-24T06:00:00Z"),
                        row(42, "Rosa Luna", 200, "2025-04-01T10:00:00Z", "2025-05-01T06:00:00Z",
                            "2025-04-15T18:00:00Z"),
                        row(3, "Ana Ruiz", 900, "2025-03-01T10:00:00Z", "2025-06-02T12:00:00Z")});
}

std::vector<int> folios(const Json &rows)
{
    std::vector<int> out;
    for (const Json &r : rows)
        out.push_back(r["folio"].get<int>());
    return out;
}

TEST(QuotationList, FiltersByStatusAndSearchAndSorts)
{
    struct Case
    {
        const char *name;
        const char *search, *status, *sort;
        std::vector<int> expected;
    };
    // The totals 1500, 900, 500 and 200 give 12, 3, 7, 42 for `mayor` and the reverse for `menor`.
    // `rosa` is in the names of folios 7 and 42, but 42 is charged and so stays out of the
    // `vigente` tab.
    const Case cases[] = {
        {"valid, newest first", "", "vigente", "recientes", {12, 7}},
        {"valid, oldest first", "", "vigente", "antiguas", {7, 12}},
        {"all, largest first", "", "todas", "mayor", {12, 3, 7, 42}},
        {"all, smallest first", "", "todas", "menor", {42, 7, 3, 12}},
        {"charged after expiry is charged", "", "cobrada", "recientes", {42}},
        {"an expiry equal to now is expired", "", "vencida", "recientes", {3}},
        {"folio text", "cot-0007", "vigente", "recientes", {7}},
        {"plain number inside the folio", "42", "todas", "recientes", {42}},
        {"part of a name, within the tab only", "rosa", "vigente", "recientes", {7}},
        {"a match in another tab is not shown", "ana", "vigente", "recientes", {}},
    };
    const Json rows = listRows();
    const Json before = rows;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json out =
            sortQuotations(rows, QString::fromUtf8(c.search), QString::fromLatin1(c.status),
                           QString::fromLatin1(c.sort), kNow);
        EXPECT_EQ(folios(out), c.expected);
    }
    // Filtering and sorting show in the returned list; the one passed in keeps all its rows in
    // place.
    EXPECT_EQ(rows, before);
}

TEST(QuotationList, CountsSummaryAndRowTexts)
{
    const Json rows = listRows();
    const QuotationCounts counts = countQuotations(rows, kNow);
    EXPECT_EQ(counts.of(u"vigente"_s), 2);
    EXPECT_EQ(counts.of(u"cobrada"_s), 1);
    EXPECT_EQ(counts.of(u"vencida"_s), 1);
    EXPECT_EQ(counts.of(u"todas"_s), 4);
    const QuotationCounts none = countQuotations(Json::array(), kNow);
    EXPECT_EQ(none.of(u"vigente"_s) + none.of(u"todas"_s), 0);

    // A peso sum whatever the currencies; the singular for one row.
    Json usd = row(9, "Eva", 1750, "2025-05-30T10:00:00Z", "2025-06-29T06:00:00Z");
    // `total` is held in pesos even for a dollar quotation: the row shows 1750 / 17.5 = 100
    // dollars, while the summary adds 1750 + 500 = 2250 pesos without converting.
    usd["moneda"] = "USD";
    usd["tipo_cambio"] = 17.5;
    EXPECT_EQ(quotationsSummary(Json::array({usd, rows[0]})),
              u"2 cotizaciones · suman $2,250.00"_s);
    EXPECT_EQ(quotationsSummary(Json::array({usd})), u"1 cotización · suman $1,750.00"_s);
    EXPECT_EQ(quotationRowAmount(usd), u"$100.00 USD"_s);
    EXPECT_EQ(quotationRowAmount(rows[0]), u"$500.00"_s);

    EXPECT_TRUE(quotationRowSubtitle(rows[3], kNow).endsWith(u" · se borra a los 7 días"_s));
    EXPECT_TRUE(quotationRowSubtitle(rows[2], kNow).contains(u"cobrada el "_s));
    EXPECT_TRUE(quotationRowSubtitle(rows[0], kNow).contains(u"vigente hasta "_s));
}

TEST(QuotationPickers, SearchTextsAndChargeFilter)
{
    // Parentheses, percent signs and commas go, the slash stays, and outer spaces are trimmed:
    // `Tornillo (3/8)` becomes `Tornillo 3/8`. Input of spaces alone becomes empty.
    const struct
    {
        const char *typed, *searched;
    } searches[] = {{"Tornillo (3/8)", "Tornillo 3/8"},
                    {"   ", ""},
                    {" 100% algodón, azul ", "100 algodón azul"}};
    for (const auto &s : searches)
        EXPECT_EQ(catalogSearchText(QString::fromUtf8(s.typed)), QString::fromUtf8(s.searched))
            << s.typed;

    const Json seven = row(7, "Rosa Pérez", 500, "2025-05-20T10:00:00Z", "2025-06-19T06:00:00Z");
    // An empty filter lists the row. Case and a trailing space don't count, and a number may match
    // part of the folio text: `7` is found in COT-0007, `0008` is not.
    const struct
    {
        const char *filter;
        bool listed;
    } filters[] = {{"7", true}, {"COT-0007", true}, {"cot-0007 ", true}, {"rosa", true},
                   {"", true},  {"0008", false},    {"hugo", false}};
    for (const auto &f : filters)
        EXPECT_EQ(matchesChargeFilter(seven, QString::fromUtf8(f.filter)), f.listed) << f.filter;

    // Products and services come in one name order, whatever case or accent a name starts with.
    const Json results = catalogResults(
        Json::array({{{"id", "p1"}, {"nombre", "tornillo"}}, {{"id", "p2"}, {"nombre", "Ácido"}}}),
        Json::array({{{"id", "s1"}, {"nombre", "Corte"}}, {{"id", "s2"}, {"nombre", "Afilado"}}}));
    ASSERT_EQ(results.size(), 4u);
    std::vector<std::string> order;
    for (const Json &r : results)
        order.push_back(r["id"].get<std::string>());
    // Comparing raw UTF-8 bytes would give Afilado, Corte, tornillo, Ácido; the order wanted
    // ignores case and accent: Ácido, Afilado, Corte, tornillo.
    EXPECT_EQ(order, (std::vector<std::string>{"p2", "s2", "s1", "p1"}));
    // `tipo` is added by the merge: neither input has it, and it tells which list a result came
    // from.
    EXPECT_EQ(results[0]["tipo"], "producto");
    EXPECT_EQ(results[1]["tipo"], "servicio");
}

TEST(QuotationCharge, DetailRowsBecomeCartLines)
{
    // The id that is set decides the kind: a product id, a service id, or neither for a free
    // concept. The other key may be absent, as in the service row, or null, as in the concept row.
    const Json detail = Json::array({
        {{"producto_id", "p1"},
         {"descripcion", "Tornillo"},
         {"cantidad", 3},
         {"precio_lista", 20},
         {"precio_unitario", 15},
         {"descuento", 5},
         {"nota", "Inoxidable"}},
        {{"servicio_id", "s1"},
         {"descripcion", "Corte"},
         {"cantidad", 1},
         {"precio_lista", nullptr},
         {"precio_unitario", 120},
         {"descuento", 0}},
        {{"producto_id", nullptr},
         {"servicio_id", nullptr},
         {"descripcion", "Instalación"},
         {"cantidad", 1},
         {"precio_lista", 300},
         {"precio_unitario", 250},
         {"descuento", 0}},
    });
    const std::vector<Sale::CartLine> lines = quotationCartLines(detail, 12);
    ASSERT_EQ(lines.size(), 3u);

    // A product quoted below its catalog price keeps both prices; the note stays out of the cart.
    EXPECT_EQ(lines[0].kind, Sale::LineKind::Product);
    EXPECT_EQ(lines[0].itemId, u"p1"_s);
    EXPECT_EQ(lines[0].unitPrice, 15);
    EXPECT_EQ(lines[0].listPrice, 20);
    EXPECT_EQ(lines[0].quantity, 3);
    EXPECT_EQ(lines[0].manualDiscount, 5);
    EXPECT_EQ(lines[0].promotionKey, u"p1"_s);
    EXPECT_FALSE(lines[0].note.has_value());
    EXPECT_FALSE(lines[0].priceEditable);

    // A service without a list price takes its unit price as the list price.
    EXPECT_EQ(lines[1].kind, Sale::LineKind::Service);
    EXPECT_EQ(lines[1].listPrice, 120);
    EXPECT_EQ(lines[1].promotionKey, u"s1"_s);

    // A free concept: the folio after its text, its own new id, list price = unit price, no
    // promotions.
    EXPECT_EQ(lines[2].kind, Sale::LineKind::Concept);
    EXPECT_EQ(lines[2].description, u"Instalación (COT-0012)"_s);
    // The stored list price of 300 is ignored for a concept, unlike the product above, which keeps
    // its 20.
    EXPECT_EQ(lines[2].listPrice, 250);
    EXPECT_FALSE(lines[2].promotionKey.has_value());
    EXPECT_EQ(lines[2].itemId.size(), 36);
    // Converting the same rows again gives another id, so it is not derived from the folio or the
    // text.
    EXPECT_NE(quotationCartLines(detail, 12)[2].itemId, lines[2].itemId);
}

TEST(QuotationCharge, AProductAlreadyInTheCartReceivesTheQuantity)
{
    // Declared before the cart that is built with it, so it is destroyed after it.
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    Sale::CartLine own;
    own.itemId = u"p1"_s;
    own.description = u"Tornillo"_s;
    own.unitPrice = 20;
    own.listPrice = 20;
    own.quantity = 2;
    cart.addCartLine(own);

    cart.addCartLines(quotationCartLines(Json::array({{{"producto_id", "p1"},
                                                       {"descripcion", "Tornillo"},
                                                       {"cantidad", 3},
                                                       {"precio_lista", 20},
                                                       {"precio_unitario", 15},
                                                       {"descuento", 5}}}),
                                         12));
    // The cart's own line wins: 2 + 3 = 5 pieces at its price of 20. The quoted 15 and the
    // discount of 5 are dropped, not averaged in.
    ASSERT_EQ(cart.lineCount(), 1);
    EXPECT_EQ(cart.line(0).quantity, 5);
    EXPECT_EQ(cart.line(0).unitPrice, 20);
    EXPECT_EQ(cart.line(0).manualDiscount, 0);
}

// A quotation with IVA charges what was quoted: the IVA comes as its own line that no discount or
// promotion touches.
TEST(QuotationCharge, AQuotationWithIvaChargesItsQuotedTotal)
{
    TestSupport::FakeClock clock;
    Sale::Cart cart(clock);
    // The IVA is 16 % of the discounted line: 2 × 700 − 20 = 1380, and 1380 × 0.16 = 220.80,
    // together 1600.80. The discount counts once for the line; per unit it would leave 1360. No
    // `total` is given, so the stored IVA is used as it is.
    const Json quotation = {{"id", "q1"}, {"folio", 1}, {"con_iva", true}, {"iva", 220.8}};
    std::vector<Sale::CartLine> lines = quotationCartLines(Json::array({{{"producto_id", "p1"},
                                                                         {"descripcion", "Puerta"},
                                                                         {"cantidad", 2},
                                                                         {"precio_lista", 700},
                                                                         {"precio_unitario", 700},
                                                                         {"descuento", 20}}}),
                                                           1);
    // Must be worked out before it joins `lines`, because it is computed from the quoted lines
    // alone.
    const std::optional<Sale::CartLine> iva = quotationIvaLine(quotation, lines);
    ASSERT_TRUE(iva.has_value());
    lines.push_back(*iva);
    cart.addCartLines(lines);

    EXPECT_EQ(Core::formatMoney(cart.cartTotal()), u"$1,600.80"_s);
    ASSERT_EQ(cart.lineCount(), 2);
    const Sale::CartLine &ivaLine = cart.line(1);
    EXPECT_EQ(ivaLine.kind, Sale::LineKind::Concept);
    EXPECT_EQ(ivaLine.description, u"IVA 16 % · COT-0001"_s);
    EXPECT_FALSE(ivaLine.promotionKey.has_value());
    // Both calls pass the same flags, so the difference comes from the line itself.
    EXPECT_TRUE(Sale::lineMenuActions(cart.line(0), true, false).contains(u"descuento"_s));
    EXPECT_FALSE(Sale::lineMenuActions(ivaLine, true, false).contains(u"descuento"_s));

    struct Case
    {
        const char *name;
        Json row;
    };
    const Case without[] = {
        {"no IVA", {{"folio", 2}, {"con_iva", false}, {"iva", 0}}},
        {"IVA of nothing", {{"folio", 3}, {"con_iva", true}, {"iva", 0}}},
        {"a row without the IVA columns", {{"folio", 4}}},
    };
    // These rows give no line at all, rather than a line of zero; missing columns count as no IVA.
    for (const Case &c : without) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(quotationIvaLine(c.row, {}).has_value());
    }
}

// The quotation sums its lines unrounded, the cart rounds each one: the cents that can open
// between them (half a cent a line at most) are taken up by the IVA line, so the cart charges the
// stored total; a wider gap (figures that are not those of the lines) keeps the stored IVA.
TEST(QuotationCharge, TheIvaLineTakesUpTheCartsRoundingCent)
{
    struct Case
    {
        const char *name;
        double quantity, price;
        int count;
        double iva, total;
        const char *ivaShown, *cartTotal;
    };
    // First case: the cart's lines make 1.12, plus 0.18 is 1.30, one cent short of 1.31, so the
    // IVA rises to 0.19. Second: 7.04 + 1.13 = 8.17 is a cent over, so it falls to 1.12. Third:
    // 44.82 + 7.17 = 51.99 needs two cents more. A total of 50 against 11.60 is far past half a
    // cent for one line, so 1.60 stays.
    const Case cases[] = {
        // 2 × 0.5 × 1.13 = 1.13 quoted; the cart's lines are 0.56 each.
        {"a cent below the quote", 0.5, 1.13, 2, 0.18, 1.31, "$0.19", "$1.31"},
        // 2 × 1.005 × 3.5 = 7.035 quoted (7.04 when rounded once); the cart's lines are 3.52 each.
        {"a cent above the quote", 1.005, 3.5, 2, 1.13, 8.16, "$1.12", "$8.16"},
        // 3 × 1.75 × 8.54 = 44.835 quoted; the cart's lines are 14.94 each, two cents below.
        {"two cents over three lines", 1.75, 8.54, 3, 7.17, 52.01, "$7.19", "$52.01"},
        {"whole figures agree already", 2, 700, 1, 224, 1624, "$224.00", "$1,624.00"},
        {"a total far from the lines", 1, 10, 1, 1.6, 50, "$1.60", "$11.60"},
        {"no total stored", 0.5, 1.13, 2, 0.18, std::nan(""), "$0.18", "$1.30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json detail = Json::array();
        // Separate lines are what opens the gap: merged into one line of quantity 1, the first
        // case would be 1.13 exactly and need no adjustment.
        for (int i = 0; i < c.count; ++i)
            detail.push_back({{"descripcion", "Granel " + std::to_string(i)},
                              {"cantidad", c.quantity},
                              {"precio_unitario", c.price},
                              {"descuento", 0}});
        Json quotation = {{"id", "q1"}, {"folio", 1}, {"con_iva", true}, {"iva", c.iva}};
        // NaN in the table marks a missing total: the key is then left out and the IVA stays as
        // stored, 1.12 + 0.18 = 1.30.
        if (!std::isnan(c.total))
            quotation["total"] = c.total;
        std::vector<Sale::CartLine> lines = quotationCartLines(detail, 1);
        const std::optional<Sale::CartLine> iva = quotationIvaLine(quotation, lines);
        ASSERT_TRUE(iva.has_value());
        // Amounts are compared as formatted money, so the last binary digits of a double can't
        // fail the test.
        EXPECT_EQ(Core::formatMoney(iva->unitPrice), QString::fromUtf8(c.ivaShown));
        lines.push_back(*iva);
        TestSupport::FakeClock clock;
        Sale::Cart cart(clock);
        cart.addCartLines(lines);
        EXPECT_EQ(Core::formatMoney(cart.cartTotal()), QString::fromUtf8(c.cartTotal));
    }
}

} // namespace
