/*
 * Draws a catalogue icon on demand for QIcon, in a scheme colour looked up at that moment or in a
 * fixed one. paint() turns the target rectangle into device pixels and calls pixmap(), which
 * settles the side through actualSize() and then takes the picture from QPixmapCache or draws and
 * stores it.
 */
#include "core/ui/kit/icons/schemeiconengine.h"

#include "core/ui/kit/theme/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace Core::Ui {

SchemeIconEngine::SchemeIconEngine(Icon kind, ColorRole role, int size)
    : m_kind(kind), m_role(role), m_size(size)
{
}

SchemeIconEngine::SchemeIconEngine(Icon kind, const QColor &fixed, int size)
    : m_kind(kind), m_fixed(fixed), m_size(size)
{
}

QColor SchemeIconEngine::color() const
{
    return m_role ? currentScheme().*m_role : m_fixed;
}

QSize SchemeIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    // As an icon holding pixmaps of its size at both pixel ratios: the largest of those that fits,
    // or the whole asked size when neither does.
    const int side = std::min(size.width(), size.height());
    // With a size of 24, a request for 60 gives 48, one for 40 gives 24 and one for 16 gives 16.
    if (side >= 2 * m_size)
        return QSize(2 * m_size, 2 * m_size);
    if (side >= m_size)
        return QSize(m_size, m_size);
    return QSize(side, side);
}

QList<QSize> SchemeIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return {QSize(m_size, m_size), QSize(2 * m_size, 2 * m_size)};
}

QPixmap SchemeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const int side = actualSize(size, mode, state).width();
    if (side <= 0)
        return QPixmap();
    const QColor ink = color();
    const bool generated = mode == QIcon::Disabled || mode == QIcon::Selected;
    // The colour is part of the key, so a switch of scheme finds no old pixmap. Normal and Active
    // look alike and share the 0.
    const QString cacheKey = u"vendalia-icon-%1-%2-%3-%4"_s.arg(int(m_kind))
                                 .arg(ink.rgba())
                                 .arg(side)
                                 .arg(generated ? int(mode) : 0);
    QPixmap drawn;
    if (QPixmapCache::find(cacheKey, &drawn))
        return drawn;
    drawn = iconPixmap(m_kind, side, ink);
    if (generated) {
        // Greyed as the style greys every other icon of that state.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    QPixmapCache::insert(cacheKey, drawn);
    return drawn;
}

void SchemeIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                             QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The size is asked for in device pixels: a 24 rectangle at ratio 2 requests 48.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    // Setting the ratio makes those 48 pixels count as 24 units again. It detaches this copy, so
    // the cached pixmap keeps its own ratio.
    drawn.setDevicePixelRatio(ratio);
    const QSize shown = drawn.deviceIndependentSize().toSize();
    const QPoint at(rect.x() + (rect.width() - shown.width()) / 2,
                    rect.y() + (rect.height() - shown.height()) / 2);
    painter->drawPixmap(at, drawn);
}

QIconEngine *SchemeIconEngine::clone() const
{
    return new SchemeIconEngine(*this);
}

QString SchemeIconEngine::key() const
{
    return u"SchemeIconEngine"_s;
}

} // namespace Core::Ui
