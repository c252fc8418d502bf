/*
 * Wraps a widget in a sheet that is dragged, flung or tapped by its handle. Mouse events on the
 * handle pass through eventFilter() to setFraction(), which clamps the target and then jumps or
 * animates to it. The result is kept in m_fraction and announced through fractionChanged; the
 * sheet's own size is not set here. setScreenHeight() supplies the limits and the height that
 * drags are measured against.
 */
#include "sale/ui/sale/ticketsheet.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// The bar drawn in the middle of the handle strip.
class GrabBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A bar of 36 by 4, centred: in a handle 300 wide and 32 high it covers x 132 to 168 and y
        // 14 to 18.
        const QRectF bar(width() / 2.0 - 18, height() / 2.0 - 2, 36, 4);
        QPainterPath path;
        path.addRoundedRect(bar, 2, 2);
        p.fillPath(path, palette().color(QPalette::PlaceholderText));
    }
};

} // namespace

TicketSheet::TicketSheet(QWidget *content, QWidget *parent)
    : QWidget(parent), m_handle(new GrabBar(this)), m_animation(new QVariantAnimation(this))
{
    setObjectName(u"ticketSheet"_s);
    m_handle->setObjectName(u"agarradera-ticket"_s);
    m_handle->setFixedHeight(32);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->installEventFilter(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_handle);
    column->addWidget(content, 1);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, -2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::finished, this, &TicketSheet::finishAnimation);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Setting the ends of a stopped animation reports a value too; only a running one moves the
        // sheet.
        if (m_animation->state() != QAbstractAnimation::Running)
            return;
        m_fraction = value.toDouble();
        emit fractionChanged(m_fraction);
    });
}

// Docked, the sheet loses its handle, shadow and round corners. The fraction is left alone, so
// undocking finds it as it was.
void TicketSheet::setDocked(bool docked)
{
    m_docked = docked;
    m_handle->setVisible(!docked);
    graphicsEffect()->setEnabled(!docked);
    update();
}

// The kept fraction is clamped to the new limits without emitting fractionChanged, unlike in
// setFraction().
void TicketSheet::setScreenHeight(int height)
{
    m_height = height;
    m_fractions = SheetFractions::forHeight(height);
    m_fraction = m_fractions.clamp(m_fraction);
}

void TicketSheet::setFraction(double fraction, bool animate)
{
    const double target = m_fractions.clamp(fraction);
    // A running animation is stopped first, so the next one starts from where the sheet stands
    // now.
    m_animation->stop();
    if (animate && target != m_fraction) {
        m_animation->setStartValue(m_fraction);
        m_animation->setEndValue(target);
        m_animation->start();
        return;
    }
    m_fraction = target;
    emit fractionChanged(m_fraction);
}

// Runs when an animation reaches its end; one cut short by stop() does not pull the sheet to its
// old target.
void TicketSheet::finishAnimation()
{
    // The last step lands exactly on the target, not on an interpolation next to it.
    const double target = m_animation->endValue().toDouble();
    if (m_fraction != target) {
        m_fraction = target;
        emit fractionChanged(m_fraction);
    }
}

bool TicketSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = true;
        m_dragged = false;
        m_start = m_last = mouse->globalPosition();
        m_velocity = 0;
        m_moveTimer.start();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF now = mouse->globalPosition();
        const double dy = now.y() - m_last.y();
        // Less than 4 pixels from the press still counts as a tap. m_last waits meanwhile, so no
        // distance is lost: pressed at 500, moved to 498 and then 494, the first drag step is -6.
        if (!m_dragged && std::abs(now.y() - m_start.y()) < 4)
            return true;
        m_dragged = true;
        // At least 1 ms, so the division below is never by zero. A step of -6 in 12 ms gives -500
        // pixels per second, negative being upward.
        const qint64 ms = std::max<qint64>(1, m_moveTimer.restart());
        m_velocity = dy * 1000.0 / double(ms);
        m_last = now;
        setFraction(m_fractions.afterDrag(m_fraction, dy, m_height), false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        m_pressed = false;
        if (!m_dragged) {
            setFraction(m_fractions.afterTap(m_fraction), true);
            return true;
        }
        // A pause before letting go is no fling.
        if (m_moveTimer.elapsed() > 100)
            m_velocity = 0;
        const double target = m_fractions.afterRelease(m_fraction, m_velocity);
        // A sheet already at its target needs neither an animation nor another signal.
        if (target != m_fraction)
            setFraction(target, true);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TicketSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // The undocked shape reaches 20 pixels below the widget, so its lower round corners are
    // clipped away and only the top ones show.
    if (m_docked)
        path.addRect(r);
    else
        path.addRoundedRect(r.adjusted(0, 0, 0, 20), 20, 20);
    p.fillPath(path, palette().color(QPalette::Window));
}

} // namespace Sale
