#pragma once

#include "catalog/promotions/promotioneditor.h"
#include "core/json/row.h"
#include "sale/promotions/promotionrecord.h"

#include <QDate>
#include <QString>

#include <QCoroTask>

#include <vector>

namespace Backend {
class BackendClient;
}

namespace Catalog {

// What the promotions screen shows and offers: every promotion of the tenant, newest end date
// first, and the editor's target lists.
struct PromotionsData
{
    std::vector<Sale::PromotionRecord> promotions;
    PromotionTargetLists targets;
};

// How a delete ended: the row is gone, or sales refer to it and it was switched off instead.
enum class PromotionRemoval { Deleted, Deactivated };

// The reads and writes of the promotions screen. Every call fails with the client's failure types.
class PromotionsBackend
{
public:
    explicit PromotionsBackend(Backend::BackendClient &backend) : m_backend(backend) {}

    // Promotions, products, services and categories, one read after the other.
    QCoro::Task<PromotionsData> loadPromotions(QString tenantId);
    // Inserts the editor's result (with the tenant) when `initial` has no id, else updates that
    // row.
    QCoro::Task<> savePromotion(QString tenantId, Core::Json initial, Core::Json result);
    QCoro::Task<> setPromotionActive(QString promotionId, bool active);
    // A promotion that other records refer to is switched off instead of deleted.
    QCoro::Task<PromotionRemoval> deletePromotion(QString promotionId);

private:
    Backend::BackendClient &m_backend;
};

// Every category name of `categorias`, then every product's and service's `categoria`, each once
// (case counts), in plain character-code order; each name is both id and name.
TargetOptions categoryOptions(const Core::Json &categories, const Core::Json &products,
                              const Core::Json &services);
// (`id`, `nombre`) of every row.
TargetOptions itemOptions(const Core::Json &rows);

// Its end date is before `today`.
bool promotionExpired(const Sale::PromotionRecord &promotion, const QDate &today);
// The row's subtitle: kind, "Vigencia …" (with " (vencida)"), schedule, joined with " · ".
QString promotionRowSubtitle(const Sale::PromotionRecord &promotion, const QDate &today);

} // namespace Catalog
