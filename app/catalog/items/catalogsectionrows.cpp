/*
 * Packs the rows of one read into a single text buffer, with search names, codes, stock flags and
 * suggestions beside it. The constructor first lets threads fill separate stretches of rows, then
 * joins the stretches in order and shifts their offsets to their place in the whole buffer.
 * Reading a row cuts the text between two neighbouring offsets and parses it again.
 */
#include "catalog/items/catalogsectionrows.h"

#include "catalog/items/catalogfields.h"

#include "core/async/parallelslices.h"

#include <QSet>

#include <string_view>

namespace Catalog {

namespace {

// The rows of one stretch of a read, made on one thread.
struct Stretch
{
    std::string text;
    // Offsets into this stretch's own text; they become offsets into the whole buffer when the
    // stretches are joined.
    std::vector<size_t> starts;
    QStringList names;
    QStringList codes;
    // A vector of bool packs several flags into one byte, so threads may not write to a shared
    // one; each stretch has its own.
    std::vector<bool> lowOnStock;
    QHash<QString, QSet<QString>> suggested;
};

constexpr size_t kStretch = 4096;

} // namespace

CatalogSectionRows::CatalogSectionRows(const CatalogSection &section, const Core::Json &rows)
{
    if (!rows.is_array())
        return;
    const Core::Json::array_t &all = rows.get_ref<const Core::Json::array_t &>();
    // Rounds up: 10,000 rows give 3 stretches, the last with 1,808 rows, and an empty list gives
    // none.
    std::vector<Stretch> stretches((all.size() + kStretch - 1) / kStretch);
    const auto keep = [&](size_t firstStretch, size_t lastStretch) {
        for (size_t s = firstStretch; s < lastStretch; ++s) {
            Stretch &out = stretches[s];
            const size_t first = s * kStretch;
            const size_t last = std::min(all.size(), first + kStretch);
            out.starts.reserve(last - first);
            for (size_t i = first; i < last; ++i) {
                const Core::Json &row = all[i];
                out.starts.push_back(out.text.size());
                // Invalid UTF-8 is replaced here; the default handler would throw and lose the
                // whole read.
                out.text += row.dump(-1, ' ', false, Core::Json::error_handler_t::replace);
                out.names << Core::text(row, "nombre").toLower();
                out.codes << Core::text(row, "codigo_barras");
                out.lowOnStock.push_back(section.isLowOnStock(row));
                for (const CatalogField &field : section.fields)
                    if (field.suggestExisting)
                        if (QString text = catalogFieldInitialText(&row, field); !text.isEmpty())
                            out.suggested[field.label].insert(std::move(text));
            }
        }
    };
    Core::forEachSlice(stretches.size(), keep, 4);

    size_t textSize = 0;
    for (const Stretch &stretch : stretches)
        textSize += stretch.text.size();
    m_text.reserve(textSize);
    m_starts.reserve(all.size() + 1);
    QHash<QString, QSet<QString>> suggested;
    for (const CatalogField &field : section.fields)
        if (field.suggestExisting)
            suggested.insert(field.label, {});
    for (Stretch &stretch : stretches) {
        // If the earlier stretches hold 900,000 bytes, a row at 120 in this one starts at 900,120.
        const size_t offset = m_text.size();
        for (const size_t start : stretch.starts)
            m_starts.push_back(offset + start);
        m_text += stretch.text;
        // Frees the copied part at once, so the full text is not held twice until the end.
        stretch.text = {};
        m_names += std::move(stretch.names);
        m_codes += std::move(stretch.codes);
        m_lowOnStock.insert(m_lowOnStock.end(), stretch.lowOnStock.begin(),
                            stretch.lowOnStock.end());
        for (auto it = stretch.suggested.cbegin(); it != stretch.suggested.cend(); ++it)
            suggested[it.key()].unite(it.value());
    }
    // The end mark lets the last row be cut like the others.
    m_starts.push_back(m_text.size());
    for (auto it = suggested.cbegin(); it != suggested.cend(); ++it) {
        QStringList sorted(it->begin(), it->end());
        sorted.sort();
        m_suggestions.insert(it.key(), sorted);
    }
}

Core::Json CatalogSectionRows::row(qsizetype i) const
{
    // With starts 0, 40 and 95, row 1 is the 55 bytes from 40 on. An index out of range makes at()
    // throw.
    const size_t start = m_starts.at(size_t(i));
    const std::string_view text(m_text.data() + start, m_starts.at(size_t(i) + 1) - start);
    return Core::Json::parse(text);
}

} // namespace Catalog
