#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <initializer_list>

namespace Core::Ui {

class FlowRun;

// The one way a screen's coroutine knows, after each co_await, whether it may go on. The screen
// owns one member per kind of flow (`ScreenFlow m_saving{this};`); a coroutine takes a run from it
// before its first co_await and checks it after each one:
//     if (m_saving.running()) co_return;           // work that must not run twice
//     auto flow = m_saving.start(m_saveButton);    // the button is busy until `flow` ends
//     const Json row = co_await saving;
//     if (!flow.alive()) co_return;                // closed meanwhile: touch nothing
// The widgets given to start() are disabled until the last run of this flow ends, on every path
// (return, exception, screen closed). A newer start() makes the older runs no longer current().
class ScreenFlow final : public QObject
{
    Q_OBJECT
public:
    // A member of `screen`, never its child: it goes when the screen's members go.
    explicit ScreenFlow(QWidget *screen) : m_screen(screen) {}

    [[nodiscard]] FlowRun start(std::initializer_list<QWidget *> busy = {});
    [[nodiscard]] FlowRun start(QWidget *busy);
    // A run over a screen the coroutine was handed rather than owns (a free function's
    // `context`): it tells alive() and shown(), is always current() and keeps nothing busy.
    [[nodiscard]] static FlowRun watch(QWidget *context);

    // Some run of this flow has not ended yet.
    bool running() const { return m_running > 0; }

signals:
    // The first run started or the last one ended.
    void runningChanged(bool running);

private:
    friend class FlowRun;
    void end();

    QWidget *m_screen;
    int m_generation = 0;
    int m_applied = 0;
    int m_running = 0;
    QList<QPointer<QWidget>> m_busy;
};

// One run of a ScreenFlow, held in the coroutine's frame; it may outlive the screen.
class FlowRun
{
public:
    FlowRun(FlowRun &&other) noexcept;
    FlowRun(const FlowRun &) = delete;
    FlowRun &operator=(const FlowRun &) = delete;
    FlowRun &operator=(FlowRun &&) = delete;
    ~FlowRun();

    // The screen still exists (its members may be touched).
    bool alive() const { return m_watched ? !m_context.isNull() : !m_flow.isNull(); }
    // Alive, and no newer run of the same flow started: this answer is the newest one asked for.
    bool current() const { return alive() && (m_watched || m_flow->m_generation == m_generation); }
    // Alive, and still on screen (not closing, not hidden outside the navigator's stack).
    bool shown() const;
    // For reads whose answer may be shown before a newer one arrives (the kept copy stays on
    // screen while the fresh read runs): apply() records that this run's answer is shown, and a
    // run started before an applied one is then stale().
    void apply() const;
    bool stale() const { return !m_watched && alive() && m_flow->m_applied > m_generation; }

    // Shows the failure's sentence in the notification bar when the run is still shown.
    void fail(const std::exception &error) const;
    // Shows `text` in the notification bar when the run is still shown.
    void notice(const QString &text) const;
    // Ends the busy state before the run goes out of scope (nothing when already ended).
    void finish();

    QWidget *screen() const;

private:
    friend class ScreenFlow;
    FlowRun(ScreenFlow *flow, int generation) : m_flow(flow), m_generation(generation) {}
    explicit FlowRun(QWidget *context)
        : m_context(context), m_generation(0), m_watched(true), m_ended(true)
    {
    }

    QPointer<ScreenFlow> m_flow;
    QPointer<QWidget> m_context; // what watch() was given
    int m_generation;
    bool m_watched = false;
    bool m_ended = false;
};

} // namespace Core::Ui
