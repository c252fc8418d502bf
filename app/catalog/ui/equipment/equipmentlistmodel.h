#pragma once

#include "catalog/equipment/equipmentinventory.h"

#include <QAbstractListModel>

namespace Catalog::Ui {

// The inventory's articles as list lines: the name, the subtitle (brand, quantity, notes), the
// cost and the picture reference.
class EquipmentListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, PriceRole, PictureRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setArticles(EquipmentList articles);
    const EquipmentArticle &article(int row) const { return m_articles[row]; }

private:
    EquipmentList m_articles;
};

} // namespace Catalog::Ui
