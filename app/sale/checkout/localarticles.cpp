/*
 * Takes the articles a sale used up out of the device's own equipment inventory. The list is
 * loaded, reduced by the charged quantities and saved, and then the photos of articles that
 * dropped out of it are deleted.
 */
#include "sale/checkout/localarticles.h"

#include "core/store/photostore.h"

#include <QSet>

namespace Sale {

QCoro::Task<> decrementLocalArticles(const LocalArticleServices &services, Core::SharedBusinessSession session,
                                     ArticleQuantities charged, Core::LocalStore *store)
{
    if (charged.empty() || !session || !services.loadEquipmentInventory || !services.consumeReplacedArticles ||
        !services.saveEquipmentInventory)
        co_return;
    // Copies: the coroutine outlives the caller's services.
    const auto save = services.saveEquipmentInventory;
    const Core::Json articles = services.loadEquipmentInventory(*session);
    Core::Json remaining = services.consumeReplacedArticles(articles, charged);
    QSet<QString> kept;
    if (remaining.is_array())
        for (const Core::Json &article : remaining)
            kept.insert(Core::text(article, "id"));
    // Photos go only after this save has finished: if it throws, the coroutine ends here and no
    // listed article loses its picture.
    auto saving = save(*session, remaining);
    co_await saving;
    if (!articles.is_array())
        co_return;
    for (const Core::Json &article : articles) {
        if (!kept.contains(Core::text(article, "id")))
            Core::deleteLocalPhoto(Core::maybeText(article, "imagen"), store);
    }
}

} // namespace Sale
