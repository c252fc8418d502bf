#include "business/reports/loadgeneration.h"
#include "business/reports/reporttexts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Business::Reports;
using namespace Qt::StringLiterals;
using Tone = ComparisonNote::Tone;

namespace {

TEST(ReportTexts, TheComparisonNote)
{
    struct Case
    {
        double total, previous;
        const char *text;
        Tone tone;
    };
    const Case cases[] = {
        {1150, 1000, "+15 % vs. periodo anterior", Tone::Good},
        {900, 1000, "-10 % vs. periodo anterior", Tone::Error},
        {1000, 1000, "+0 % vs. periodo anterior", Tone::Good},
        {996, 1000, "0 % vs. periodo anterior", Tone::Error},  // -0.4 % never shows "-0"
        {1005, 1000, "+1 % vs. periodo anterior", Tone::Good}, // +0.5 rounds away from zero
        {995, 1000, "-1 % vs. periodo anterior", Tone::Error}, // -0.5 too
        {0, 1000, "-100 % vs. periodo anterior", Tone::Error},
        {500, 0, "Sin ventas en el periodo anterior", Tone::Default},
        {-50, 100, "-150 % vs. periodo anterior", Tone::Error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(comparisonNote(c.total, c.previous),
                  (ComparisonNote{QString::fromUtf8(c.text), c.tone}));
    }
}

TEST(ReportTexts, LowStockRowsKeepTheStockedProductsAtOrBelowTheirMinimum)
{
    const Json rows = Json::parse(R"([
        {"existencia": 0, "productos": {"nombre": "Sin mínimo", "activo": true, "inventariable": null}},
        {"existencia": 0, "productos": {"nombre": "Sin dato", "activo": true}},
        {"existencia": 2.5, "productos": {"nombre": "Bajo", "existencia_minima": 5, "inventariable": true}},
        {"existencia": 5, "productos": {"nombre": "Justo", "existencia_minima": 5, "inventariable": true}},
        {"existencia": 6, "productos": {"nombre": "Sobra", "existencia_minima": 5, "inventariable": true}},
        {"existencia": -3, "productos": {"nombre": "No se inventaría", "existencia_minima": 5, "inventariable": false}},
        {"existencia": 1, "productos": {"nombre": "Sin mínimo, con algo", "inventariable": true}}
    ])");
    QStringList names;
    for (const Json &row : lowStockRows(rows))
        names << QString::fromStdString(row["productos"]["nombre"].get<std::string>());
    EXPECT_EQ(names, (QStringList{u"Sin mínimo"_s, u"Sin dato"_s, u"Bajo"_s, u"Justo"_s}));
}

TEST(ReportTexts, NumbersAndLabels)
{
    EXPECT_EQ(valueText(Json(12)), u"12"_s);
    EXPECT_EQ(valueText(Json(12.5)), u"12.5"_s);
    EXPECT_EQ(valueText(Json()), u"0"_s);
    EXPECT_EQ(wholeOrShortest(2.5), u"2.5"_s);
    EXPECT_EQ(wholeOrShortest(3.0), u"3"_s);
    EXPECT_EQ(wholeOrShortest(0.1 + 0.2), u"0.30000000000000004"_s);
    EXPECT_EQ(shortestWithPoint(3.0), u"3.0"_s);
    EXPECT_EQ(shortestWithPoint(2.5), u"2.5"_s);
    EXPECT_EQ(shortestWithPoint(-4), u"-4.0"_s);
    EXPECT_EQ(hourLabel(Json(7)), u"07:00"_s);
    EXPECT_EQ(hourLabel(Json(23)), u"23:00"_s);
    EXPECT_EQ(dayLabel(u"2025-03-05"_s), u"5 mar"_s);
    EXPECT_EQ(paymentMethodLabel(u"credito"_s), u"Crédito"_s);
    EXPECT_EQ(paymentMethodLabel(u"vale"_s), u"Vales"_s);
    EXPECT_EQ(paymentMethodLabel(u"cripto"_s), u"cripto"_s);
}

TEST(ReportTexts, FileAndJobNames)
{
    struct Case
    {
        const char *business, *file;
    };
    const Case cases[] = {
        {"Café Niña", "reporte-Caf_Ni_a-2025-03-01-2025-03-30.xlsx"},
        {"Tienda2000", "reporte-Tienda2000-2025-03-01-2025-03-30.xlsx"},
        {"Abarrotes  \"Don Pepe\" / #1", "reporte-Abarrotes_Don_Pepe_1-2025-03-01-2025-03-30.xlsx"},
        {"mi_tienda", "reporte-mi_tienda-2025-03-01-2025-03-30.xlsx"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            workbookFileName(QString::fromUtf8(c.business), QDate(2025, 3, 1), QDate(2025, 3, 30)),
            QString::fromUtf8(c.file));
    EXPECT_EQ(workbookFileName(u"X"_s, QDate(2025, 3, 5), QDate(2025, 3, 5)),
              u"reporte-X-2025-03-05-2025-03-05.xlsx"_s);
    EXPECT_EQ(printJobName(QDate(2025, 3, 5), QDate(2025, 3, 5)),
              u"reporte-2025-03-05-2025-03-05"_s);
    EXPECT_EQ(exportRowCount(Json{{"por_dia", Json::array({1, 2, 3})}, {"top", Json::array({1})}}),
              3);
}

TEST(LoadGeneration, OnlyTheNewestLoadIsCurrent)
{
    LoadGeneration generation;
    const int first = generation.begin();
    const int second = generation.begin();
    EXPECT_FALSE(generation.isCurrent(first));
    EXPECT_TRUE(generation.isCurrent(second));
}

} // namespace
