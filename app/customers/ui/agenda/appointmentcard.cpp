/*
 * Paints one appointment as a two-line rounded button. The tone, title and subtitle are worked out
 * from the row once, in the constructor, and painting uses only these, so a changed appointment
 * needs a new card. Colours are looked up at each paint, which is why a scheme change takes no
 * more than a repaint.
 */
#include "customers/ui/agenda/appointmentcard.h"

#include "core/ui/kit/theme/theme.h"
#include "customers/wire.h"

#include <QPainter>
#include <QPainterPath>

namespace Customers::Ui {

namespace {

constexpr int kPadding = 10;
constexpr qreal kRadius = 12;

} // namespace

// m_row is declared first and so filled first; the tone and texts must read it, not the parameter,
// which is moved from by then.
AppointmentCard::AppointmentCard(Core::Json appointment, QWidget *parent)
    : QAbstractButton(parent), m_row(std::move(appointment)),
      m_tone(cardTone(Core::text(m_row, Wire::estado))), m_title(appointmentCardTitle(m_row)),
      m_subtitle(appointmentCardSubtitle(m_row))
{
    setObjectName(QStringLiteral("appointmentCard"));
    setCursor(Qt::PointingHandCursor);
    // The texts are painted by hand and never set as the button's text, so a screen reader gets
    // them from here.
    setAccessibleName(m_title + u'\n' + m_subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Core::Ui::followScheme(this, [this] { update(); });
}

QSize AppointmentCard::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Two text lines, a gap of 4 and the padding: a font height of 16 gives 20 + 32 + 4 = 56.
    // paintEvent lays out with the same numbers.
    return {200, 2 * kPadding + 2 * metrics.height() + 4};
}

void AppointmentCard::paintEvent(QPaintEvent *)
{
    const Core::Ui::ColorScheme &scheme = Core::Ui::currentScheme();
    QColor fill = scheme.primaryContainer;
    QColor ink = scheme.onPrimaryContainer;
    if (m_tone == CardTone::Done) {
        fill = scheme.tertiaryContainer;
        ink = scheme.onTertiaryContainer;
    } else if (m_tone == CardTone::Closed) {
        fill = scheme.surfaceContainerHighest;
        ink = scheme.onSurfaceVariant;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, fill);
    if (hasFocus() || isDown()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawPath(shape);
    }
    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    painter.setPen(ink);
    painter.setFont(bold);
    // The row height comes from the regular font, as in sizeHint, but the cut is measured in the
    // bold one that draws the title.
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(m_title, Qt::ElideRight, inner.width()));
    painter.setFont(font());
    painter.drawText(
        QRect(inner.left(), inner.top() + metrics.height() + 4, inner.width(), metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(m_subtitle, Qt::ElideRight, inner.width()));
}

} // namespace Customers::Ui
