#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace Catalog {

// One input of a section's editor form, in form order.
struct CatalogField
{
    QString label; // shown in the form, the result's key and the name in messages
    QString key;   // table column, or key inside `atributos`
    bool numeric = false;
    std::optional<QString> optionsTable; // active `nombre` values of that table are the choices
    bool inAtributos = false;
    bool commaList = false;
    bool suggestExisting = false;
    // label -> stored value, in the order offered; the first label is the fallback.
    std::optional<QList<std::pair<QString, Core::Json>>> fixedChoices;
};

enum class MenuFilter { None, OnlyMenu, ExcludeMenu };

// Which generic section a descriptor is (its rows' texts depend on it).
enum class SectionId { Menu, Products, Categories, Services, Memberships };

// A generic list-and-editor section: table, columns, form fields and row texts.
struct CatalogSection
{
    SectionId id;
    Core::SharedBusinessSession session;
    QString table;
    QString selectList;
    QList<CatalogField> fields;
    Core::Json insertDefaults = Core::Json::object();
    Core::Json atributosDefaults = Core::Json::object();
    MenuFilter menuFilter = MenuFilter::None;
    bool deletable = false;
    bool hasPhotos = false;
    bool hasLowStockTest = false;
    // Rows of `productos` with `inventariable` true offer the stock entries.
    bool offersStockEntries = false;

    QString subtitle(const Core::Json &row) const;
    bool isLowOnStock(const Core::Json &row) const;
    // "producto" or "servicio": the kind used for photo names.
    QString photoKind() const;
};

enum class SectionContent { Generic, StockPurchases, Promotions };

// One inner tab of the catalog: its label and what it holds.
struct CatalogTabEntry
{
    QString label;
    SectionContent content;
    std::optional<CatalogSection> section; // for Generic
};

// The sections the business's modules, type and model switch on, in their fixed order.
QList<CatalogTabEntry> catalogTabEntries(const Core::SharedBusinessSession &session);

// The descriptor of one generic section for the session.
CatalogSection catalogSection(SectionId id, const Core::SharedBusinessSession &session);

// The stock of a `productos` row at the session's branch (its `inventario` entry; 0 when missing).
double branchStock(const Core::Json &row, const QString &branchId);

} // namespace Catalog
