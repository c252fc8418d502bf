// The receipt's rows as the settings and the sale make them, checked on the content model.
#include "sale/receipt/receiptcontent.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptsettings.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using Sale::ReceiptInput;
using Sale::ReceiptRow;
using Kind = Sale::ReceiptRow::Kind;
using Style = Sale::ReceiptRow::Style;

namespace Sale {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in the namespace
// of ReceiptRow and not in the anonymous one below. It is what makes a failed comparison of rows
// readable: kind and style come out as their enum numbers, followed by both texts in quotes, so
// stray spaces and empty sides show up.
inline void PrintTo(const ReceiptRow &row, std::ostream *os)
{
    *os << int(row.kind) << '/' << int(row.style) << " \"" << row.left.toStdString() << "\" \""
        << row.right.toStdString() << '"';
}
} // namespace Sale

namespace {

// The base sale that the content tests start from and then change one field at a time. Its figures
// agree with each other: a line of 36.00 paid with 50.00 in cash leaves 14.00 of change. They are
// set by hand, so a test that replaces the payments has to set the change as well if it matters
// there.
ReceiptInput oneLineSale()
{
    ReceiptInput input;
    input.customerName = u"Ana López"_s;
    // Expected on the receipt with the day first and no seconds, as 09/03/2026 14:05.
    input.printedAt = QDateTime(QDate(2026, 3, 9), QTime(14, 5), Qt::LocalTime);
    // The folio row is expected to show just the first eight characters, in capitals: Folio
    // A1B2C3D4.
    input.saleId = u"a1b2c3d4-0000-4000-8000-000000000001"_s;
    input.lines = Json::parse(R"([{"descripcion": "Refresco", "cantidad": 2.0, "importe": 36.0}])");
    input.businessName = u"Abarrotes Lupita"_s;
    input.change = 14;
    input.total = 36;
    input.payments = Json::parse(R"([{"metodo": "efectivo", "monto": 50.0}])");
    return input;
}

// Settings enter the input as parsed JSON, so a case can tell the number 58 from the text "58" and
// a missing key from a null one.
QList<ReceiptRow> rowsWith(const char *settingsJson)
{
    ReceiptInput input = oneLineSale();
    input.settings = Json::parse(settingsJson);
    return Sale::receiptContent(input);
}

// Keeps the rows' order and filters by kind alone. With Kind::Left it would also return the
// offline sentence, which is a left row too; for a sale that is not offline the customer row is
// what remains.
QStringList leftTexts(const QList<ReceiptRow> &rows, Kind kind)
{
    QStringList out;
    for (const ReceiptRow &row : rows)
        if (row.kind == kind)
            out << row.left;
    return out;
}

// The centred rows after the gap: the footer.
QStringList footer(const QList<ReceiptRow> &rows)
{
    QStringList out;
    // The business name, the date and the folio are centred as well, so a centred row counts as
    // footer once the gap has gone by. Other kinds after the gap, such as the offline sentence,
    // are passed over.
    bool afterGap = false;
    for (const ReceiptRow &row : rows) {
        if (row.kind == Kind::Gap)
            afterGap = true;
        else if (afterGap && row.kind == Kind::Centred)
            out << row.left;
    }
    return out;
}

// Compares the complete list, which pins the order of the rows as well as their texts. The tests
// further down look at parts of the list, so a row added to or moved in the default receipt has to
// be reflected here.
TEST(ReceiptContent, WithoutSettingsEveryDefaultApplies)
{
    const QList<ReceiptRow> expected = {
        {Kind::Centred, Style::Title, u"Abarrotes Lupita"_s, {}},
        {Kind::Centred, Style::Normal, u"09/03/2026 14:05"_s, {}},
        {Kind::Centred, Style::Normal, u"Folio A1B2C3D4"_s, {}},
        {Kind::Left, Style::Normal, u"Cliente: Ana López"_s, {}},
        {Kind::Rule, Style::Normal, {}, {}},
        {Kind::Amount, Style::Normal, u"2 Refresco"_s, u"$36.00"_s},
        {Kind::Rule, Style::Normal, {}, {}},
        {Kind::Amount, Style::Strong, u"TOTAL"_s, u"$36.00"_s},
        {Kind::Amount, Style::Normal, u"Efectivo"_s, u"$50.00"_s},
        {Kind::Amount, Style::Normal, u"Cambio"_s, u"$14.00"_s},
        {Kind::Gap, Style::Normal, {}, {}},
        {Kind::Centred, Style::Normal, u"¡Gracias por su compra!"_s, {}},
    };
    EXPECT_EQ(Sale::receiptContent(oneLineSale()), expected);
    // A default-built settings object must give the same defaults as a sale without settings: the
    // 80 roll and normal letters.
    const Sale::ReceiptSettings absent;
    EXPECT_EQ(absent.receiptRollWidth(), 80);
    EXPECT_FALSE(absent.receiptLargeLetters());
}

// One settings text together with what it should do to the receipt. Every field is compared in
// each case, so a case about the footer also proves that the title and the customer row stayed as
// they were.
struct SettingsCase
{
    const char *name;
    const char *settings;
    int rollWidth;
    QStringList titles; // the title-style rows
    QStringList footer;
    QStringList lefts; // the left-aligned rows
    // Counts the title too, as it is a centred row. The default is 3: name, date and folio. Two
    // header lines make it 5, and hiding date and folio leaves 1.
    int centredBeforeRule;
};

// Adds nothing to the base; the parametrised macros need a class of its own name to tie the test
// body to its cases.
class ReceiptSettingsCases : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(ReceiptSettingsCases, ShapeTheReceipt)
{
    const SettingsCase &c = GetParam();
    const QList<ReceiptRow> rows = rowsWith(c.settings);
    QStringList titles;
    int centred = 0;
    // Stops at the first rule, which closes the head of the receipt. Without the break the centred
    // footer rows would be added to the count.
    for (const ReceiptRow &row : rows) {
        if (row.kind == Kind::Rule)
            break;
        if (row.style == Style::Title)
            titles << row.left;
        if (row.kind == Kind::Centred)
            ++centred;
    }
    // The rows carry no width, so the roll is asked of the settings object itself, built from the
    // same text.
    EXPECT_EQ(Sale::ReceiptSettings(Json::parse(c.settings)).receiptRollWidth(), c.rollWidth);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(footer(rows), c.footer);
    EXPECT_EQ(leftTexts(rows, Kind::Left), c.lefts);
    EXPECT_EQ(centred, c.centredBeforeRule);
}

// The footer expected whenever the settings have no "pie" key. An empty "pie" is different: it
// prints no footer at all.
const QString kThanks = u"¡Gracias por su compra!"_s;

// A value of the wrong type falls back to the default: "58" as text gives 80, and 0, "false" or
// null hide nothing, since just the JSON value false does. A name of spaces gives way to the
// business name, while " La Esquina " keeps its spaces. The header text holds two lines with
// content, so 3 centred rows become 5; its blank line and final line break add none. The lambda at
// the end names the tests, so case names must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    , ReceiptSettingsCases,
    ::testing::Values(SettingsCase{"roll_58_as_number",
                                   R"({"ancho": 58.0})",
                                   58,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"roll_58_as_text_is_80",
                                   R"({"ancho": "58"})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"blank_name_uses_the_business_row",
                                   R"({"nombre": "  "})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"own_name_kept_as_stored",
                                   R"({"nombre": " La Esquina "})",
                                   80,
                                   {u" La Esquina "_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"empty_footer_prints_none",
                                   R"({"pie": ""})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"footer_lines_skip_empty_ones",
                                   R"({"pie": " a \n\nb"})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {u"a"_s, u"b"_s},
                                   {u"Cliente: Ana López"_s},
                                   3},
                      SettingsCase{"header_lines_trimmed",
                                   R"({"encabezado": "  RFC XAXX010101000\n \nTel. 555 \n"})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   5},
                      SettingsCase{"hidden_lines",
                                   R"({"fecha": false, "folio": false, "cliente": false})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {},
                                   1},
                      SettingsCase{"only_false_hides",
                                   R"({"fecha": 0, "folio": "false", "cliente": null})",
                                   80,
                                   {u"Abarrotes Lupita"_s},
                                   {kThanks},
                                   {u"Cliente: Ana López"_s},
                                   3}),
    [](const auto &info) { return std::string(info.param.name); });

// A sale without a customer has no name at all, and the whole row must go rather than print
// "Cliente:" with nothing after it.
TEST(ReceiptContent, NoCustomerNoCustomerLine)
{
    ReceiptInput input = oneLineSale();
    input.customerName.reset();
    EXPECT_TRUE(leftTexts(Sale::receiptContent(input), Kind::Left).isEmpty());
}

// One sold line as stored and the rows it should give: a single row, or two when it has a
// discount.
struct LineCase
{
    const char *name;
    const char *line;
    QList<std::pair<QString, QString>> rows; // left, right of the line's amount rows
};

class ReceiptLineCases : public ::testing::TestWithParam<LineCase>
{
};

// Total, payments and change stay those of oneLineSale and do not add up with the replaced line.
// That does no harm here, as their rows are filtered out before the comparison.
TEST_P(ReceiptLineCases, PrintAsTheyWereSold)
{
    const LineCase &c = GetParam();
    ReceiptInput input = oneLineSale();
    input.lines = Json::array({Json::parse(c.line)});
    const QList<ReceiptRow> rows = Sale::receiptContent(input);
    QList<std::pair<QString, QString>> amounts;
    // Sold lines, discounts, total, payments and change share the Amount kind, so the sold ones
    // are told apart by text. The labels left out match the base sale; if that were paid by card,
    // "Tarjeta" would have to join the filter. A sold line starts with its quantity and cannot be
    // mistaken for one of them.
    for (const ReceiptRow &row : rows) {
        if (row.kind == Kind::Amount && row.left != u"TOTAL"_s && row.left != u"Efectivo"_s &&
            row.left != u"Cambio"_s)
            amounts.append({row.left, row.right});
    }
    EXPECT_EQ(amounts, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    , ReceiptLineCases,
    ::testing::Values(
        LineCase{
            "no_discount_prints_the_total",
            R"({"descripcion": "Pan", "cantidad": 3, "importe": 15.0, "bruto": 18.0, "descuento": 0})",
            {{u"3 Pan"_s, u"$15.00"_s}}},
        LineCase{
            "discount_without_promotion",
            R"({"descripcion": "Leche", "cantidad": 2, "importe": 39.5, "bruto": 52.0, "descuento": 12.5})",
            {{u"2 Leche"_s, u"$52.00"_s}, {u"   Descuento"_s, u"-$12.50"_s}}},
        LineCase{
            "discount_names_its_promotion",
            R"j({"descripcion": "Leche", "cantidad": 2, "importe": 46.8, "bruto": 52.0, "descuento": 5.2,
                     "promocion": "Lácteos 10% (del 01/03/2026 al 31/03/2026)"})j",
            {{u"2 Leche"_s, u"$52.00"_s},
             {u"   Lácteos 10% (del 01/03/2026 al 31/03/2026)"_s, u"-$5.20"_s}}},
        LineCase{"weighed_line_has_three_decimals_and_unit",
                 R"({"descripcion": "Jamón", "cantidad": 0.75, "unidad": "kg", "importe": 105.0})",
                 {{u"0.750 kg Jamón"_s, u"$105.00"_s}}},
        LineCase{"whole_quantity",
                 R"({"descripcion": "Agua", "cantidad": 2.0, "importe": 24.0})",
                 {{u"2 Agua"_s, u"$24.00"_s}}},
        LineCase{"fraction_without_unit",
                 R"({"descripcion": "Queso", "cantidad": 1.5, "importe": 240.0})",
                 {{u"1.500 Queso"_s, u"$240.00"_s}}},
        LineCase{"missing_quantity_reads_zero",
                 R"({"descripcion": "Bolsa", "importe": 1.0})",
                 {{u"0 Bolsa"_s, u"$1.00"_s}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks the part between the second rule and the gap, where the sale discount, the total, the
// payments and the change follow one another.
TEST(ReceiptContent, PaymentsChangeAndSaleDiscount)
{
    struct Case
    {
        const char *name;
        const char *payments;
        double change;
        double saleDiscount;
        QStringList expected; // rows after the second rule, before the gap
    };
    // Each expected entry joins left and right with a bar, so the reference row, which has no
    // amount, ends in a bare "|". A method without a label, "puntos", prints as stored. A change
    // of 0 gives no "Cambio" row. The total is printed as passed in: with a sale discount of 15 it
    // still reads 36.00, because nothing is subtracted here.
    const Case cases[] = {
        {"labels_including_vouchers_and_unknown",
         R"([{"metodo": "vale", "monto": 20}, {"metodo": "puntos", "monto": 6}, {"metodo": "credito", "monto": 10}])",
         0,
         0,
         {u"TOTAL|$36.00"_s, u"Vales|$20.00"_s, u"puntos|$6.00"_s, u"Crédito|$10.00"_s}},
        {"foreign_currency_reference_and_change",
         R"([{"metodo": "efectivo", "monto": 50, "referencia": "USD 3.00 × 17.50"}])",
         16.5,
         0,
         {u"TOTAL|$36.00"_s, u"Efectivo|$50.00"_s, u"   USD 3.00 × 17.50|"_s, u"Cambio|$16.50"_s}},
        {"sale_discount_before_the_total",
         R"([{"metodo": "tarjeta", "monto": 36}])",
         0,
         15,
         {u"Descuento a la venta|-$15.00"_s, u"TOTAL|$36.00"_s, u"Tarjeta|$36.00"_s}},
        {"missing_amount_reads_zero",
         R"([{"metodo": "cheque"}])",
         0,
         0,
         {u"TOTAL|$36.00"_s, u"Cheque|$0.00"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptInput input = oneLineSale();
        input.payments = Json::parse(c.payments);
        input.change = c.change;
        input.saleDiscount = c.saleDiscount;
        const QList<ReceiptRow> rows = Sale::receiptContent(input);
        QStringList tail;
        // The first rule closes the head and the second closes the sold lines, so rows are
        // collected while the count is 2.
        int rules = 0;
        for (const ReceiptRow &row : rows) {
            if (row.kind == Kind::Rule) {
                ++rules;
                continue;
            }
            // Leaving at the gap keeps the footer out of the collected rows.
            if (row.kind == Kind::Gap)
                break;
            if (rules == 2)
                tail << row.left + u'|' + row.right;
        }
        EXPECT_EQ(tail, c.expected);
    }
}

// Hiding the payment methods drops "Efectivo", but the 14.00 of change is still printed, although
// the payment that explains it is not.
TEST(ReceiptContent, HiddenPaymentsKeepTotalAndChange)
{
    const QList<ReceiptRow> rows = rowsWith(R"({"formas_pago": false})");
    const QStringList amounts = leftTexts(rows, Kind::Amount);
    EXPECT_EQ(amounts, (QStringList{u"2 Refresco"_s, u"TOTAL"_s, u"Cambio"_s}));
}

// The rows are counted from the end, which works because the default footer is a single row: gap,
// sentence, footer. With a footer of two lines both indexes would shift by one.
TEST(ReceiptContent, OfflineSentenceSitsBetweenGapAndFooter)
{
    ReceiptInput input = oneLineSale();
    input.offline = true;
    const QList<ReceiptRow> rows = Sale::receiptContent(input);
    // Has to be the fatal check, since the indexes below would be negative on a shorter list.
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[rows.size() - 3].kind, Kind::Gap);
    EXPECT_EQ(rows[rows.size() - 2],
              (ReceiptRow{Kind::Left,
                          Style::Normal,
                          u"Venta sin conexión: se sincronizará al volver la red."_s,
                          {}}));
    EXPECT_EQ(rows.last().left, kThanks);
}

// Large letters multiply each size by 1.25: 8 becomes 10, 9 becomes 11.25 and 11 becomes 13.75.
// Boldness depends on the style and not on the size.
TEST(ReceiptFonts, LargeLettersEnlargeEveryStyle)
{
    struct Case
    {
        ReceiptRow::Style style;
        bool large;
        qreal points;
        bool bold;
    };
    const Case cases[] = {
        {Style::Normal, false, 8, false},   {Style::Strong, false, 9, true},
        {Style::Title, false, 11, true},    {Style::Normal, true, 10, false},
        {Style::Strong, true, 11.25, true}, {Style::Title, true, 13.75, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << ' ' << c.large);
        const QFont font = Sale::receiptFont(c.style, c.large);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
    }
    // The value is compared exactly, capitals included: "Grande" leaves the normal size.
    EXPECT_TRUE(Sale::ReceiptSettings(Json::parse(R"({"letra": "grande"})")).receiptLargeLetters());
    EXPECT_FALSE(
        Sale::ReceiptSettings(Json::parse(R"({"letra": "Grande"})")).receiptLargeLetters());
}

} // namespace
