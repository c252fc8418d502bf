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
    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = {}) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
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
    void placeAfterCountChange();

    // What decides where the tiles stand: the cell, the columns, the rows and the viewport.
    struct Placement
    {
        QSize cell;
        int columns = 0;
        int count = 0;
        QSize viewport;
        bool operator==(const Placement &) const = default;
    };
    Placement placement() const;

    QPersistentModelIndex m_hovered;
    Placement m_painted; // as the last paint placed the tiles
};

} // namespace Sale
