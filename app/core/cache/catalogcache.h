#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace Backend {
class BackendClient;
}

namespace Core {

class Clock;
class LocalStore;

// One synced catalog table of a business (and, for products, the stock of one branch).
struct CatalogSource
{
    QString cacheKey; // "productos:" + tenant + ":" + branch, "servicios:" + tenant
    QString columns;  // "id, nombre, precio, …" (select syntax)
    QString table;    // "productos", "servicios"
    QString tenantId;
    std::optional<QString> branchId; // embeds that branch's `inventario` rows
};

struct CatalogLimits
{
    std::chrono::milliseconds fullLoad = std::chrono::seconds(20);
    std::chrono::milliseconds plainLoad =
        std::chrono::seconds(10); // loadWithCache's limit on the plain path
    std::chrono::hours fullLoadEvery = std::chrono::hours(20);
};

// The catalog of one table, kept in the local store ("cache:" + key) and brought up to date with
// only what changed since the mark of its sync record ("sync:" + key: {"hasta", "completo"}):
// changed rows, products whose branch stock changed, and rows listed in `catalogo_borrados`. A full
// load runs when there is no kept copy or the last one is `fullLoadEvery` old (it goes on saving in
// the background past its limit). A backend without the delta's columns or tables falls back to a
// plain cached read; when the backend cannot be reached the kept copy serves. A sync record or kept
// copy that cannot be read counts as absent and brings a full load. Rows come sorted by lower-case
// `nombre` in code-unit order.
QCoro::Task<Json> syncCatalogCache(::Backend::BackendClient &backend, LocalStore &store,
                                   const Clock &clock, CatalogSource source,
                                   CatalogLimits limits = {});

// The kept copy of one table as the last sync left it, in name order, without asking the backend;
// nothing when there is none. A screen shows it at once while syncCatalogCache brings it up to
// date.
QCoro::Task<std::optional<Json>> keptCatalogCache(LocalStore &store, QString cacheKey);

// The rows of the same kept copy in name order, read where the copy holds them instead of copied:
// valid while `holder` lives. Whoever drops the last holder frees the copy's rows.
struct KeptRowsInPlace
{
    std::shared_ptr<const void> holder;
    std::vector<const Json *> rows;
};
QCoro::Task<std::optional<KeptRowsInPlace>> keptCatalogRowsInPlace(LocalStore &store,
                                                                   QString cacheKey);

namespace detail {
// Sorts by the lower-case text of `nombre` (missing → "null"), comparing UTF-16 code units.
void sortByName(Json &rows);
// The greatest `actualizado_en` text among the rows and their embedded `inventario` rows.
std::optional<std::string> newestChange(const Json &rows);
} // namespace detail

} // namespace Core
