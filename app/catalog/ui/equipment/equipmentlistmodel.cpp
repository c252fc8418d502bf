/*
 * Serves a held list of equipment articles to a Qt view, working out each text from the article
 * when it is asked for; replacing the whole list is the one way its contents change.
 */
#include "catalog/ui/equipment/equipmentlistmodel.h"

#include "catalog/ui/equipment/articlerow.h"
#include "core/format/money.h"

namespace Catalog::Ui {

int EquipmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_articles.size());
}

QVariant EquipmentListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index outside the list before m_articles is read; `article(row)` makes no such
    // check, so its caller must pass a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EquipmentArticle &article = m_articles[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return Core::text(article, "nombre");
    case SubtitleRole:
        return inventorySubtitle(article);
    case PriceRole:
        return Core::formatMoney(Core::number(article, "precio"));
    case PictureRole:
        if (const std::optional<QString> picture = articlePicture(article))
            return *picture;
        return {};
    default:
        return {};
    }
}

void EquipmentListModel::setArticles(EquipmentList articles)
{
    beginResetModel();
    m_articles = std::move(articles);
    endResetModel();
}

} // namespace Catalog::Ui
