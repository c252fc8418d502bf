#include "business/expenses/expenseform.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Business::ExpenseFormResult;
using Core::Json;

namespace {

// The amount typed into a form: what passes and what shows the notice.
TEST(ExpenseForm, TextAndAmountAboveZeroPass)
{
    struct Case
    {
        const char *text;
        const char *amount;
        std::optional<double> passes; // nothing: the notice
    };
    for (const Case &c : {Case{"Renta", "$1,500", 1500.0}, Case{"Renta", "1,500.50", 1500.5},
                          Case{"  Luz ", "300", 300.0}, Case{"Renta", "0", std::nullopt},
                          Case{"Renta", "-5", std::nullopt}, Case{"Renta", "", std::nullopt},
                          Case{"Renta", "abc", std::nullopt}, Case{"   ", "300", std::nullopt},
                          Case{"", "300", std::nullopt}}) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.amount);
        const ExpenseFormResult result{{u"Concepto"_s, QString::fromUtf8(c.text)},
                                       {u"Dinero destinado"_s, QString::fromUtf8(c.amount)}};
        const auto checked =
            Business::validateExpenseForm(result, u"Concepto"_s, u"Dinero destinado"_s);
        ASSERT_EQ(checked.has_value(), c.passes.has_value());
        if (checked) {
            EXPECT_EQ(checked->amount, *c.passes);
            EXPECT_EQ(checked->text, QString::fromUtf8(c.text).trimmed());
        }
    }
    EXPECT_EQ(Business::expenseFormNotice(u"Concepto"_s),
              u"Escribe Concepto y un monto mayor a cero"_s);
    EXPECT_EQ(Business::expenseFormNotice(u"Nombre"_s),
              u"Escribe Nombre y un monto mayor a cero"_s);
}

TEST(ExpenseForm, PhotoAmountTextAndSince)
{
    EXPECT_EQ(Business::photoFromForm({{u"foto"_s, u"/f/a.jpg"_s}}), u"/f/a.jpg"_s);
    EXPECT_EQ(Business::photoFromForm({{u"foto"_s, QString()}}), std::nullopt);
    EXPECT_EQ(Business::photoFromForm({}), std::nullopt);
    EXPECT_EQ(Business::amountFieldText(1500), u"1500.0"_s);
    EXPECT_EQ(Business::amountFieldText(1500.5), u"1500.5"_s);
    EXPECT_EQ(Business::amountFieldText(0.1 + 0.2), u"0.3"_s);
    // The first day of a month stays in that month whatever the device's zone (UTC−6 here).
    qputenv("TZ", "America/Mexico_City");
    EXPECT_EQ(Business::sinceText(u"2025-03-01"_s), u"Desde marzo 2025"_s);
    EXPECT_EQ(Business::sinceText(u"2025-12-01"_s), u"Desde diciembre 2025"_s);
    qunsetenv("TZ");
    EXPECT_EQ(Business::sumAmounts(Json::parse(R"([{"monto":1500},{"monto":20.5},{}])")), 1520.5);
}

// Today and this month are the device's local ones: an expense of 23:59 counts for its own day.
TEST(ExpenseForm, TodayAndThisMonthEndAtLocalMidnight)
{
    const QTimeZone mexico("America/Mexico_City"); // UTC−6
    const Json rows = Json::parse(R"([
        {"monto": 1,  "creado_en": "2025-03-02T05:59:00+00:00"},
        {"monto": 10, "creado_en": "2025-03-02T06:00:00+00:00"},
        {"monto": 100, "creado_en": "2025-03-02T23:00:00Z"},
        {"monto": 1000, "creado_en": "2025-03-01T05:59:59Z"},
        {"monto": 10000}
    ])");
    const QDateTime afternoon = QDateTime::fromString(u"2025-03-02T18:00:00Z"_s, Qt::ISODate);
    EXPECT_EQ(Business::todayTotal(rows, afternoon, mexico), 110);
    // 05:59 UTC on the 1st is still February in Mexico.
    EXPECT_EQ(Business::monthTotal(rows, afternoon, mexico), 111);
    const QDateTime lateEvening = QDateTime::fromString(u"2025-03-03T05:30:00Z"_s, Qt::ISODate);
    EXPECT_EQ(Business::todayTotal(rows, lateEvening, mexico), 110);
    EXPECT_EQ(Business::todayTotal(rows, afternoon, QTimeZone::utc()), 111);
}

TEST(ExpenseForm, SubtitleIsTheLocalTimeAndTheNote)
{
    const QTimeZone mexico("America/Mexico_City");
    EXPECT_EQ(Business::recordedSubtitle(
                  Json::parse(R"({"creado_en":"2025-03-02T05:59:00Z","notas":" llanta "})"),
                  "notas", mexico),
              u"01/03/25 23:59 · llanta"_s);
    EXPECT_EQ(
        Business::recordedSubtitle(
            Json::parse(R"({"creado_en":"2025-03-02T05:59:00Z","notas":null})"), "notas", mexico),
        u"01/03/25 23:59"_s);
}

} // namespace
