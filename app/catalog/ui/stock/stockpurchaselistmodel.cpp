#include "catalog/ui/stock/stockpurchaselistmodel.h"

#include "catalog/stock/stockmovement.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"

namespace Catalog::Ui {

int StockPurchaseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StockPurchaseListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Core::Json &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return purchaseTitle(row);
    case Qt::DecorationRole:
        return Core::Ui::icon(Core::Ui::Icon::Box, &Core::Ui::ColorScheme::onSurfaceVariant);
    case Core::Ui::ListRowDelegate::SubtitleRole:
        return purchaseSubtitle(row);
    case Core::Ui::ListRowDelegate::TrailingRole:
        return purchaseCostText(row);
    default:
        return {};
    }
}

void StockPurchaseListModel::setRows(Core::Json rows)
{
    beginResetModel();
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    endResetModel();
}

} // namespace Catalog::Ui
