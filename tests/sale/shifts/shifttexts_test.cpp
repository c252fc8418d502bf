// What the cash-shift screen derives from stored rows: the reprint's lines and sale discount, the
// list's texts and the cash-cut summary.
#include "core/session/businesssession.h"
#include "sale/promotions/promotionrecord.h"
#include "sale/receipt/receiptcontent.h"
#include "sale/shifts/shiftbook.h"
#include "sale/shifts/shifttexts.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

TEST(ShiftReprint, SaleDiscountIsTheStoredDiscountLessTheLines)
{
    struct Case
    {
        const char *name;
        const char *sale;
        double expected;
    };
    // In the first case 25 less the line's 10 leaves 15, and a null line discount counts as zero.
    // Missing keys count as zero too. The value 0.125 is exact in binary, so it is a true tie
    // between 0.12 and 0.13 and really tests the rounding direction; 3.333 only tests that the
    // result is cut to cents.
    const Case cases[] = {
        {"line_10_of_25",
         R"({"descuento": 25, "venta_detalle": [{"descuento": 10}, {"descuento": null}]})", 15},
        {"only_lines", R"({"descuento": 12.5, "venta_detalle": [{"descuento": 12.5}]})", 0},
        {"no_lines_key", R"({"descuento": 3.333})", 3.33},
        {"half_cent_away_from_zero", R"({"descuento": 0.125, "venta_detalle": []})", 0.13},
        {"absent_everything", R"({})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Sale::rebuiltSaleDiscount(Json::parse(c.sale)), c.expected);
    }
}

TEST(ShiftReprint, LinesGetTheirGrossAmountAndTheKnownPromotionsName)
{
    // The stored "importe" is already net of the discount: 3 × 26.5 = 79.5, less 7.95, is 71.55.
    // The reprint needs the amount before the discount, so it has to be worked out from quantity
    // and unit price.
    const Json sale = Json::parse(R"({"venta_detalle": [
        {"descripcion": "Leche", "cantidad": 3, "precio_unitario": 26.5, "importe": 71.55, "descuento": 7.95,
         "promocion_id": "p1"},
        {"descripcion": "Pan", "cantidad": 1, "precio_unitario": 52, "importe": 47, "descuento": 5, "promocion_id": "gone"},
        {"descripcion": "Bolsa", "importe": 1}
    ]})");
    // Only "p1" is known here. The second line points to "gone", which stands for a promotion that
    // can no longer be looked up.
    QMap<QString, Sale::PromotionRecord> promotions;
    promotions.insert(
        u"p1"_s,
        Sale::PromotionRecord(Json::parse(
            R"({"id": "p1", "nombre": "Lácteos", "fecha_inicio": "2026-03-01", "fecha_fin": "2026-03-31"})")));
    // The third line has neither quantity nor unit price, so its gross amount is 0 even though its
    // "importe" is 1: the net amount is not used as a substitute.
    const Json lines = Sale::rebuildReceiptLines(sale, promotions);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0]["bruto"].get<double>(), 79.5);
    EXPECT_EQ(lines[0]["promocion"], "Lácteos (del 01/03/2026 al 31/03/2026)");
    EXPECT_FALSE(lines[1].contains("promocion")); // an unknown promotion prints as a plain discount
    EXPECT_DOUBLE_EQ(lines[2]["bruto"].get<double>(), 0);
    // A whole quantity prints without decimals.
    EXPECT_EQ(Sale::receiptQuantityText(lines[0]), u"3"_s);
}

TEST(ShiftReprint, PrintsTheSaleAsStoredWithTheCurrentSettings)
{
    // The figures agree with each other: 105 less the whole discount of 25 is 80, and 100 paid
    // less 80 gives 20 change. Of the 25, the line accounts for 10, so 15 must appear as the
    // discount on the sale.
    const Json sale = Json::parse(
        R"({"id": "5f0c1d2e-aaaa-4bbb-8ccc-000000000001", "creado_en": "2026-03-09T20:05:00.000+00:00",
        "total": 80, "descuento": 25, "cambio": 20, "clientes": {"nombre": "Ana"},
        "venta_detalle": [{"descripcion": "Queso", "cantidad": 1, "precio_unitario": 105, "importe": 95, "descuento": 10}],
        "venta_pagos": [{"metodo": "efectivo", "monto": 100, "referencia": null}]})");
    // The ticket settings come from the session, not from the sale, whose stored row holds none.
    Core::BusinessSession session(
        Json::parse(
            R"({"tenant_id": "t", "nombre": "Abarrotes Demo", "configuracion": {"ticket": {"ancho": 58}}})"),
        u"b"_s, u"c"_s);
    const Sale::ReceiptInput input = Sale::reprintInput(sale, {}, session);
    EXPECT_EQ(input.customerName, u"Ana"_s);
    // The printed time is the moment the sale was created, not the moment of the reprint.
    EXPECT_EQ(input.printedAt, QDateTime(QDate(2026, 3, 9), QTime(20, 5), Qt::UTC));
    EXPECT_FALSE(input.offline);
    QStringList amounts;
    // Keeps just the rows with an amount, so headings and other text of the receipt can change
    // without breaking this test.
    for (const Sale::ReceiptRow &row : Sale::receiptContent(input))
        if (row.kind == Sale::ReceiptRow::Kind::Amount)
            amounts << row.left + u'|' + row.right;
    // The line shows its gross 105 with its own discount below it; the rest of the discount
    // follows as a separate row before the total.
    EXPECT_EQ(amounts, (QStringList{u"1 Queso|$105.00"_s, u"   Descuento|-$10.00"_s,
                                    u"Descuento a la venta|-$15.00"_s, u"TOTAL|$80.00"_s,
                                    u"Efectivo|$100.00"_s, u"Cambio|$20.00"_s}));
}

