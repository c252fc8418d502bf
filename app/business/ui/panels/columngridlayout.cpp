/*
 * Arranges layout items in rows of equal cells, asking a caller-supplied function how many columns
 * the available width allows. Measuring and placing share one routine, arrange, so the height
 * reported for a width is the height the cells take up at that width. Qt asks heightForWidth first
 * and later calls setGeometry, which runs the same pass with placing switched on. The layout owns
 * its items but not the widgets inside them.
 */
#include "business/ui/panels/columngridlayout.h"

#include "business/panels/panelgrid.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Business::Ui {

using Panels::PanelGrid;

ColumnGridLayout::ColumnGridLayout(Columns columns, QWidget *parent)
    : QLayout(parent), m_columns(std::move(columns))
{
    setContentsMargins(0, 0, 0, 0);
}

ColumnGridLayout::~ColumnGridLayout()
{
    // Deletes the layout items; the widgets they wrap belong to their parent widget and are left
    // alone.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ColumnGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ColumnGridLayout::takeAt(int index)
{
    // Null for an index out of range is what ends the loops that call takeAt(0) until nothing is
    // left.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

double ColumnGridLayout::itemWidth(int width) const
{
    const QMargins m = contentsMargins();
    const double inner = width - m.left() - m.right();
    return PanelGrid::itemWidth(inner, m_columns(inner));
}

QSize ColumnGridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    // Asks for no width beyond the margins, so the grid never stops its parent from shrinking; the
    // height is the one the items need at width 0.
    return QSize(m.left() + m.right(), heightForWidth(0));
}

QSize ColumnGridLayout::sizeHint() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return QSize(size.width() + m.left() + m.right(), heightForWidth(size.width()));
}

void ColumnGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ColumnGridLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = std::max(1, m_columns(area.width()));
    const double width = std::max(0.0, PanelGrid::itemWidth(area.width(), columns));
    int column = 0;
    int y = area.y();
    int lineHeight = 0;
    bool any = false;
    for (QLayoutItem *item : m_items) {
        // A hidden widget takes no cell, so the ones after it close the gap.
        if (item->widget() && item->widget()->isHidden())
            continue;
        // Wraps when a further item needs a place, not when a row fills up, so a full last row
        // adds no spacing below it.
        if (column == columns) {
            column = 0;
            y += lineHeight + PanelGrid::spacing;
            lineHeight = 0;
        }
        const int w = int(std::floor(width));
        const int h =
            item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (place) {
            // Computed from the unrounded width so that rounding errors don't add up across the
            // row: with cells 100.5 wide and a spacing of 12, column 2 starts at 225, where adding
            // up floored widths would give 224.
            const int x = area.x() + int(std::round(column * (width + PanelGrid::spacing)));
            item->setGeometry(QRect(x, y, w, h));
        }
        lineHeight = std::max(lineHeight, h);
        ++column;
        any = true;
    }
    const QMargins m = contentsMargins();
    // The top margin is already in y, which started at area.y(). Two rows 92 high without margins
    // give y = 104 and a height of 104 + 92 = 196.
    return any ? y + lineHeight - rect.y() + m.bottom() : m.top() + m.bottom();
}

} // namespace Business::Ui
