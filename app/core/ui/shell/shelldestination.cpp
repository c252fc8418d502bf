/*
 * Provides the button that both the rail and the drawer use for a destination, and the list that
 * keeps such buttons in step with the tabs. The list decides when buttons are made and which is
 * checked, while its owner supplies the function that creates and places each one. A button paints
 * itself from its checked, hover, press and focus state, with a separate geometry for each look.
 */
#include "core/ui/shell/shelldestination.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Core::Ui {

Icon tabIcon(QStringView name)
{
    const std::optional<Icon> named = iconNamed(name);
    // Builds with assertions stop at an unknown name; the others go on with the fallback.
    Q_ASSERT(named);
    return named.value_or(Icon::Circle);
}

ShellDestination::ShellDestination(Look look, Icon icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_look(look), m_icon(icon)
{
    setText(label);
    setCheckable(true);
    // Buttons do not uncheck one another. ShellDestinationList::setTabs sets the check of each
    // from the current index.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not by clicking, so a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setSizePolicy(look == Look::Rail ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
}

QSize ShellDestination::sizeHint() const
{
    // The 8 pixels taken off match the rail column's side margins of 4 each, giving a width of 80.
    return m_look == Look::Rail ? QSize(ShellRailWidth - 8, railHeight(m_compact)) : QSize(240, 56);
}

void ShellDestination::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The size hint changes between 64 and 52, so the layout must ask again; the repaint alone
    // would keep the old height.
    updateGeometry();
    update();
}

void ShellDestination::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellDestination::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The flag is not cleared when the focus leaves, which is why paintEvent also asks hasFocus.
void ShellDestination::focusInEvent(QFocusEvent *event)
{
    // Only focus that came by the keyboard is drawn; a click or a page change gives none.
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ShellDestination::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor iconColor = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    QFont f = font();
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);

    QRectF pill;
    QRectF iconRect;
    QRectF labelRect;
    int alignment = 0;
    if (m_look == Look::Rail) {
        const double pillHeight = m_compact ? 28 : 32;
        const double gap = m_compact ? 2 : 4;
        // In full, the pill covers 6 to 38 and the label starts at 42, leaving 22 of the 64
        // pixels. Compact, it covers 4 to 32 and the label starts at 34, leaving 18 of 52.
        pill = QRectF((width() - 56) / 2.0, m_compact ? 4 : 6, 56, pillHeight);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(0, pill.bottom() + gap, width(), height() - pill.bottom() - gap);
        alignment = Qt::AlignHCenter | Qt::AlignTop;
        f.setPixelSize(12);
    } else {
        pill = QRectF(0, 0, width(), height());
        iconRect = QRectF(16, (height() - 24) / 2.0, 24, 24);
        // The label starts 12 pixels after the icon (16 + 24 + 12 = 52) and ends 12 before the
        // right edge.
        labelRect = QRectF(52, 0, width() - 64, height());
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        f.setPixelSize(14);
    }
    const double radius = pill.height() / 2.0;
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.secondaryContainer);
        p.drawRoundedRect(pill, radius, radius);
    }
    const bool keyboardFocus = hasFocus() && m_keyboardFocus;
    // This translucent layer goes over the selected fill, so a current destination still reacts to
    // the pointer. Pressing gives the stronger tint.
    if (m_hovered || isDown() || keyboardFocus) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.onSurface, isDown() ? 0.12 : 0.08));
        p.drawRoundedRect(pill, radius, radius);
    }
    p.drawPixmap(iconRect.topLeft(), iconPixmap(m_icon, 24, iconColor, devicePixelRatioF()));
    p.setFont(f);
    p.setPen(selected ? (m_look == Look::Rail ? c.onSurface : c.onSecondaryContainer)
                      : c.onSurfaceVariant);
    const QString shown =
        QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(labelRect.width()));
    p.drawText(labelRect, alignment, shown);
}

// --- ShellDestinationList --------------------------------------------------------------------

void ShellDestinationList::setTabs(const QList<Core::HomeTab> &tabs, int current, const Make &make)
{
    // The old buttons are deleted at once, so pointers taken earlier from buttons() become invalid
    // when the tabs change. The new ones are made in index order, which the rail's insertion by
    // index relies on.
    if (tabs != m_tabs) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_tabs = tabs;
        for (int i = 0; i < tabs.size(); ++i)
            m_buttons.append(make(i, tabs[i]));
    }
    // Runs even when the tabs are the same, as the current index may have moved. An index outside
    // the list leaves no button checked.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == current);
}

} // namespace Core::Ui
