/*
 * Watches Qt events and tells the inactivity lock whenever one shows real use. Pressing,
 * scrolling, touching and typing count, while pointer movement alone does not.
 */
#include "core/session/activityfilter.h"

#include "core/session/inactivitylock.h"

namespace Core {

bool countsAsActivity(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::Scroll:
    case QEvent::NativeGesture:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

ActivityFilter::ActivityFilter(InactivityLock &lock, std::function<bool(QObject *)> inArea,
                               QObject *parent)
    : QObject(parent), m_lock(lock), m_inArea(std::move(inArea))
{
}

bool ActivityFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Without an area test, input to any watched object counts.
    if (countsAsActivity(event->type()) && (!m_inArea || m_inArea(watched)))
        m_lock.touch();
    // The event is only observed; returning true would keep it from its receiver.
    return false;
}

} // namespace Core
