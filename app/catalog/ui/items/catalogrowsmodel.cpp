/*
 * Swaps the whole list of section indexes inside a model reset and answers only size queries; what
 * a row displays is drawn by widgets laid over the view.
 */
#include "catalog/ui/items/catalogrowsmodel.h"

namespace Catalog::Ui {

void CatalogRowsModel::setRows(QList<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CatalogRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatalogRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, rowHeight);
    return {};
}

} // namespace Catalog::Ui
