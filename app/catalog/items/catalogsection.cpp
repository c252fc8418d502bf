/*
 * Describes the catalog's sections as data and interprets their rows. catalogTabEntries picks the
 * tabs from the session's modules and business type, and catalogSection fills in the table,
 * columns, form fields, filter and abilities of each generic one. Rows loaded with that
 * description then come back to subtitle and isLowOnStock, so a column these read has to be in the
 * section's selectList. Each section holds the shared session, from which stock figures take the
 * branch at the moment of the call.
 */
#include "catalog/items/catalogsection.h"

#include "catalog/items/catalogtexts.h"
#include "core/format/numbers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

// The result refers either into the row or to a shared empty object, so the row must outlive it.
// Returning an empty object lets callers look up keys without testing for a missing map.
const Core::Json &atributosOf(const Core::Json &row)
{
    static const Core::Json empty = Core::Json::object();
    if (!row.is_object())
        return empty;
    const auto it = row.find("atributos");
    return it != row.end() && it->is_object() ? *it : empty;
}

// Works like atributosOf but falls back to a shared null, which makes nested lookups possible
// without checks between them. The object passed in must outlive the returned reference.
const Core::Json &member(const Core::Json &object, const char *key)
{
    static const Core::Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it != object.end() ? *it : none;
}

// Only a real boolean false counts. A missing value, null or the text "false" does not, so a
// category without `activo` is not labelled as inactive.
bool isJsonFalse(const Core::Json &value)
{
    return value.is_boolean() && !value.get<bool>();
}

bool isJsonTrue(const Core::Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

QString joined(const QStringList &parts)
{
    return parts.join(u" · "_s);
}

QString menuSubtitle(const Core::Json &row)
{
    QStringList parts;
    const Core::Json &attrs = atributosOf(row);
    // Each part is added only when it has content, so the separator never stands at an end. A size
    // "Grande" and two options "queso" and "tocino" give "Tamaño: Grande · Opciones: queso,
    // tocino".
    if (const QString size = numberAsSent(member(attrs, "tamano")); !size.isEmpty())
        parts << u"Tamaño: "_s + size;
    const Core::Json &options = member(attrs, "opciones");
    if (options.is_array() && !options.empty()) {
        QStringList names;
        for (const auto &option : options)
            names << numberAsSent(option);
        parts << u"Opciones: "_s + names.join(u", "_s);
    }
    return joined(parts);
}

QString productSubtitle(const CatalogSection &section, const Core::Json &row)
{
    QStringList parts;
    if (Core::isGroceryBusiness(*section.session)) {
        if (const QString brand = numberAsSent(member(atributosOf(row), "marca")); !brand.isEmpty())
            parts << brand;
    }
    const QString unit = numberAsSent(member(row, "unidad"));
    // Selling by the piece is the ordinary case and goes unmentioned; a unit of "kg" shows as "Por
    // kg".
    if (!unit.isEmpty() && unit != u"pieza"_s)
        parts << u"Por "_s + unit;
    // Stock figures appear only when `inventariable` is true. A missing value counts as not
    // tracked, the same reading isLowOnStock uses.
    if (isJsonTrue(member(row, "inventariable"))) {
        const double stock = branchStock(row, section.session->branchId());
        const double minimum = Core::toDouble(member(row, "existencia_minima"));
        parts << u"Existencia "_s + numberWithPoint(stock) + u" · mín. "_s +
                     numberWithPoint(minimum);
    } else {
        parts << u"Sin inventario"_s;
    }
    return joined(parts);
}

QString serviceSubtitle(const Core::Json &row)
{
    QStringList parts;
    if (const QString minutes = numberAsSent(member(row, "duracion_minutos")); !minutes.isEmpty())
        parts << minutes + u" min"_s;
    const Core::Json &attrs = atributosOf(row);
    // The two tests differ because the defaults do: a service appears at the register unless
    // `en_caja` is false, and its price is fixed unless `precio_editable` is true. Only departures
    // from these defaults are shown.
    if (isJsonFalse(member(attrs, "en_caja")))
        parts << u"No aparece en caja"_s;
    if (isJsonTrue(member(attrs, "precio_editable")))
        parts << u"Precio editable en caja"_s;
    return joined(parts);
}

QString membershipSubtitle(const Core::Json &row)
{
    const QString days = numberAsSent(member(row, "duracion_dias"));
    // Ten sessions over 30 days read "10 sesiones en 30 días", and without days just "10
    // sesiones". The type is a free text field in the form, so anything other than exactly
    // "sesiones" is treated as a period of days.
    if (numberAsSent(member(row, "tipo")) == u"sesiones"_s) {
        QString text = numberAsSent(member(row, "sesiones_incluidas")) + u" sesiones"_s;
        if (!days.isEmpty())
            text += u" en "_s + days + u" días"_s;
        return text;
    }
    return days.isEmpty() ? QString() : days + u" días"_s;
}

CatalogField field(QString label, QString key)
{
    CatalogField f;
    f.label = std::move(label);
    f.key = std::move(key);
    return f;
}

CatalogField numericField(QString label, QString key)
{
    CatalogField f = field(std::move(label), std::move(key));
    f.numeric = true;
    return f;
}

} // namespace

