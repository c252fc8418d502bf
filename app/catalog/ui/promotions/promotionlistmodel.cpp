/*
 * Serves the promotions to list views from its own copy, kept beside the day they are judged
 * against: subtitles and the in-force answer change when setPromotions replaces both.
 */
#include "catalog/ui/promotions/promotionlistmodel.h"

#include "catalog/promotions/promotionsbackend.h"

namespace Catalog::Ui {

int PromotionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_promotions.size());
}

QVariant PromotionListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gets an empty QVariant here, before the unchecked vector access.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Sale::PromotionRecord &promotion = m_promotions[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return promotion.name();
    case SubtitleRole:
        return promotionRowSubtitle(promotion, m_today);
    case InForceRole:
        return promotion.active() && !promotionExpired(promotion, m_today);
    case ActiveRole:
        return promotion.active();
    default:
        return {};
    }
}

void PromotionListModel::setPromotions(std::vector<Sale::PromotionRecord> promotions, QDate today)
{
    // Rows and day change inside one reset, so views never pair new rows with an old day.
    beginResetModel();
    m_promotions = std::move(promotions);
    m_today = today;
    endResetModel();
}

} // namespace Catalog::Ui
