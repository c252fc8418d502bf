/*
 * Checks the Spanish sentences that describe a promotion: what it gives, when it runs and between
 * which dates. The three tests share one table type and compare whole strings, so spacing and
 * punctuation count too. Values that cannot be read lead to an empty text or an empty part.
 */
#include "sale/promotions/promotiontexts.h"

#include "salefixtures.h"
#include "support.h"

using namespace SaleTest;

struct TextCase
{
    const char *name;
    const char *fields;
    // Holds accented letters as UTF-8, so comparisons go through fromUtf8.
    const char *text;
};

TEST(PromotionTexts, KindText)
{
    // A percentage shows decimals only when it has a fraction: 15.0 reads 15% but 12.5 reads
    // 12.50%. Money has two decimals and a thousands comma, while tier quantities keep their own
    // decimals unrounded.
    const TextCase cases[] = {
        {"whole percentage", R"({"tipo":"porcentaje","valor":15})", "15% de descuento"},
        {"whole percentage stored as 15.0", R"({"tipo":"porcentaje","valor":15.0})",
         "15% de descuento"},
        {"fractional percentage", R"({"tipo":"porcentaje","valor":12.5})", "12.50% de descuento"},
        {"percentage to two decimals", R"({"tipo":"porcentaje","valor":33.333})",
         "33.33% de descuento"},
        {"percentage without valor", R"({"tipo":"porcentaje"})", "0% de descuento"},
        {"special price", R"({"tipo":"precio","valor":1500})", "Precio especial $1,500.00"},
        {"take n pay m", R"({"tipo":"nxm","n":3,"m":2})", "Lleva 3, paga 2"},
        {"take n pay m, fractions dropped", R"({"tipo":"nxm","n":3.7,"m":2.2})", "Lleva 3, paga 2"},
        {"tiers, highest first",
         R"({"tipo":"mayoreo","escalones":[{"desde":12,"precio":9},{"desde":24,"precio":8}]})",
         "desde 24 a $8.00 c/u, desde 12 a $9.00 c/u"},
        {"tiers with a fractional quantity",
         R"({"tipo":"mayoreo","escalones":[{"desde":0.5,"precio":95.5}]})",
         "desde 0.5 a $95.50 c/u"},
        {"tiers: a quantity is written with all its decimals",
         R"({"tipo":"mayoreo","escalones":[{"desde":2.3333333,"precio":9}]})",
         "desde 2.3333333 a $9.00 c/u"},
        {"no tiers", R"({"tipo":"mayoreo"})", ""},
        {"combo", R"({"tipo":"combo","valor":99.9,"objetivos":["a","b"]})", "Combo en $99.90"},
        {"loyalty", R"({"tipo":"lealtad","n":10})", "Cada 10 visitas, la siguiente gratis"},
        {"unknown kind", R"({"tipo":"regalo","valor":5})", ""},
        {"no kind", R"({"valor":5})", ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        Core::Json row = json(c.fields);
        // Readable dates are set on every row, so an empty text comes from the kind or its missing
        // tiers and not from missing dates.
        row["fecha_inicio"] = "2025-06-01";
        row["fecha_fin"] = "2025-06-30";
        EXPECT_EQ(Sale::describePromotionKind(Sale::PromotionRecord(row)),
                  QString::fromUtf8(c.text));
    }
}

TEST(PromotionTexts, ScheduleText)
{
    // Days are dropped before they are counted: [0,6,9] leaves only 6, which then reads as a
    // single day with "solo". Hours appear only when both ends are stored, and their seconds are
    // cut off.
    const TextCase cases[] = {
        {"every day, every hour", R"({})", ""},
        {"empty weekday list", R"({"dias":[]})", ""},
        {"one day", R"({"dias":[2]})", "solo martes"},
        {"two days, sorted", R"({"dias":[5,1]})", "lunes y viernes"},
        {"three days", R"({"dias":[5,3,1]})", "lunes, miércoles y viernes"},
        {"all seven", R"({"dias":[7,6,5,4,3,2,1]})",
         "lunes, martes, miércoles, jueves, viernes, sábado y domingo"},
        {"hours without days", R"({"hora_inicio":"17:00","hora_fin":"19:00"})", "de 17:00 a 19:00"},
        {"hours stored with seconds", R"({"hora_inicio":"17:00:00","hora_fin":"19:00:00"})",
         "de 17:00 a 19:00"},
        {"only one hour stored", R"({"hora_inicio":"17:00"})", ""},
        {"one day and hours", R"({"dias":[2],"hora_inicio":"17:00","hora_fin":"19:00"})",
         "solo martes, de 17:00 a 19:00"},
        {"days outside the week are not named", R"({"dias":[0,6,9]})", "solo sábado"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sale::describePromotionSchedule(promotion(c.fields)), QString::fromUtf8(c.text));
    }
}

TEST(PromotionTexts, ValidityText)
{
    // An end date that cannot be read leaves the sentence standing with nothing after "al", so the
    // expected text ends in a space.
    const TextCase cases[] = {
        {"a month", R"({"fecha_inicio":"2025-06-01","fecha_fin":"2025-06-30"})",
         "del 01/06/2025 al 30/06/2025"},
        {"dates with a time part",
         R"({"fecha_inicio":"2025-12-24T00:00:00","fecha_fin":"2026-01-06"})",
         "del 24/12/2025 al 06/01/2026"},
        {"an unreadable end date reads empty",
         R"({"fecha_inicio":"2025-06-01","fecha_fin":"junio"})", "del 01/06/2025 al "},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sale::describePromotionValidity(promotion(c.fields)), QString::fromUtf8(c.text));
    }
}