double branchStock(const Core::Json &row, const QString &branchId)
{
    const Core::Json &stock = member(row, "inventario");
    if (!stock.is_array())
        return 0;
    // The `inventario` array holds one stock figure per entry with its branch, and the first entry
    // of the wanted branch decides. A branch without an entry has a stock of 0, and entries of
    // other branches are not added in.
    for (const auto &entry : stock)
        if (Core::text(entry, "sucursal_id") == branchId)
            return Core::toDouble(member(entry, "existencia"));
    return 0;
}

QString CatalogSection::subtitle(const Core::Json &row) const
{
    switch (id) {
    case SectionId::Menu:
        return menuSubtitle(row);
    case SectionId::Products:
        return productSubtitle(*this, row);
    case SectionId::Categories:
        return isJsonFalse(member(row, "activo")) ? u"Inactiva"_s
                                                  : u"Se elige al dar de alta un producto"_s;
    case SectionId::Services:
        return serviceSubtitle(row);
    case SectionId::Memberships:
        return membershipSubtitle(row);
    }
    return {};
}

bool CatalogSection::isLowOnStock(const Core::Json &row) const
{
    // Products whose stock is not tracked are ruled out first; with no stock entries they would
    // count as 0 and be reported as low.
    if (!hasLowStockTest || !isJsonTrue(member(row, "inventariable")))
        return false;
    // Reaching the minimum already counts as low: a stock of 5 with a minimum of 5 is low, 6 is
    // not. A tracked product with neither stock nor minimum compares 0 with 0 and is low too.
    return branchStock(row, session->branchId()) <=
           Core::toDouble(member(row, "existencia_minima"));
}

QString CatalogSection::photoKind() const
{
    // The kind follows the table and not the section, so menu items and products, both rows of
    // `productos`, share one kind of photo.
    return table == u"servicios"_s ? u"servicio"_s : u"producto"_s;
}

