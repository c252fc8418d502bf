#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <utility>
#include <vector>

namespace Core {
class LocalStore;
}

namespace Sale {

// Article id and quantity charged as replacements.
using ArticleQuantities = std::vector<std::pair<QString, double>>;

// The device's equipment list, as its owner keeps it. Each article is a map with at least `id` and
// `imagen`. Any empty member makes decrementLocalArticles do nothing.
struct LocalArticleServices
{
    std::function<Core::Json(const Core::BusinessSession &)> loadEquipmentInventory;
    // The articles with the quantities lowered and those at 0 or less left out.
    std::function<Core::Json(Core::Json articles, const ArticleQuantities &charged)> consumeReplacedArticles;
    std::function<QCoro::Task<>(const Core::BusinessSession &, Core::Json articles)> saveEquipmentInventory;
};

// Lowers the local articles a sale charged and deletes the pictures of those used up.
QCoro::Task<> decrementLocalArticles(const LocalArticleServices &services, Core::SharedBusinessSession session,
                                     ArticleQuantities charged, Core::LocalStore *store = nullptr);

} // namespace Sale
