#include "sale/selling/sellablecatalog.h"

#include "core/format/numbers.h"

#include <algorithm>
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

} // namespace

SellableCatalog::SellableCatalog(const Core::Json &products, const Core::Json &services,
                                 const Core::Json &memberships)
{
    // The rows to decode, in display order.
    struct Source
    {
        const Core::Json *row;
        LineKind kind;
    };
    std::vector<Source> sources;
    const auto count = [](const Core::Json &rows) { return rows.is_array() ? rows.size() : 0; };
    sources.reserve(count(products) + count(services) + count(memberships));
    const auto collect = [&sources](const Core::Json &rows, LineKind kind) {
        if (!rows.is_array())
            return;
        for (const Core::Json &row : rows) {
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
    collect(services, LineKind::Service);
    collect(memberships, LineKind::Membership);

    // Each row is decoded on its own, so a large catalog is split over a few threads; the look-ups
    // are filled after, each on a thread of its own.
    m_rows.resize(sources.size());
    const auto decodeRange = [this, &sources](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            m_rows[i] = decode(*sources[i].row, sources[i].kind);
    };
    constexpr size_t rowsPerThread = 16384;
    const size_t threads =
        std::clamp<size_t>(sources.size() / rowsPerThread, 1,
                           std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    {
        std::vector<std::jthread> workers;
        const size_t slice = (sources.size() + threads - 1) / threads;
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(decodeRange, std::min(sources.size(), t * slice),
                                 std::min(sources.size(), (t + 1) * slice));
        decodeRange(0, std::min(sources.size(), slice));
    }
    if (m_rows.size() < rowsPerThread) {
        indexCodes();
        indexIds();
    } else {
        std::jthread ids([this] { indexIds(); });
        indexCodes();
    }
}

void SellableCatalog::indexCodes()
{
    m_byCode.reserve(qsizetype(m_rows.size()) * 2);
    // From the last row to the first, each code overwriting what a later row put there: the first
    // row with a code keeps it, at one hash look-up per code.
    for (size_t i = m_rows.size(); i-- > 0;) {
        const SellableRow &item = m_rows[i];
        for (const QString *code : {&item.sku, &item.barcode}) {
            if (code->isEmpty())
                continue;
            m_byCode.insert(*code, int(i));
            // Codes without leading zeros are found through m_byCode; only the others need their
            // own entry.
            if (code->front() == u'0') {
                const QString stripped = withoutLeadingZeros(*code);
                if (!stripped.isEmpty())
                    m_byStrippedCode.insert(stripped, int(i));
            }
        }
    }
}

void SellableCatalog::indexIds()
{
    m_byId.reserve(qsizetype(m_rows.size()));
    for (size_t i = m_rows.size(); i-- > 0;)
        m_byId.insert(m_rows[i].id, int(i));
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
    item.nameLower = item.name.toLower();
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
    return code.isEmpty() ? -1 : m_byCode.value(code, -1);
}

int SellableCatalog::firstProductWithStrippedCode(const QString &strippedCode) const
{
    if (strippedCode.isEmpty() || strippedCode.front() == u'0')
        return -1;
    // Only products carry codes, so the exact look-up finds products alone.
    const int plain = m_byCode.value(strippedCode, -1);
    const int zeros = m_byStrippedCode.value(strippedCode, -1);
    if (plain < 0 || zeros < 0)
        return std::max(plain, zeros);
    return std::min(plain, zeros);
}

int SellableCatalog::firstWithId(const QString &id) const
{
    return m_byId.value(id, -1);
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
