#pragma once

#include "core/json/row.h"

#include <QAbstractListModel>

namespace Catalog::Ui {

// The latest stock purchases as list lines: the product and quantity over the day and note, the
// cost at the end, in the roles of the kit's list row.
class StockPurchaseListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRows(Core::Json rows);
    const Core::Json &rows() const { return m_rows; }

private:
    Core::Json m_rows = Core::Json::array();
};

} // namespace Catalog::Ui
