#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace Sale {

// The sale catalog's grid of equal tiles, filled left to right and then down. Where a tile stands
// follows from its row and the number of columns, so a result of any size is placed without
// walking its items: a keystroke that changes 100,000 shown items costs what the visible tiles
// cost.
class CatalogGridView final : public QListView
{
    Q_OBJECT

public:
    explicit CatalogGridView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    QSize cell() const;
    int columns() const;
    int rows() const;
    QRect cellRect(int row) const; // in content coordinates
    void setHovered(const QModelIndex &index);

    QPersistentModelIndex m_hovered;
};

} // namespace Sale
