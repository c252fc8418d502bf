#include "sale/selling/sellablecatalog.h"

#include "core/format/numbers.h"

#include <QStringMatcher>

#include <algorithm>
#include <exception>
#include <thread>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

const Core::Json &member(const Core::Json &row, const char *key)
{
    static const Core::Json null;
    if (!row.is_object())
        return null;
    const auto it = row.find(key);
    return it == row.end() ? null : *it;
}

QString textOrEmpty(const Core::Json &row, const char *key)
{
    return Core::has(row, key) ? Core::text(row, key) : QString();
}

// Each value of one field to the first row that has it. Filled from the last row to the first, a
// row overwriting what a later one put there: one hash step per row.
QHash<QString, int> firstIndexOf(const std::vector<SellableRow> &rows, QString SellableRow::*field,
                                 bool withEmpty = false)
{
    QHash<QString, int> index;
    index.reserve(qsizetype(rows.size()));
    for (size_t i = rows.size(); i-- > 0;) {
        const QString &value = rows[i].*field;
        if (withEmpty || !value.isEmpty())
            index.insert(value, int(i));
    }
    return index;
}

// Ends each name in the joined names; a search that holds it is made row by row instead.
constexpr char16_t nameEnd = u'\xffff';

// The earlier of two rows, either of which may be missing (-1).
int earlier(int a, int b)
{
    if (a < 0 || b < 0)
        return std::max(a, b);
    return std::min(a, b);
}

// The rows of a JSON array (none when it is not one).
std::vector<const Core::Json *> rowsOf(const Core::Json &rows)
{
    std::vector<const Core::Json *> out;
    if (!rows.is_array())
        return out;
    out.reserve(rows.size());
    for (const Core::Json &row : rows)
        out.push_back(&row);
    return out;
}

} // namespace

SellableCatalog::SellableCatalog(const Core::Json &products, const Core::Json &services,
                                 const Core::Json &memberships)
    : SellableCatalog(rowsOf(products), services, memberships)
{
}

