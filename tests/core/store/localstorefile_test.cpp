/*
 * Checks how a store document travels between bytes and StoreValues in both directions. Decoding
 * is driven by a table of documents, each with its verdict and the values that must come out.
 * Encoding is checked by a round trip through an independent JSON parser and through the store's
 * own readers. The last test replays a series of changes on one map, carrying versions and kept
 * encodings from step to step, and compares each result with a full encoding, so its steps depend
 * on their order.
 */
#include "core/store/localstorefile.h"
#include "core/store/localstorereader.h"

#include "support.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Core::detail::StoreValue;
using Core::detail::StoreValues;

namespace {

struct DocumentCase
{
    const char *name;
    QByteArray bytes;
    bool good;
    // Compared for refused documents too: in "kind does not match" the entry `a` says list but
    // holds a text, so it is dropped and the verdict is false, yet `b` must still be delivered.
    StoreValues values;
};

// The store reads its own documents with a fast reader and anything else with the general JSON
// parser; both must agree on what a document holds, including escapes the store itself never
// writes.
TEST(StoreDocument, ReadsEveryWellFormedLayoutAndRefusesTheRest)
{
    // The integer rows sit on both sides of the qint64 limit: 9223372036854775807 is read exactly,
    // one more is refused. 5.0 is refused although its value is whole, because the spelling is
    // that of a floating number.
    const DocumentCase cases[] = {
        {"compact",
         R"({"version":1,"values":{"a":{"t":"text","v":"x"},"n":{"t":"int","v":-7}}})",
         true,
         {{u"a"_s, StoreValue(u"x"_s)}, {u"n"_s, StoreValue(qint64(-7))}}},
        {"blanks and value before kind",
         "{ \"values\" : { \"l\" : { \"v\" : [ \"1\" , \"\" ] , \"t\" : \"list\" } } ,\n  "
         "\"version\" : 1 }\n",
         true,
         {{u"l"_s, StoreValue(QStringList{u"1"_s, QString()})}}},
        {"escapes",
         R"({"version":1,"values":{"e":{"t":"text","v":"\u00e9\/\"\\\b\f\n\r\t\ud83d\ude00\u0000"}}})",
         true,
         {{u"e"_s, StoreValue(u"é/\"\\\b\f\n\r\t😀"_s + QChar(u'\0'))}}},
        {"empty store", R"({"version":1,"values":{}})", true, {}},
        {"empty list",
         R"({"version":1,"values":{"l":{"t":"list","v":[]}}})",
         true,
         {{u"l"_s, StoreValue(QStringList())}}},
        {"largest integer",
         R"({"version":1,"values":{"n":{"t":"int","v":9223372036854775807}}})",
         true,
         {{u"n"_s, StoreValue(std::numeric_limits<qint64>::max())}}},
        {"extra top-level key read by the general parser",
         R"({"version":1,"otro":0,"values":{"a":{"t":"text","v":"x"}}})",
         true,
         {{u"a"_s, StoreValue(u"x"_s)}}},
        {"integer too large",
         R"({"version":1,"values":{"n":{"t":"int","v":9223372036854775808}}})",
         false,
         {}},
        {"floating where an integer belongs",
         R"({"version":1,"values":{"n":{"t":"int","v":5.0}}})",
         false,
         {}},
        {"kind does not match",
         R"({"version":1,"values":{"a":{"t":"list","v":"x"},"b":{"t":"text","v":"y"}}})",
         false,
         {{u"b"_s, StoreValue(u"y"_s)}}},
        {"lone surrogate", R"({"version":1,"values":{"a":{"t":"text","v":"\ud83d"}}})", false, {}},
        {"raw control character",
         QByteArray("{\"version\":1,\"values\":{\"a\":{\"t\":\"text\",\"v\":\"\x01\"}}}"),
         false,
         {}},
        {"trailing garbage", R"({"version":1,"values":{}} x)", false, {}},
        {"no version", R"({"values":{}})", false, {}},
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::detail::DecodedStore decoded = Core::detail::decodeStoreDocument(c.bytes);
        EXPECT_EQ(decoded.good, c.good);
        EXPECT_EQ(decoded.values, c.values);
    }
}

// What the store writes is standard JSON that any parser reads to the same texts.
TEST(StoreDocument, WrittenDocumentsAreStandardJson)
{
    // Holds U+0001 to U+007F, so quotes, backslash and control characters all need correct
    // escaping, followed by characters that take two, three and four bytes in UTF-8.
    QString every;
    for (char16_t c = 1; c < 0x80; ++c)
        every.append(QChar(c));
    every += u"ñ€😀\u2028"_s;
    const StoreValues values{{u"k\"ey"_s, StoreValue(every)},
                             {u"l"_s, StoreValue(QStringList{every, QString()})},
                             {u"n"_s, StoreValue(qint64(-1))}};
    const QByteArray bytes = Core::detail::encodeStoreDocument(values);
    // The last argument turns exceptions off, so malformed output gives a discarded value that the
    // assertion below can report.
    const nlohmann::json doc =
        nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(QString::fromStdString(doc["values"]["k\"ey"]["v"].get<std::string>()), every);
    EXPECT_EQ(Core::detail::decodeStoreDocument(bytes).values, values);
    // Equal values alone would not show this, since decoding can fall back on the general parser
    // when the fast reader gives up.
    EXPECT_TRUE(Core::detail::readStoreDocumentFast(bytes).has_value());
}

// Between writes the encoded text of each value is kept and only changed values are encoded again:
// after any sequence of changes the document must be exactly the one a full encoding gives, never a
// stale entry.
TEST(StoreDocument, KeptEncodingsGiveTheSameDocumentAsAFullEncoding)
{
    struct Step
    {
        const char *name;
        std::function<void(StoreValues &, Core::detail::StoreVersions &)> change;
    };
    quint64 version = 0;
    // The returned change copies key and value but shares the counter, so a version is drawn when
    // the step runs, not when the table is built. `b` gets 2 at first and 5 when it comes back.
    const auto set = [&version](QString key, StoreValue value) {
        return [key, value, &version](StoreValues &values, Core::detail::StoreVersions &versions) {
            values.insert(key, value);
            versions.insert(key, ++version);
        };
    };
    // Removing `b` and restoring the same list checks that a leftover encoding does no harm. The
    // final step adds `c` with no version at all, and it must still appear in the document.
    const Step steps[] = {
        {"first write", set(u"a"_s, StoreValue(u"uno"_s))},
        {"another key", set(u"b"_s, StoreValue(QStringList{u"x"_s, u"y"_s}))},
        {"same key, new text", set(u"a"_s, StoreValue(u"dos \"con comillas\""_s))},
        {"same key, other kind", set(u"a"_s, StoreValue(qint64(7)))},
        {"removed",
         [](StoreValues &values, Core::detail::StoreVersions &versions) {
             values.remove(u"b"_s);
             versions.remove(u"b"_s);
         }},
        {"back again with the old text", set(u"b"_s, StoreValue(QStringList{u"x"_s, u"y"_s}))},
        {"loaded without a version",
         [](StoreValues &values, Core::detail::StoreVersions &) {
             values.insert(u"c"_s, StoreValue(u"sin número"_s));
         }},
    };
    StoreValues values;
    Core::detail::StoreVersions versions;
    // Lives outside the loop on purpose: a fresh one for each step would have nothing stale to
    // reveal.
    Core::detail::EncodedEntries kept;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(values, versions);
        EXPECT_EQ(Core::detail::encodeStoreDocument(values, versions, kept).join(),
                  Core::detail::encodeStoreDocument(values));
    }
}

} // namespace
