#pragma once

#include "catalog/equipment/equipmentinventory.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace Core {
class LocalStore;
}

namespace Business {

// A supply purchase that also goes into the device's local articles.
struct PurchaseArticle
{
    int pieces = 1;
    std::optional<QString> photo; // the article's picture picked in the dialog
    QString brand;
    QString name;
    QString notes;
    double unitPrice = 0; // amount ÷ pieces, not rounded
};

// What adding a purchase does to the list.
struct PurchaseMerge
{
    Catalog::EquipmentList articles;
    bool created = false;     // a new article was made (false: an existing one was updated)
    bool photoUnused = false; // the article already had a picture: the given one is not kept
};

// The list with the purchase added. The first article (in list order) of the same name, and of the
// same brand when one is given (trimmed, case-insensitive), gets the pieces added (rounded to a
// whole number), the unit price when it is above zero and the picture when it has none; its name,
// brand and notes stay and the list keeps its order. Without one a new article with `newId` is
// appended and the list is sorted by lower-case name.
PurchaseMerge mergePurchase(Catalog::EquipmentList articles, const PurchaseArticle &purchase,
                            const QString &newId);

// Adds the purchase to the business's stored list (read, changed and written before anything is
// awaited, so an article saved meanwhile by the "Inventario" tab stays) and deletes the given
// picture when the found article keeps its own. Yields true when a new article was made.
QCoro::Task<bool> addPurchaseToLocalArticles(Core::LocalStore &store, QString tenantId,
                                             QString businessType, PurchaseArticle purchase);

} // namespace Business
