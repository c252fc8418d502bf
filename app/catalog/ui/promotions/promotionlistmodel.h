#pragma once

#include "sale/promotions/promotionrecord.h"

#include <QAbstractListModel>
#include <QDate>

#include <vector>

namespace Catalog::Ui {

// The business's promotions as list lines: the name over its dates and conditions, whether it is in
// force today and whether it is switched on.
class PromotionListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, InForceRole, ActiveRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setPromotions(std::vector<Sale::PromotionRecord> promotions, QDate today);
    const Sale::PromotionRecord &promotion(int row) const { return m_promotions[std::size_t(row)]; }

private:
    std::vector<Sale::PromotionRecord> m_promotions;
    QDate m_today;
};

} // namespace Catalog::Ui
