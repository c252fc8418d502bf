/*
 * Merges a supply purchase into the device's article list. mergePurchase() works on a list in
 * memory and reports what it did; addPurchaseToLocalArticles() runs it inside the inventory
 * update, then uses that report to drop a picture nobody kept and to tell whether an article was
 * made.
 */
#include "business/expenses/purchasearticle.h"

#include "core/format/uuid.h"
#include "core/json/row.h"
#include "core/store/photostore.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// Used for comparing names and brands; what gets stored is trimmed but keeps its case.
QString normalised(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace

PurchaseMerge mergePurchase(Catalog::EquipmentList articles, const PurchaseArticle &purchase,
                            const QString &newId)
{
    const QString name = normalised(purchase.name);
    const QString brand = normalised(purchase.brand);
    // An empty purchase brand matches any brand: "Taladro" without one finds the first "taladro"
    // in the list, whoever makes it.
    const auto found =
        std::find_if(articles.begin(), articles.end(), [&](const Catalog::EquipmentArticle &a) {
            return normalised(Core::text(a, "nombre")) == name &&
                   (brand.isEmpty() || normalised(Core::text(a, "marca")) == brand);
        });
    PurchaseMerge merge;
    if (found == articles.end()) {
        Catalog::EquipmentArticle article = Core::Json::object();
        article["id"] = Core::toStd(newId);
        article["nombre"] = Core::toStd(purchase.name.trimmed());
        article["marca"] = Core::toStd(purchase.brand.trimmed());
        article["precio"] = purchase.unitPrice;
        article["cantidad"] = purchase.pieces;
        article["notas"] = Core::toStd(purchase.notes.trimmed());
        if (purchase.photo)
            article["imagen"] = Core::toStd(*purchase.photo);
        articles.append(std::move(article));
        // The sort is stable and the new article was appended, so it lands after those whose
        // lower-case name is equal.
        std::stable_sort(
            articles.begin(), articles.end(),
            [](const Catalog::EquipmentArticle &a, const Catalog::EquipmentArticle &b) {
                return Core::text(a, "nombre").toLower() < Core::text(b, "nombre").toLower();
            });
        merge.created = true;
    } else {
        Catalog::EquipmentArticle &article = *found;
        // The sum is rounded, not the parts: a stored 2.5 plus 1 piece gives 3.5 and is saved as
        // 4.
        article["cantidad"] =
            static_cast<qint64>(std::round(Core::number(article, "cantidad") + purchase.pieces));
        if (purchase.unitPrice > 0)
            article["precio"] = purchase.unitPrice;
        // Must be read before `imagen` is set, or the purchase's own picture would count as an
        // earlier one and be reported unused.
        const bool hadPicture = Catalog::articlePicture(article).has_value();
        if (!hadPicture && purchase.photo)
            article["imagen"] = Core::toStd(*purchase.photo);
        merge.photoUnused = hadPicture && purchase.photo;
    }
    merge.articles = std::move(articles);
    return merge;
}

QCoro::Task<bool> addPurchaseToLocalArticles(Core::LocalStore &store, QString tenantId,
                                             QString businessType, PurchaseArticle purchase)
{
    PurchaseMerge outcome;
    const QString newId = Core::newUuid();
    // `outcome` and `purchase` are captured by reference and live in this coroutine's frame while
    // the update is awaited. The list is returned as a copy, leaving `outcome` whole for the lines
    // after it.
    auto change = [&outcome, &purchase, newId](Catalog::EquipmentList list) {
        outcome = mergePurchase(std::move(list), purchase, newId);
        return outcome.articles;
    };
    auto updating = Catalog::updateEquipmentInventory(store, tenantId, businessType, change);
    co_await updating;
    // Reached after the update has completed; if that throws, the picture is left for the caller
    // to handle.
    if (outcome.photoUnused)
        Core::deleteLocalPhoto(purchase.photo, &store);
    co_return outcome.created;
}

} // namespace Business