TEST(ShiftList, CancelledSalesAreMarkedAndLeftOutOfWhatWasSold)
{
    // The customer is present in the first sale, null in the second and absent in the third, and
    // the last sale has no lines at all. Sold is 36 + 1250.50 = 1286.50; the cancelled 12 is left
    // out.
    const Json sales = Json::parse(R"([
        {"creado_en": "2026-03-09T20:05:00Z", "total": 36, "estado": "completada", "clientes": {"nombre": "Ana"},
         "venta_detalle": [{"descripcion": "Refresco"}, {"descripcion": "Pan"}]},
        {"creado_en": "2026-03-09T20:15:00Z", "total": 12, "estado": "cancelada", "clientes": null,
         "venta_detalle": [{"descripcion": "Agua"}]},
        {"creado_en": "2026-03-09T20:25:00Z", "total": 1250.5, "estado": "completada", "venta_detalle": []}
    ])");
    EXPECT_EQ(Sale::soldLine(sales), u"Vendido: $1,286.50 en 2 tickets"_s);
    // The title shows local time while the row stores UTC, so the expected hour is converted on
    // the machine that runs the test. A fixed "20:15" would hold only where local time equals UTC.
    const QString local =
        QDateTime(QDate(2026, 3, 9), QTime(20, 15), Qt::UTC).toLocalTime().toString(u"HH:mm"_s);
    EXPECT_EQ(Sale::saleTitle(sales[1]), local + u" · $12.00 · CANCELADA"_s);
    // With a customer the name comes before the articles; without one no separator is left in
    // front of them.
    EXPECT_EQ(Sale::saleSubtitle(sales[0]), u"Ana · Refresco, Pan"_s);
    EXPECT_EQ(Sale::saleSubtitle(sales[1]), u"Agua"_s);
    EXPECT_EQ(Sale::soldLine(Json::array()), u"Vendido: $0.00 en 0 tickets"_s);
}

TEST(ShiftList, TodayStartsAtLocalMidnight)
{
    // Ten minutes before midnight is the telling moment: in a zone behind UTC the UTC date is
    // already the next day, so a day start taken from the UTC date would be wrong.
    const QDateTime lateEvening(QDate(2026, 3, 9), QTime(23, 50), Qt::LocalTime);
    const QDateTime midnight(QDate(2026, 3, 9), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(Sale::startOfTodayUtc(lateEvening.toUTC()), midnight.toUTC().toString(Qt::ISODate));
    // Here the argument is in local time rather than UTC, and the text must still be UTC, marked
    // by its final Z.
    EXPECT_TRUE(Sale::startOfTodayUtc(lateEvening).endsWith(u'Z'));
}

TEST(CashCutSummary, LinesFollowTheAnswerInOrder)
{
    using Kind = Sale::CashCutLine::Kind;
    // The methods are listed in the order of the answer, neither sorted by name nor by amount, and
    // a null amount prints as zero. The difference is counted less expected: 150 − 143.25 = 6.75
    // would be a surplus, whereas the answer says −6.75, which shows that the text repeats the
    // backend's figure instead of computing it.
    const Json answer =
        Json::parse(R"({"resumen": {"ventas": 2, "canceladas": 1, "total_vendido": 58.25,
        "pagos_por_metodo": {"transferencia": 20, "efectivo": 28.25, "tarjeta": null}, "ganancia_estimada": 21.25},
        "efectivo_esperado": 143.25, "efectivo_contado": 150, "diferencia": -6.75})");
    // A negative amount has its sign before the currency symbol. The three indented lines depend
    // on the methods in the answer; without them seven lines remain, the number expected for an
    // empty answer.
    const QList<Sale::CashCutLine> expected = {
        {Kind::Text, u"Ventas: 2 (canceladas 1)"_s},
        {Kind::Text, u"Total vendido: $58.25"_s},
        {Kind::Text, u"  transferencia: $20.00"_s},
        {Kind::Text, u"  efectivo: $28.25"_s},
        {Kind::Text, u"  tarjeta: $0.00"_s},
        {Kind::Text, u"Ganancia estimada: $21.25"_s},
        {Kind::Divider, {}},
        {Kind::Text, u"Efectivo esperado: $143.25"_s},
        {Kind::Text, u"Efectivo contado: $150.00"_s},
        {Kind::Bold, u"Diferencia: -$6.75"_s},
    };
    const QList<Sale::CashCutLine> lines = Sale::cashCutLines(answer);
    // A fatal check, because the loop below indexes both lists with the same position.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].kind, expected[i].kind) << lines[i].text.toStdString();
    }
    // An answer without a summary still shows every line, with zeros.
    EXPECT_EQ(Sale::cashCutLines(Json::object()).size(), 7);
}

} // namespace
