#pragma once

#include "core/json/row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace Core {
class BusinessSession;
class LocalStore;
} // namespace Core

namespace Catalog {

// The business's own articles (furniture, appliances, tools, consumables), kept on this device
// only: one list per business in the local store, each article a JSON object with `id`, `nombre`,
// `marca`, `precio`, `cantidad`, `notas` and, when it has a picture, `imagen`.
using EquipmentArticle = Core::Json;
using EquipmentList = QList<EquipmentArticle>;
// Article id -> quantity charged in a sale.
using ConsumptionMap = QHash<QString, double>;

struct EquipmentTemplateRow
{
    const char *nombre;
    const char *marca;
    double precio;
    int cantidad;
};

// The local-store key of a business's list: "inventario_local:" + tenant id.
QString equipmentInventoryKey(const QString &tenantId);

// The starter rows of a business type (`giro_negocio`), in table order; none for an unknown type.
QList<EquipmentTemplateRow> equipmentTemplates(const QString &businessType);

// The starter list of a business type: each row with a new id and empty notes, no picture.
EquipmentList starterEquipment(const QString &businessType);

// The stored list of the session's business. The first read of a business stores and yields its
// starter list. Fails with a LocalError when the stored value is not a JSON list.
QCoro::Task<EquipmentList> loadEquipmentInventory(Core::LocalStore &store,
                                                  const Core::BusinessSession &session);
QCoro::Task<EquipmentList> loadEquipmentInventory(Core::LocalStore &store, QString tenantId,
                                                  QString businessType);

// Reads the stored list of the business (its starter list when there is none), gives it to `change`
// and stores what `change` returns, all before the first suspension: two updates, from any screen,
// never lose each other's change however their awaits interleave. Yields the stored list; fails as
// loadEquipmentInventory does, and when the write fails (memory keeps the new list).
QCoro::Task<EquipmentList>
updateEquipmentInventory(Core::LocalStore &store, QString tenantId, QString businessType,
                         std::function<EquipmentList(EquipmentList)> change);

// Replaces the stored list with `articles`; completes when it is on disk.
QCoro::Task<> saveEquipmentInventory(Core::LocalStore &store, const Core::BusinessSession &session,
                                     EquipmentList articles);
QCoro::Task<> saveEquipmentInventory(Core::LocalStore &store, QString tenantId,
                                     EquipmentList articles);

// A new list with the charged quantities taken off: what is left is rounded to a whole number
// (halves away from zero); an article with nothing left is dropped; ids not in the list are
// ignored.
EquipmentList consumeReplacedArticles(const EquipmentList &articles,
                                      const ConsumptionMap &consumed);

// After a completed sale: lowers the stored list by the charged quantities and deletes the pictures
// of the articles that were used up. Nothing happens for an empty map.
QCoro::Task<> decrementLocalArticles(Core::LocalStore &store, QString tenantId,
                                     QString businessType, ConsumptionMap consumed);

// The articles whose name and brand, joined by a blank, contain `search` (case-insensitive), in
// order.
EquipmentList filterEquipment(const EquipmentList &articles, const QString &search);

// N + " artículos · valor " + money(Σ precio × cantidad) + " · guardado solo en este equipo".
QString equipmentSummary(const EquipmentList &articles);

// Puts `article` in place of the one with its id (or appends it) and sorts by lower-case name.
EquipmentList withArticleStored(EquipmentList articles, const EquipmentArticle &article);

// The article's picture reference, or nothing.
std::optional<QString> articlePicture(const EquipmentArticle &article);

} // namespace Catalog