CatalogSection catalogSection(SectionId id, const Core::SharedBusinessSession &session)
{
    CatalogSection s{id, session, {}, {}, {}};
    switch (id) {
    case SectionId::Menu: {
        s.table = u"productos"_s;
        s.selectList = u"id, nombre, precio, atributos, activo"_s;
        CatalogField size = field(u"Tamaño (opcional)"_s, u"tamano"_s);
        size.inAtributos = true;
        CatalogField options =
            field(u"Opciones de preparado (separadas por coma)"_s, u"opciones"_s);
        options.inAtributos = true;
        options.commaList = true;
        s.fields = {field(u"Nombre"_s, u"nombre"_s), numericField(u"Costo"_s, u"precio"_s), size,
                    options};
        // The insert default applies to new rows only, whereas the attribute default below is
        // written on every save. `menu` must be true for the item to pass this section's own
        // OnlyMenu filter when the list is read again.
        s.insertDefaults = {{"inventariable", false}};
        s.atributosDefaults = {{"menu", true}};
        s.menuFilter = MenuFilter::OnlyMenu;
        s.deletable = true;
        s.hasPhotos = true;
        break;
    }
    case SectionId::Products: {
        s.table = u"productos"_s;
        // The last entry embeds the related `inventario` rows as an array in each product, which
        // is the form branchStock reads.
        s.selectList =
            u"id, nombre, codigo_barras, categoria, unidad, precio, costo, existencia_minima, "
            u"inventariable, activo, atributos, inventario(existencia, sucursal_id)"_s;
        // The third field depends on the business: a grocery enters a brand kept in `atributos`,
        // others a category from the `categorias` table. This matches the tabs, where a grocery
        // gets no categories section.
        CatalogField third;
        if (Core::isGroceryBusiness(*session)) {
            third = field(u"Marca"_s, u"marca"_s);
            third.inAtributos = true;
            third.suggestExisting = true;
        } else {
            third = field(u"Categoría"_s, u"categoria"_s);
            third.optionsTable = u"categorias"_s;
        }
        CatalogField unit = field(u"Se vende por"_s, u"unidad"_s);
        // The order matters: the first choice is what a new item shows and what an unknown stored
        // value falls back to.
        unit.fixedChoices = QList<std::pair<QString, Core::Json>>{{u"Pieza"_s, "pieza"},
                                                                  {u"Kilo (kg)"_s, "kg"},
                                                                  {u"Litro"_s, "litro"},
                                                                  {u"Metro"_s, "metro"}};
        s.fields = {field(u"Nombre"_s, u"nombre"_s),
                    field(u"Código de barras"_s, u"codigo_barras"_s),
                    third,
                    unit,
                    numericField(u"Precio (por pieza, kilo, litro o metro)"_s, u"precio"_s),
                    numericField(u"Costo"_s, u"costo"_s),
                    numericField(u"Existencia mínima"_s, u"existencia_minima"_s)};
        // Menu items are hidden here only when the menu module gives them a tab of their own. With
        // the module off they stay in this list, since no other tab would show them.
        s.menuFilter =
            Core::isModuleOn(*session, "menu") ? MenuFilter::ExcludeMenu : MenuFilter::None;
        s.deletable = true;
        s.hasPhotos = true;
        s.hasLowStockTest = true;
        s.offersStockEntries = true;
        break;
    }
    case SectionId::Categories:
        s.table = u"categorias"_s;
        s.selectList = u"id, nombre, activo"_s;
        s.fields = {field(u"Nombre"_s, u"nombre"_s)};
        break;
    case SectionId::Services: {
        s.table = u"servicios"_s;
        s.selectList = u"id, nombre, duracion_minutos, precio, categoria, atributos, activo"_s;
        CatalogField atRegister = field(u"Aparece en caja"_s, u"en_caja"_s);
        atRegister.inAtributos = true;
        // "Sí" comes first here and "No" comes first for the editable price, so a service that
        // lacks these attributes opens with the same defaults that serviceSubtitle assumes.
        atRegister.fixedChoices =
            QList<std::pair<QString, Core::Json>>{{u"Sí"_s, true}, {u"No"_s, false}};
        CatalogField editable = field(u"Precio editable en caja"_s, u"precio_editable"_s);
        editable.inAtributos = true;
        editable.fixedChoices =
            QList<std::pair<QString, Core::Json>>{{u"No"_s, false}, {u"Sí"_s, true}};
        s.fields = {field(u"Nombre"_s, u"nombre"_s),
                    field(u"Categoría"_s, u"categoria"_s),
                    numericField(u"Duración (min)"_s, u"duracion_minutos"_s),
                    numericField(u"Precio"_s, u"precio"_s),
                    atRegister,
                    editable};
        s.hasPhotos = true;
        break;
    }
    case SectionId::Memberships:
        s.table = u"membresias"_s;
        s.selectList = u"id, nombre, tipo, duracion_dias, sesiones_incluidas, precio, activo"_s;
        s.fields = {field(u"Nombre"_s, u"nombre"_s),
                    field(u"Tipo (vigencia o sesiones)"_s, u"tipo"_s),
                    numericField(u"Días de vigencia"_s, u"duracion_dias"_s),
                    numericField(u"Sesiones incluidas"_s, u"sesiones_incluidas"_s),
                    numericField(u"Precio"_s, u"precio"_s)};
        break;
    }
    return s;
}

QList<CatalogTabEntry> catalogTabEntries(const Core::SharedBusinessSession &session)
{
    const Core::BusinessSession &b = *session;
    // Either module is enough to sell products, and this one result controls the products,
    // purchases and categories tabs together.
    const bool sellsProducts =
        Core::isModuleOn(b, "inventario") || Core::isModuleOn(b, "venta_rapida");
    const bool grocery = Core::isGroceryBusiness(b);
    QList<CatalogTabEntry> entries;
    // Captures by reference, which is fine because the lambda is only called inside this function.
    // Each entry gets a complete section of its own.
    auto generic = [&](QString label, SectionId id) {
        entries.append({std::move(label), SectionContent::Generic, catalogSection(id, session)});
    };
    if (Core::isModuleOn(b, "menu"))
        generic(u"Menú"_s, SectionId::Menu);
    if (sellsProducts)
        generic(u"Productos"_s, SectionId::Products);
    // Purchases and categories exclude each other: a grocery that sells products gets the first,
    // other businesses the second. Entries that are not generic carry no section, so check the
    // content kind before using it.
    if (grocery && sellsProducts)
        entries.append({u"Compra de insumos"_s, SectionContent::StockPurchases, std::nullopt});
    if (!grocery && sellsProducts)
        generic(u"Categorías"_s, SectionId::Categories);
    // Services are left out only when the model is exactly "producto" and the agenda module is
    // off; any other model shows them without that module.
    if (Core::isModuleOn(b, "agenda") || Core::businessModel(b) != u"producto"_s)
        generic(u"Servicios"_s, SectionId::Services);
    if (Core::isModuleOn(b, "membresias"))
        generic(u"Membresías"_s, SectionId::Memberships);
    if (Core::promotionsEnabled(b))
        entries.append({u"Promociones"_s, SectionContent::Promotions, std::nullopt});
    return entries;
}

} // namespace Catalog
