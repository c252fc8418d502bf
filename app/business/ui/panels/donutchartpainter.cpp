/*
 * Draws the slices worked out by the chart model as filled wedges, leaving the painter's state as
 * it was found.
 */
#include "business/ui/panels/donutchartpainter.h"

#include "business/panels/donutchart.h"

#include <QPainter>
#include <QPainterPath>

namespace Business::Ui {

void DonutChartPainter::paint(QPainter &painter, const QSizeF &size) const
{
    // A null list paints nothing at all.
    if (!m_values)
        return;
    const QRectF box(QPointF(0, 0), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Panels::DonutSlice &slice : Panels::DonutChart::slicesOf(*m_values)) {
        // Qt counts angles counter-clockwise from three o'clock.
        QPainterPath path(box.center());
        // Converts clockwise degrees from twelve o'clock: a slice with start 0 and sweep 90
        // becomes arcTo(box, 90, -90), which runs from the top to three o'clock.
        path.arcTo(box, 90 - slice.startDegrees, -slice.sweepDegrees);
        path.closeSubpath();
        // Looked up by the share's own index, not by the slice's place in the loop, so a share
        // without a slice doesn't shift the colours after it.
        const QColor colour = m_colours && size_t(slice.share) < m_colours->size()
                                  ? (*m_colours)[size_t(slice.share)]
                                  : QColor(Qt::gray);
        painter.fillPath(path, colour);
        painter.strokePath(path, QPen(Qt::white, 1.0));
    }
    painter.restore();
}

} // namespace Business::Ui
