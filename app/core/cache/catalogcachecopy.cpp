/*
 * Turns catalog JSON into a shared, indexed copy, writes a copy back as text and applies deltas.
 * Decoding makes the rows in parallel slices with makeRow(), then finishKeptCopy() adds the id
 * index and the name order. applyDelta() builds a second copy that shares the row pointers it did
 * not change, so holders of the old copy are unaffected. Index and name order hold positions in
 * the row vector, so they are valid only for the copy they belong to.
 */
#include "core/cache/catalogcachecopy.h"

#include "core/async/parallelslices.h"

#include <QByteArray>

#include <simdjson.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Core::detail {

namespace {

// Id and sort key are read before the row is moved into place; after the move there would be
// nothing left to read them from.
KeptRowPtr makeRow(Json row)
{
    auto kept = std::make_shared<KeptRow>();
    kept->id = idText(row);
    kept->sortKey = sortKeyOf(row);
    kept->row = std::move(row);
    return kept;
}

// Name order; equal names keep their stored order.
struct ByName
{
    const std::vector<KeptRowPtr> *rows;
    bool operator()(std::uint32_t a, std::uint32_t b) const
    {
        const QString &ka = (*rows)[a]->sortKey;
        const QString &kb = (*rows)[b]->sortKey;
        if (ka < kb)
            return true;
        if (kb < ka)
            return false;
        // Breaking ties by position makes this a total order, so std::sort, which is not stable,
        // gives the same result however the rows are sliced.
        return a < b;
    }
};

// The last row with an id wins: ids "7", "9", "7" give 7 -> 2 and 9 -> 1. The keys are views into
// strings owned by the shared rows, so they stay valid while the copy holds those rows, even if
// the row vector itself moves.
void indexRows(KeptCopy &copy)
{
    copy.index.clear();
    copy.index.reserve(copy.rows.size());
    for (std::uint32_t i = 0; i < copy.rows.size(); ++i)
        copy.index.insert_or_assign(std::string_view(copy.rows[i]->id), i);
}

// The index by id and the name order of a copy whose rows are all made. The name order is sorted in
// slices on several threads and then merged, and built while the index is filled.
void finishKeptCopy(KeptCopy &copy)
{
    const size_t count = copy.rows.size();
    copy.byName.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        copy.byName[i] = i;
    std::mutex lock;
    std::vector<std::pair<size_t, size_t>> sorted;
    // This thread reads the rows and writes only the index, while the slices write only the name
    // order, so the two need no lock. The jthread joins when it goes out of scope, so the index is
    // complete on return.
    std::jthread indexing([&copy] { indexRows(copy); });
    forEachSlice(count, [&](size_t first, size_t last) {
        std::sort(copy.byName.begin() + first, copy.byName.begin() + last, ByName{&copy.rows});
        // Guards only the list of finished slices; the sorting itself runs outside the lock.
        const std::lock_guard guard(lock);
        sorted.emplace_back(first, last);
    });
    // Slices finish in any order, and merging needs neighbours, so they are put in order of their
    // start. With slices [0,4), [4,7) and [7,10), the first merge orders [0,7) and the second
    // [0,10).
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        std::inplace_merge(copy.byName.begin(), copy.byName.begin() + sorted[i].first,
                           copy.byName.begin() + sorted[i].second, ByName{&copy.rows});
}

// The value nlohmann's own parser makes of the same text: a non-negative integer is unsigned, and
// a repeated key keeps its first place and takes the last value.
Json toJson(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        Json::array_t items;
        const simdjson::dom::array array = element.get_array().value_unsafe();
        items.reserve(array.size());
        for (simdjson::dom::element item : array)
            items.push_back(toJson(item));
        return Json(std::move(items));
    }
    case Type::OBJECT: {
        Json object = Json::object();
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        object.get_ref<Json::object_t &>().reserve(fields.size());
        // Assigning through the key gives the repeated-key rule: {"a":1,"b":2,"a":3} ends as a =
        // 3, b = 2.
        for (simdjson::dom::key_value_pair field : fields)
            object[std::string(field.key)] = toJson(field.value);
        return object;
    }
    case Type::INT64: {
        const std::int64_t value = element.get_int64().value_unsafe();
        // The fast parser reports 5 as a signed integer; it is stored as unsigned here, while -5
        // stays signed.
        return value >= 0 ? Json(std::uint64_t(value)) : Json(value);
    }
    case Type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case Type::STRING:
        return Json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE:
        break;
    }
    return Json();
}

} // namespace

