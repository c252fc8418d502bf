/*
 * Feeds small JSON texts to the parser and to the typed readers built on it. The readers turn a
 * missing key or a null into a default value, so a caller can read a row without checking each key
 * first.
 */
#include "core/json/row.h"

#include "support.h"

using namespace Qt::StringLiterals;
using Core::Json;

// The backend's numbers must read back as sent: 5 stays whole, 5.0 stays floating, key order is
// kept.
TEST(JsonRow, KeepsNumberKindsAndKeyOrder)
{
    const auto row = Core::parseJson(QByteArray(R"({"z":5,"a":5.0,"m":"x"})"));
    // Stops the test before the optional is dereferenced below when parsing fails.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(Core::dumpJson(*row), uR"({"z":5,"a":5.0,"m":"x"})"_s);
    EXPECT_TRUE((*row)["z"].is_number_integer());
    EXPECT_TRUE((*row)["a"].is_number_float());
}

TEST(JsonRow, TypedReadsOfMissingOrNullValues)
{
    const Json row = Json::parse(R"({"nombre":"Café","precio":null,"activo":true,"n":3})");
    EXPECT_EQ(Core::text(row, "nombre"), u"Café"_s);
    EXPECT_EQ(Core::text(row, "falta"), QString());
    EXPECT_EQ(Core::number(row, "precio"), 0.0);
    EXPECT_EQ(Core::number(row, "n"), 3.0);
    EXPECT_TRUE(Core::flag(row, "activo"));
    EXPECT_FALSE(Core::flag(row, "falta"));
    // Keeps the difference that number hides: the null precio is 0.0 through number, but has no
    // value here.
    EXPECT_FALSE(Core::maybeNumber(row, "precio").has_value());
    EXPECT_FALSE(Core::parseJson(QByteArray("{no json")).has_value());
}
