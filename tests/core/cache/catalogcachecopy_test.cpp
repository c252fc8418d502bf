#include "core/cache/catalogcachecopy.h"

#include <gtest/gtest.h>

#include <string>

using Core::Json;
using namespace Qt::StringLiterals;

namespace {

// The value's kinds, all the way down: an unsigned and a signed 5 compare equal as values, yet a
// reader that checks is_number_unsigned() tells them apart.
std::string kinds(const Json &value)
{
    std::string out = std::to_string(int(value.type()));
    if (value.is_structured()) {
        out += '(';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_object())
                out += it.key() + ':';
            out += kinds(it.value()) + ',';
        }
        out += ')';
    }
    return out;
}

// The kept copy is read with the fast parser; what it makes of a text must be what the store's own
// parser makes of it, kinds of numbers included, and a text it cannot read is read the slow way.
TEST(KeptCopyDecode, ReadsEveryTextAsTheFullParserDoes)
{
    const char *const texts[] = {
        "[]",
        R"([{"id":"a","nombre":"Ácido \u00e9 \ud83d\ude00 \"x\"\n","precio":10,"neg":-5,"d":10.5,)"
        R"("e":1e3,"z":0,"b":true,"f":false,"n":null,"inventario":[{"existencia":0.25,)"
        R"("sucursal_id":"s1"}],"atributos":{"opciones":["a",["b",{}]],"x":{}}}])",
        R"([{"id":7,"max":18446744073709551615,"min":-9223372036854775808}])",
        R"([{"id":1,"big":123456789012345678901234567890}])", // beyond 64 bits
        R"([{"id":"1","nombre":"a","id":"2"}])",              // a key twice
        R"([1,"x",null,[],{"id":"y"}])",                      // rows that are not objects
        " [ {\"id\" : \"a\" } ] \n",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const std::optional<Json> expected = Core::parseJson(QString::fromUtf8(text));
        ASSERT_TRUE(expected && expected->is_array());
        const Core::detail::KeptCopyPtr copy =
            Core::detail::decodeKeptCopy(QString::fromUtf8(text));
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->rows.size(), expected->size());
        for (size_t i = 0; i < copy->rows.size(); ++i) {
            EXPECT_EQ(copy->rows[i]->row.dump(), (*expected)[i].dump());
            EXPECT_EQ(kinds(copy->rows[i]->row), kinds((*expected)[i]));
            EXPECT_EQ(copy->rows[i]->id, Core::detail::idText((*expected)[i]));
        }
    }
}

TEST(KeptCopyDecode, ATextThatIsNoListIsNoCopy)
{
    for (const char *text : {"", "{\"id\":1}", "[{\"id\":", "[1,]", "\"[]\"", "[] []"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Core::detail::decodeKeptCopy(QString::fromUtf8(text)));
    }
}

// Large copies are built on several threads: the index and the name order must be those of one.
TEST(KeptCopyDecode, ALargeCopyKeepsItsIndexAndNameOrder)
{
    Json rows = Json::array();
    const int count = 40000;
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", std::to_string(i % 39000)}, // the last 1,000 ids come twice
                        {"nombre", i % 3 ? "Producto " + std::to_string(count - i) : "igual"}});
    const Core::detail::KeptCopyPtr copy =
        Core::detail::decodeKeptCopy(QString::fromStdString(rows.dump()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->rows.size(), size_t(count));
    EXPECT_EQ(copy->index.size(), 39000u);
    EXPECT_EQ(copy->index.at("5"), 39005u); // the last row that carries an id
    EXPECT_EQ(copy->index.at("38999"), 38999u);
    ASSERT_EQ(copy->byName.size(), size_t(count));
    for (size_t i = 1; i < copy->byName.size(); ++i) {
        const auto &a = *copy->rows[copy->byName[i - 1]];
        const auto &b = *copy->rows[copy->byName[i]];
        ASSERT_TRUE(a.sortKey < b.sortKey ||
                    (a.sortKey == b.sortKey && copy->byName[i - 1] < copy->byName[i]))
            << i;
    }
}

} // namespace