// A string id is taken without quotes and any other value as its JSON text, so 12 and "12" are the
// same id, and a null id becomes "null".
std::string idText(const Json &row)
{
    if (!row.is_object())
        return {};
    const auto it = row.find("id");
    if (it == row.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

// A name that is not a string sorts by its JSON text, so 12 becomes "12". A missing or null name
// sorts as the word "null", among the other names in n.
QString sortKeyOf(const Json &row)
{
    QString name = u"null"_s;
    if (row.is_object()) {
        const auto it = row.find("nombre");
        if (it != row.end() && it->is_string())
            name = QString::fromStdString(it->get_ref<const std::string &>());
        else if (it != row.end() && !it->is_null())
            name = QString::fromStdString(it->dump());
    }
    return name.toLower();
}

KeptCopyPtr buildKeptCopy(Json::array_t rows)
{
    auto copy = std::make_shared<KeptCopy>();
    // Sized before the slices start, so that each thread only fills its own positions and the
    // vector never grows under them.
    copy->rows.resize(rows.size());
    forEachSlice(rows.size(), [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            copy->rows[i] = makeRow(std::move(rows[i]));
    });
    rows = {};
    finishKeptCopy(*copy);
    return copy;
}

KeptCopyPtr decodeKeptCopy(const QString &text)
{
    return decodeKeptCopyUtf8(text.toUtf8());
}

KeptCopyPtr decodeKeptCopyUtf8(QByteArray utf8)
{
    // The fast parser reads a few bytes past the end of its text: room for them.
    const size_t size = size_t(utf8.size());
    // The parser is told below not to make its own padded copy (the `false`), so this buffer must
    // supply the padding. `size` keeps the real length, and the padding is cut off again before
    // the full parser reads the text.
    utf8.resize(qsizetype(size + simdjson::SIMDJSON_PADDING));
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(utf8.constData(), size, false).get(document) != simdjson::SUCCESS) {
        // What the fast parser refuses (an integer beyond 64 bits, say) the full one may still
        // read.
        utf8.truncate(qsizetype(size));
        std::optional<Json> rows = parseJson(utf8);
        if (!rows || !rows->is_array())
            return nullptr;
        return buildKeptCopy(std::move(rows->get_ref<Json::array_t &>()));
    }
    if (!document.is_array())
        return nullptr;
    // Slices need access by position, which the parser's array only gives by walking it. The
    // elements are light handles into the parser's document, so `parser` must outlive every
    // toJson() call below.
    std::vector<simdjson::dom::element> items;
    const simdjson::dom::array array = document.get_array().value_unsafe();
    for (simdjson::dom::element item : array)
        items.push_back(item);
    auto copy = std::make_shared<KeptCopy>();
    copy->rows.resize(items.size());
    forEachSlice(items.size(), [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            copy->rows[i] = makeRow(toJson(items[i]));
    });
    finishKeptCopy(*copy);
    return copy;
}

QString encodeKeptCopy(const KeptCopy &copy)
{
    return QString::fromStdString(encodeKeptCopyUtf8(copy));
}

std::string encodeKeptCopyUtf8(const KeptCopy &copy)
{
    // What dumpJson() writes for an array: "[", the compact rows separated by ",", "]".
    std::string text;
    text.reserve(copy.rows.size() * 256 + 2);
    // Writing row by row into one string avoids first copying the rows into a JSON array. With
    // `replace`, invalid UTF-8 becomes a replacement character instead of throwing.
    nlohmann::detail::serializer<Json> writer(
        nlohmann::detail::output_adapter<char, std::string>(text), ' ',
        Json::error_handler_t::replace);
    text.push_back('[');
    for (size_t i = 0; i < copy.rows.size(); ++i) {
        if (i)
            text.push_back(',');
        writer.dump(copy.rows[i]->row, false, false, 0);
    }
    text.push_back(']');
    return text;
}

// With byName {2, 0, 1} the result holds rows 2, 0 and 1. The kept rows are only read, so slices
// can copy them side by side.
Json rowsByName(const KeptCopy &copy)
{
    Json::array_t out(copy.byName.size());
    forEachSlice(out.size(), [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            out[i] = copy.rows[copy.byName[i]]->row;
    });
    return Json(std::move(out));
}

// Texts are compared byte by byte, which follows time order only while they share one format. The
// first text found fills an empty `newest`; values that are not strings are passed over.
void considerChanges(const Json &row, std::optional<std::string> &newest)
{
    auto consider = [&newest](const Json &r) {
        if (!r.is_object())
            return;
        const auto it = r.find("actualizado_en");
        if (it != r.end() && it->is_string()) {
            const std::string &v = it->get_ref<const std::string &>();
            if (!newest || v > *newest)
                newest = v;
        }
    };
    consider(row);
    if (row.is_object()) {
        const auto inv = row.find("inventario");
        if (inv != row.end() && inv->is_array())
            for (const auto &stock : *inv)
                consider(stock);
    }
}

std::optional<std::string> newestChange(const KeptCopy &copy)
{
    std::optional<std::string> newest;
    for (const KeptRowPtr &kept : copy.rows)
        considerChanges(kept->row, newest);
    return newest;
}

// Works on positions: those below `keptCount` are old rows, later ones are additions. With old
// rows A, B, C, deleting B and adding D gives gone {0,1,0,0} and new positions A = 0, C = 1, D =
// 2.
AppliedDelta applyDelta(const KeptCopyPtr &old, const std::vector<std::string> &deletedIds,
                        const Json &changed)
{
    const size_t keptCount = old->rows.size();
    std::vector<KeptRowPtr> rows = old->rows;
    std::vector<char> gone(keptCount, 0);
    std::vector<char> replaced(keptCount, 0);
    std::unordered_map<std::string, std::uint32_t> added; // ids that were not in the old copy
    // Does not look at `gone`, so an id deleted earlier in the delta still resolves to its
    // position, and an active row for it comes back there instead of at the end.
    auto find = [&](const std::string &id) -> std::optional<std::uint32_t> {
        if (const auto it = added.find(id); it != added.end())
            return it->second;
        if (const auto it = old->index.find(std::string_view(id)); it != old->index.end())
            return it->second;
        return std::nullopt;
    };

    bool touched = false;
    for (const std::string &id : deletedIds) {
        const auto pos = find(id);
        if (pos && !gone[*pos]) {
            gone[*pos] = 1;
            touched = true;
        }
    }
    if (changed.is_array()) {
        for (const Json &row : changed) {
            // contains() must come before the const operator[], which may not be used with a
            // missing key. Values such as 1 or "true" do not count as active.
            const bool active = row.is_object() && row.contains("activo") &&
                                row["activo"].is_boolean() && row["activo"].get<bool>();
            std::string id = idText(row);
            const auto pos = find(id);
            if (active) {
                if (pos) {
                    // Only the pointer in the working vector changes; the old copy keeps its own
                    // row.
                    rows[*pos] = makeRow(row);
                    gone[*pos] = 0;
                    // `replaced` covers old positions only. An added row that is changed again
                    // already counts as fresh by its position.
                    if (*pos < keptCount)
                        replaced[*pos] = 1;
                } else {
                    added.emplace(std::move(id), std::uint32_t(rows.size()));
                    rows.push_back(makeRow(row));
                    // Must grow together with `rows`, since both are read by the same position.
                    gone.push_back(0);
                }
            } else if (pos) {
                gone[*pos] = 1;
            }
            touched = true;
        }
    }
    if (!touched)
        return {old, false};

    // The rows that stay, in stored order; newPos maps a working position to its new one.
    auto copy = std::make_shared<KeptCopy>();
    std::vector<std::uint32_t> newPos(rows.size(), UINT32_MAX);
    copy->rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (gone[i])
            continue;
        newPos[i] = std::uint32_t(copy->rows.size());
        copy->rows.push_back(std::move(rows[i]));
    }
    indexRows(*copy);

    // Name order without a full sort: the untouched old rows are already in order (positions only
    // shift down, so ties stay in stored order); the replaced and added rows are sorted and merged
    // in.
    std::vector<std::uint32_t> untouched;
    untouched.reserve(copy->rows.size());
    // Replaced rows are left out because their name may have changed, and with it their place.
    for (std::uint32_t p : old->byName)
        if (!gone[p] && !replaced[p])
            untouched.push_back(newPos[p]);
    std::vector<std::uint32_t> fresh;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!gone[i] && (i >= keptCount || replaced[i]))
            fresh.push_back(newPos[i]);
    const ByName byName{&copy->rows};
    std::sort(fresh.begin(), fresh.end(), byName);
    copy->byName.resize(untouched.size() + fresh.size());
    // With "ana" at 0, "eva" at 1 and an added "bea" at 2, untouched {0, 1} and fresh {2} merge
    // into {0, 2, 1}.
    std::merge(untouched.begin(), untouched.end(), fresh.begin(), fresh.end(), copy->byName.begin(),
               byName);
    return {copy, true};
}

} // namespace Core::detail
