/*
 * Paints one line of a report: a label in a fixed column on the left, a value in a fixed column on
 * the right, and between them a bar whose length follows a fraction.
 */
#include "business/ui/reports/reportbarrow.h"

#include "core/ui/kit/theme/colorscheme.h"
#include "core/ui/kit/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Business::Ui {

namespace {
constexpr int kLabelWidth = 70;
constexpr int kValueWidth = 100;
constexpr int kBarHeight = 16;
} // namespace

// The fraction is brought into 0 to 1 here, so painting can multiply by it directly: 1.7 becomes
// 1. NaN and infinity become 0, as std::clamp would let NaN through.
ReportBarRow::ReportBarRow(QString label, double fraction, QString value, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)),
      m_fraction(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0),
      m_value(std::move(value))
{
    setObjectName(QStringLiteral("reportBar"));
    // Fits the taller of the bar and a line of text, plus 8 pixels to part neighbouring rows.
    setMinimumHeight(std::max(kBarHeight, fontMetrics().height()) + 8);
    // Painted text is invisible to a screen reader, so label and value are also given as the
    // accessible name.
    setAccessibleName(m_label + QLatin1Char(' ') + m_value);
}

QSize ReportBarRow::sizeHint() const
{
    return {kLabelWidth + kValueWidth + 120, minimumHeight()};
}

void ReportBarRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Core::Ui::ColorScheme &scheme = Core::Ui::currentScheme();
    const QRect area = rect();
    p.setPen(scheme.onSurface);
    p.drawText(QRect(0, 0, kLabelWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    p.drawText(QRect(area.width() - kValueWidth, 0, kValueWidth, area.height()),
               Qt::AlignRight | Qt::AlignVCenter, m_value);
    // The 8 keeps a full bar clear of the value column. At the hinted width of 290 this leaves 290
    // - 70 - 100 - 8 = 112, so a fraction of 0.5 draws 56 pixels; at 178 or less there is no bar.
    const qreal free = std::max(0, area.width() - kLabelWidth - kValueWidth - 8);
    const qreal length = free * m_fraction;
    if (length <= 0)
        return;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(kLabelWidth, (area.height() - kBarHeight) / 2.0, length, kBarHeight),
                       4, 4);
    p.fillPath(bar, scheme.primary);
}

} // namespace Business::Ui
