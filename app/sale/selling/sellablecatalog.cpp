#include "sale/selling/sellablecatalog.h"

#include "core/format/numbers.h"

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
    m_rows.reserve(count(products) + count(services) + count(memberships));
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
    item.row = source;
    item.row["tipo"] = toWire(kind);
    item.kind = kind;
    item.id = Core::text(source, "id");
    item.name = Core::text(source, "nombre");
    item.nameLower = item.name.toLower();
    const Core::Json &price = member(source, "precio");
    item.price = price.is_number() ? Core::toDouble(price) : 0;
    item.category = Core::has(source, "categoria") ? std::optional(Core::text(source, "categoria")) : std::nullopt;
    const Core::Json &attributes = member(source, "atributos");
    if (kind == LineKind::Product) {
        item.barcode = textOrEmpty(source, "codigo_barras");
        item.sku = textOrEmpty(source, "sku");
        item.unit = Core::has(source, "unidad") ? Core::text(source, "unidad") : QString::fromLatin1(Wire::pieza);
        const Core::Json &tracked = member(source, "inventariable");
        item.showsStock = tracked.is_boolean() && tracked.get<bool>();
        const Core::Json &stockRows = member(source, "inventario");
        if (stockRows.is_array() && !stockRows.empty()) {
            const Core::Json &stock = member(stockRows.front(), "existencia");
            item.stock = stock.is_number() ? Core::toDouble(stock) : 0;
        }
    } else {
        item.unit = QString::fromLatin1(Wire::pieza);
    }
    if (kind != LineKind::Membership) {
        const Core::Json &options = member(attributes, "opciones");
        if (options.is_array())
            for (const Core::Json &option : options)
                item.options << (option.is_string() ? Core::fromStd(option.get<std::string>())
                                                    : Core::fromStd(option.dump()));
        item.size = textOrEmpty(attributes, "tamano");
        const Core::Json &editable = member(attributes, "precio_editable");
        item.priceEditable = kind == LineKind::Service && editable.is_boolean() && editable.get<bool>();
    }

    const int index = int(m_rows.size());
    for (const QString *code : {&item.barcode, &item.sku}) {
        if (code->isEmpty())
            continue;
        m_byCode.insert(*code, m_byCode.value(*code, index));
        const QString stripped = withoutLeadingZeros(*code);
        if (!stripped.isEmpty())
            m_byStrippedCode.insert(stripped, m_byStrippedCode.value(stripped, index));
    }
    m_byId.insert(item.id, m_byId.value(item.id, index));
    m_rows.push_back(std::move(item));
}

int SellableCatalog::firstWithCode(const QString &code) const
{
    return code.isEmpty() ? -1 : m_byCode.value(code, -1);
}

int SellableCatalog::firstProductWithStrippedCode(const QString &strippedCode) const
{
    return strippedCode.isEmpty() ? -1 : m_byStrippedCode.value(strippedCode, -1);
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
