#pragma once

#include <QAbstractListModel>
#include <QSize>

namespace Catalog::Ui {

// The listed rows of a catalog section as a flat model of fixed-height rows; each shown row gets
// its widget from the screen. Resetting it costs nothing however many rows are listed.
class CatalogRowsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<int> rows);
    // Index into the section's rows of a listed row.
    int sectionRow(int listed) const { return m_rows.value(listed, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static constexpr int rowHeight = 60;

private:
    QList<int> m_rows;
};

} // namespace Catalog::Ui
