#include "sale/ui/sale/cataloggridview.h"

#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace Sale {

CatalogGridView::CatalogGridView(QWidget *parent) : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize CatalogGridView::cell() const
{
    const QSize grid = gridSize();
    return grid.isValid() ? grid : QSize(240, 96);
}

int CatalogGridView::columns() const
{
    return std::max(1, viewport()->width() / std::max(1, cell().width()));
}

int CatalogGridView::rows() const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    return (count + columns() - 1) / columns();
}

QRect CatalogGridView::cellRect(int row) const
{
    const QSize size = cell();
    const int perLine = columns();
    return {QPoint((row % perLine) * size.width(), (row / perLine) * size.height()), size};
}

int CatalogGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect CatalogGridView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || !model() ||
        index.row() >= model()->rowCount(rootIndex()))
        return {};
    return cellRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex CatalogGridView::indexAt(const QPoint &point) const
{
    if (!model() || point.x() < 0 || point.y() < 0)
        return {};
    const QSize size = cell();
    const int column = point.x() / size.width();
    if (column >= columns())
        return {};
    const int row = (point.y() + verticalOffset()) / size.height() * columns() + column;
    if (row >= model()->rowCount(rootIndex()))
        return {};
    return model()->index(row, modelColumn(), rootIndex());
}

void CatalogGridView::scrollTo(const QModelIndex &index, ScrollHint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() >= viewport()->height())
        bar->setValue(bar->value() + rect.bottom() + 1 - viewport()->height());
}

// Nothing to place item by item: the scroll range follows, and the grid is painted again only when
// its tiles stand elsewhere than the last paint put them (the list view lays out again after every
// change of cell size or data, and would paint a grid that has just been painted).
void CatalogGridView::doItemsLayout()
{
    updateGeometries();
    if (placement() != m_painted)
        viewport()->update();
}

void CatalogGridView::reset()
{
    QListView::reset();
    viewport()->update(); // other items, maybe as many as before
}

CatalogGridView::Placement CatalogGridView::placement() const
{
    return {cell(), columns(), model() ? model()->rowCount(rootIndex()) : 0, viewport()->size()};
}

void CatalogGridView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, nullptr);
    QListView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &CatalogGridView::placeAfterCountChange);
}

// Tiles whose item changed are repainted. A range (a new result over the rows shown, photos for
// every row) is not walked tile by tile, which costs a step per row changed: when it reaches the
// tiles in view, the grid is painted again. The list view's own handling would also lay every item
// out again on a later turn of the event loop and paint the whole grid a second time.
void CatalogGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles)
{
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const int height = cell().height();
    const int perLine = columns();
    const int firstShown = verticalOffset() / height * perLine;
    const int lastShown = ((verticalOffset() + viewport()->height()) / height + 1) * perLine - 1;
    if (bottomRight.row() >= firstShown && topLeft.row() <= lastShown)
        viewport()->update();
}

// Rows that come or go change the scroll range at once: the list view's own handling would lay
// the items out again on a later turn of the event loop, and paint the grid once more for it.
void CatalogGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    placeAfterCountChange();
}

// The scroll range follows once the rows are gone (placeAfterCountChange on rowsRemoved).
void CatalogGridView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void CatalogGridView::placeAfterCountChange()
{
    updateGeometries();
    viewport()->update();
}

void CatalogGridView::updateGeometries()
{
    const int height = cell().height();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(std::max(1, height / 4));
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, rows() * height - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void CatalogGridView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

QRegion CatalogGridView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

void CatalogGridView::setHovered(const QModelIndex &index)
{
    if (index == m_hovered)
        return;
    viewport()->update(visualRect(m_hovered));
    m_hovered = index;
    viewport()->update(visualRect(m_hovered));
}

bool CatalogGridView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHovered(indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHovered({});
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void CatalogGridView::paintEvent(QPaintEvent *event)
{
    m_painted = placement();
    if (!model() || !itemDelegate())
        return;
    const int count = model()->rowCount(rootIndex());
    if (count == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QSize size = cell();
    const int perLine = columns();
    const QRect area = event->rect();
    const int top = verticalOffset();
    const int firstLine = std::max(0, (area.top() + top) / size.height());
    const int lastLine = (area.bottom() + top) / size.height();
    const int first = firstLine * perLine;
    const int last = std::min(count - 1, (lastLine + 1) * perLine - 1);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = cellRect(row).translated(0, -top);
        if (!option.rect.intersects(area))
            continue;
        option.state = QStyle::State_Enabled;
        if (isEnabled())
            option.state |= QStyle::State_Active;
        if (index == m_hovered)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, index);
    }
}

} // namespace Sale