SellableCatalog::SellableCatalog(const std::vector<const Core::Json *> &products,
                                 const Core::Json &services, const Core::Json &memberships)
{
    // The rows to decode, in display order.
    struct Source
    {
        const Core::Json *row;
        LineKind kind;
    };
    std::vector<Source> sources;
    const auto count = [](const Core::Json &rows) { return rows.is_array() ? rows.size() : 0; };
    sources.reserve(products.size() + count(services) + count(memberships));
    const auto collect = [&sources](const auto &rows, LineKind kind) {
        for (const Core::Json *entry : rows) {
            const Core::Json &row = *entry;
            if (!row.is_object())
                continue;
            if (kind == LineKind::Service) {
                const Core::Json &atRegister = member(member(row, "atributos"), "en_caja");
                if (atRegister.is_boolean() && !atRegister.get<bool>())
                    continue;
            }
            sources.push_back({&row, kind});
        }
    };
    collect(products, LineKind::Product);
    collect(rowsOf(services), LineKind::Service);
    collect(rowsOf(memberships), LineKind::Membership);

    // Each row is decoded on its own, so a large catalog is split over a few threads; the look-ups
    // are filled after, each on a thread of its own.
    m_rows.resize(sources.size());
    constexpr size_t rowsPerThread = 16384;
    const size_t threads =
        std::clamp<size_t>(sources.size() / rowsPerThread, 1,
                           std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    const size_t slice = (sources.size() + threads - 1) / threads;
    // What a slice's thread failed with, handed on once they all have ended.
    std::vector<std::exception_ptr> failures(threads);
    // The lower-case names live only in the joined names, not in each row.
    std::vector<QString> lowerNames(sources.size());
    const auto decodeSlice = [&](size_t t) {
        try {
            for (size_t i = t * slice; i < std::min(sources.size(), (t + 1) * slice); ++i) {
                m_rows[i] = decode(*sources[i].row, sources[i].kind);
                lowerNames[i] = m_rows[i].name.toLower();
            }
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(decodeSlice, t);
        decodeSlice(0);
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // The look-ups are independent of each other: on a large catalog each has a thread.
    const bool large = m_rows.size() >= rowsPerThread;
    {
        std::vector<std::jthread> workers;
        const auto index = [&workers, large](auto fill) {
            if (large)
                workers.emplace_back(fill);
            else
                fill();
        };
        index([this] { m_byBarcode = firstIndexOf(m_rows, &SellableRow::barcode); });
        index([this] { m_bySku = firstIndexOf(m_rows, &SellableRow::sku); });
        index([this] { m_byId = firstIndexOf(m_rows, &SellableRow::id, true); });
        index([this, &lowerNames] {
            qsizetype length = 0;
            for (const QString &name : lowerNames)
                length += name.size() + 1;
            m_names.reserve(length);
            m_nameStarts.reserve(m_rows.size() + 1);
            for (const QString &name : lowerNames) {
                m_nameStarts.push_back(m_names.size());
                m_names += name;
                m_names += QChar(nameEnd);
            }
            m_nameStarts.push_back(m_names.size());
            lowerNames = {}; // freed here, not on the calling thread
        });
        // Codes without leading zeros are found through the exact look-ups; only the others need
        // an entry here.
        for (size_t i = m_rows.size(); i-- > 0;)
            for (const QString *code : {&m_rows[i].sku, &m_rows[i].barcode})
                if (!code->isEmpty() && code->front() == u'0')
                    if (const QString stripped = withoutLeadingZeros(*code); !stripped.isEmpty())
                        m_byStrippedCode.insert(stripped, int(i));
    }
}

SellableRow SellableCatalog::decode(const Core::Json &source, LineKind kind)
{
    SellableRow item;
    item.kind = kind;
    item.unit = QString::fromLatin1(Wire::pieza);
    const bool product = kind == LineKind::Product;
    const Core::Json *attributes = nullptr;
    // One pass over the row's keys: a catalog of 100,000 rows is decoded at every load.
    for (auto it = source.begin(); it != source.end(); ++it) {
        const std::string &key = it.key();
        const Core::Json &value = it.value();
        if (value.is_null())
            continue;
        const auto asText = [&value] {
            return value.is_string() ? Core::fromStd(value.get_ref<const std::string &>())
                                     : Core::fromStd(value.dump());
        };
        if (key == "id")
            item.id = asText();
        else if (key == "nombre")
            item.name = asText();
        else if (key == "precio")
            item.price = value.is_number() ? value.get<double>() : 0;
        else if (key == "categoria")
            item.category = asText();
        else if (key == "atributos")
            attributes = &value;
        else if (!product)
            continue;
        else if (key == "codigo_barras")
            item.barcode = asText();
        else if (key == "sku")
            item.sku = asText();
        else if (key == "unidad")
            item.unit = asText();
        else if (key == "inventariable")
            item.showsStock = value.is_boolean() && value.get<bool>();
        else if (key == "inventario" && value.is_array() && !value.empty()) {
            const Core::Json &stock = member(value.front(), "existencia");
            item.stock = stock.is_number() ? stock.get<double>() : 0;
        }
    }
    if (attributes && kind != LineKind::Membership) {
        const Core::Json &options = member(*attributes, "opciones");
        if (options.is_array())
            for (const Core::Json &option : options)
                item.options << (option.is_string() ? Core::fromStd(option.get<std::string>())
                                                    : Core::fromStd(option.dump()));
        item.size = textOrEmpty(*attributes, "tamano");
        const Core::Json &editable = member(*attributes, "precio_editable");
        item.priceEditable =
            kind == LineKind::Service && editable.is_boolean() && editable.get<bool>();
    }
    return item;
}

int SellableCatalog::firstWithCode(const QString &code) const
{
    if (code.isEmpty())
        return -1;
    return earlier(m_byBarcode.value(code, -1), m_bySku.value(code, -1));
}

int SellableCatalog::firstProductWithStrippedCode(const QString &strippedCode) const
{
    if (strippedCode.isEmpty() || strippedCode.front() == u'0')
        return -1;
    // Only products carry codes, so the exact look-up finds products alone.
    return earlier(firstWithCode(strippedCode), m_byStrippedCode.value(strippedCode, -1));
}

int SellableCatalog::firstWithId(const QString &id) const
{
    return m_byId.value(id, -1);
}

void SellableCatalog::forEachNameContaining(const QString &needle,
                                            const std::function<bool(int)> &visit) const
{
    if (needle.isEmpty())
        return;
    if (needle.contains(QChar(nameEnd))) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].name.toLower().contains(needle) && !visit(int(i)))
                return;
        return;
    }
    const QStringView names(m_names);
    const QStringMatcher matcher(needle);
    const bool single = needle.size() == 1;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at =
            single ? names.indexOf(needle.front(), from) : matcher.indexIn(names, from);
        if (at < 0)
            return;
        // The name the match lies in (it cannot reach past the name's end mark).
        const auto next = std::upper_bound(m_nameStarts.begin(), m_nameStarts.end(), at);
        const int row = int(next - m_nameStarts.begin()) - 1;
        if (!visit(row))
            return;
        from = *next;
    }
}

QString withoutLeadingZeros(const QString &code)
{
    qsizetype first = 0;
    while (first < code.size() && code.at(first) == u'0')
        ++first;
    return code.mid(first);
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

} // namespace Sale
