#include "sale/selling/sellablecatalog.h"

#include "core/format/numbers.h"

#include <algorithm>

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
    const auto count = [](const Core::Json &rows) { return rows.is_array() ? rows.size() : 0; };
    const size_t total = count(products) + count(services) + count(memberships);
    m_rows.reserve(total);
    m_byCode.reserve(qsizetype(total) * 2);
    m_byId.reserve(qsizetype(total));
    if (products.is_array())
        for (const Core::Json &row : products)
            add(row, LineKind::Product);
    if (services.is_array())
        for (const Core::Json &row : services) {
            const Core::Json &attributes = member(row, "atributos");
            const Core::Json &atRegister = member(attributes, "en_caja");
            if (atRegister.is_boolean() && !atRegister.get<bool>())
                continue;
            add(row, LineKind::Service);
        }
    if (memberships.is_array())
        for (const Core::Json &row : memberships)
            add(row, LineKind::Membership);
}

void SellableCatalog::add(const Core::Json &source, LineKind kind)
{
    if (!source.is_object())
        return;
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

    const int index = int(m_rows.size());
    for (const QString *code : {&item.barcode, &item.sku}) {
        if (code->isEmpty())
            continue;
        if (!m_byCode.contains(*code))
            m_byCode.insert(*code, index);
        // Codes without leading zeros are found through m_byCode; only the others need their own
        // entry.
        if (code->front() == u'0') {
            const QString stripped = withoutLeadingZeros(*code);
            if (!stripped.isEmpty() && !m_byStrippedCode.contains(stripped))
                m_byStrippedCode.insert(stripped, index);
        }
    }
    if (!m_byId.contains(item.id))
        m_byId.insert(item.id, index);
    m_rows.push_back(std::move(item));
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
