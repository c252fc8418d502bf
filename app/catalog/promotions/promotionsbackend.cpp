/*
 * Serves the promotions screen: it reads a tenant's promotions and the lists a promotion can
 * target, and writes single promotions back. Loading runs four reads in turn and converts the rows
 * only once the last has arrived, because the category list is drawn from three of them. Changes
 * to an existing promotion start from a query narrowed to its id. A delete that the database
 * refuses because of references ends in the same update that switches a promotion off. The free
 * functions at the end touch neither backend nor clock; the current day is passed in.
 */
#include "catalog/promotions/promotionsbackend.h"

#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/errors/failures.h"
#include "sale/promotions/promotiontexts.h"
#include "sale/wire.h"

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace W = Sale::Wire;

namespace {

const QString kPromotions = u"promociones"_s;
const QString kTenant = u"tenant_id"_s;
const QString kId = u"id"_s;

// Active items of the tenant by name, then id: a total order, so paged reads neither skip nor
// repeat.
Backend::Query itemsQuery(const QString &table, const QString &tenantId)
{
    Backend::Query query(table);
    query.select(u"id, nombre, categoria"_s)
        .eq(kTenant, tenantId)
        .eq(u"activo"_s, true)
        .order(u"nombre"_s)
        .order(u"id"_s);
    return query;
}

// Sets only the filter; the caller adds `update` or `remove` before running the query, so both act
// on the single row with this id.
Backend::Query byId(const QString &promotionId)
{
    Backend::Query query(kPromotions);
    query.eq(kId, promotionId);
    return query;
}

} // namespace

QCoro::Task<PromotionsData> PromotionsBackend::loadPromotions(QString tenantId)
{
    Backend::Query promotions(kPromotions);
    promotions.select(u"*"_s)
        .eq(kTenant, tenantId)
        .order(QString::fromLatin1(W::fecha_fin), Backend::Order::Descending);
    auto readingPromotions = m_backend.run(std::move(promotions));
    const Core::Json promotionRows = co_await readingPromotions;

    // A builder is passed instead of a finished query, and it holds its own copy of the tenant id.
    auto readingProducts = Backend::fetchAllPages(
        m_backend, [tenantId] { return itemsQuery(u"productos"_s, tenantId); });
    const Core::Json productRows = co_await readingProducts;
    auto readingServices = Backend::fetchAllPages(
        m_backend, [tenantId] { return itemsQuery(u"servicios"_s, tenantId); });
    const Core::Json serviceRows = co_await readingServices;

    Backend::Query categories(u"categorias"_s);
    categories.select(u"nombre"_s).eq(kTenant, tenantId).eq(u"activo"_s, true);
    auto readingCategories = m_backend.run(std::move(categories));
    const Core::Json categoryRows = co_await readingCategories;

    PromotionsData data;
    data.promotions = Sale::promotionRecordsFromRows(promotionRows);
    data.targets.products = itemOptions(productRows);
    data.targets.services = itemOptions(serviceRows);
    // A category written on an active product or service is offered even if `categorias` has no
    // active row for it, so this needs all three results.
    data.targets.categories = categoryOptions(categoryRows, productRows, serviceRows);
    co_return data;
}

QCoro::Task<> PromotionsBackend::savePromotion(QString tenantId, Core::Json initial,
                                               Core::Json result)
{
    // The row the editor was opened with decides between insert and update; an id inside `result`
    // is not consulted. A starter template has no id, so saving one inserts.
    const auto id = Core::maybeText(initial, W::id);
    Backend::Query query(kPromotions);
    if (!id) {
        // Only an insert adds the tenant; an update sends `result` exactly as it was given.
        result["tenant_id"] = Core::toStd(tenantId);
        query.insert(std::move(result));
    } else {
        query = byId(*id);
        query.update(std::move(result));
    }
    auto saving = m_backend.run(std::move(query));
    co_await saving;
}

QCoro::Task<> PromotionsBackend::setPromotionActive(QString promotionId, bool active)
{
    Backend::Query query = byId(promotionId);
    // Sends a single column, so the promotion's other fields stay as they are in the database.
    query.update({{W::activa, active}});
    auto switching = m_backend.run(std::move(query));
    co_await switching;
}

QCoro::Task<PromotionRemoval> PromotionsBackend::deletePromotion(QString promotionId)
{
    // C++ does not allow `co_await` inside a catch handler, so the handler only records the
    // refusal and the fallback runs after it.
    bool referenced = false;
    try {
        Backend::Query query = byId(promotionId);
        query.remove();
        auto deleting = m_backend.run(std::move(query));
        co_await deleting;
    } catch (const Core::BackendError &error) {
        // 23503 is PostgreSQL's code for a foreign key violation. Every other backend error goes
        // on to the caller, and no deactivation is tried.
        if (error.code() != u"23503"_s)
            throw;
        referenced = true;
    }
    if (!referenced)
        co_return PromotionRemoval::Deleted;
    // If this update fails too, its exception leaves the function, so `Deactivated` is reported
    // only after the switch-off has succeeded.
    auto deactivating = setPromotionActive(promotionId, false);
    co_await deactivating;
    co_return PromotionRemoval::Deactivated;
}

TargetOptions itemOptions(const Core::Json &rows)
{
    // Keeps the order of the rows and does not merge repeats; anything but a JSON array gives an
    // empty list.
    TargetOptions options;
    if (!rows.is_array())
        return options;
    for (const Core::Json &row : rows)
        options.append({Core::text(row, W::id), Core::text(row, W::nombre)});
    return options;
}

TargetOptions categoryOptions(const Core::Json &categories, const Core::Json &products,
                              const Core::Json &services)
{
    // The set removes repeats and sorts in one step. "Zumos", "bebidas", "Bebidas" and a second
    // "Zumos" come out as "Bebidas", "Zumos", "bebidas".
    std::set<QString> names; // QString's operator< compares UTF-16 code units: "Z" < "Á"
    const auto collect = [&names](const Core::Json &rows, const char *key) {
        if (!rows.is_array())
            return;
        for (const Core::Json &row : rows)
            if (const auto name = Core::maybeText(row, key))
                names.insert(*name);
    };
    collect(categories, W::nombre);
    collect(products, "categoria");
    collect(services, "categoria");
    TargetOptions options;
    for (const QString &name : names)
        options.append({name, name});
    return options;
}

bool promotionExpired(const Sale::PromotionRecord &promotion, const QDate &today)
{
    const auto end = promotion.promotionEndDate();
    // The end date itself still counts as valid: a promotion ending on the 30th expires on the
    // following day. One without an end date never expires.
    return end && *end < today;
}

QString promotionRowSubtitle(const Sale::PromotionRecord &promotion, const QDate &today)
{
    QStringList parts{Sale::describePromotionKind(promotion)};
    QString validity = u"Vigencia "_s + Sale::describePromotionValidity(promotion);
    if (promotionExpired(promotion, today))
        validity += u" (vencida)"_s;
    parts.append(validity);
    // An empty schedule is left out, so the joined text does not end in a separator.
    const QString schedule = Sale::describePromotionSchedule(promotion);
    if (!schedule.isEmpty())
        parts.append(schedule);
    return parts.join(u" · "_s);
}

} // namespace Catalog
