/*
 * Paints the square of a donut card, handing over to the painter if it was given one and writing a
 * centred text otherwise.
 */
#include "business/ui/panels/donutchartview.h"

#include "core/ui/kit/theme/theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace Business::Ui {

DonutChartView::DonutChartView(std::optional<DonutChartPainter> painter, int side, QWidget *parent)
    : QWidget(parent), m_painter(std::move(painter))
{
    setObjectName(u"donutChart"_s);
    setFixedSize(side, side);
}

void DonutChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_painter) {
        // The painter draws from (0, 0), which is this widget's own corner, so no translation is
        // needed.
        m_painter->paint(p, QSizeF(size()));
        return;
    }
    p.setPen(Core::Ui::currentScheme().onSurfaceVariant);
    p.drawText(rect(), Qt::AlignCenter, u"Sin datos"_s);
}

} // namespace Business::Ui
