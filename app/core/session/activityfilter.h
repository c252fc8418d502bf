#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace Core {

class InactivityLock;

// Whether an event of this type is a user interaction that restarts the idle time: a pointer going
// down (mouse button, double click, touch, pen), a wheel or scroll, or a key event (press, repeat,
// release, and the shortcut check that precedes a key press). Pointer moves and hovering never
// count, with or without a button held: the press that began a drag already counted.
bool countsAsActivity(QEvent::Type type);

// An event filter that reports interactions to the inactivity lock and never consumes an event. The
// activity watcher installs it on the application so interactions over dialogs and overlays count
// too; `inArea`, when given, limits it to the receivers inside the watcher's area.
class ActivityFilter final : public QObject
{
    Q_OBJECT
public:
    explicit ActivityFilter(InactivityLock &lock,
                            std::function<bool(QObject *receiver)> inArea = {},
                            QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InactivityLock &m_lock;
    std::function<bool(QObject *)> m_inArea;
};

} // namespace Core
