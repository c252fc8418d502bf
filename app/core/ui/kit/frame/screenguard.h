#pragma once

#include <QPointer>
#include <QWidget>

namespace Core::Ui {

// What a screen's coroutine checks after each co_await, in one place: the screen still exists, no
// newer load of it started meanwhile, and (for work that shows something) it is still shown.
//     const ScreenGuard guard(this, &m_loadGeneration);   // after ++m_loadGeneration
//     rows = co_await loading;
//     if (!guard.current()) co_return;
class ScreenGuard
{
public:
    // `generation` is the screen's own counter of loads; the guard keeps the value it has now.
    explicit ScreenGuard(QWidget *screen, const int *generation = nullptr)
        : m_screen(screen), m_generation(generation), m_started(generation ? *generation : 0)
    {
    }

    bool alive() const { return !m_screen.isNull(); }
    // Alive and still the newest load (the counter is read only while the screen exists).
    bool current() const { return alive() && (!m_generation || *m_generation == m_started); }
    // Current, and still on screen (not closed, not hidden outside the navigator's stack).
    bool shown() const;

private:
    QPointer<QWidget> m_screen;
    const int *m_generation;
    int m_started;
};

} // namespace Core::Ui
