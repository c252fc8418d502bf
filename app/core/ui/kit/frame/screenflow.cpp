/*
 * Counts the overlapping runs of a flow and keeps their widgets disabled until the count is back
 * to zero. Each started FlowRun reports to end() once, through finish() or its destructor.
 */
#include "core/ui/kit/frame/screenflow.h"

#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"

#include <algorithm>
#include <utility>

namespace Core::Ui {

FlowRun ScreenFlow::start(std::initializer_list<QWidget *> busy)
{
    ++m_generation;
    for (QWidget *widget : busy) {
        if (!widget)
            continue;
        widget->setEnabled(false);
        if (!m_busy.contains(widget))
            m_busy.append(widget);
    }
    if (m_running++ == 0)
        emit runningChanged(true);
    return FlowRun(this, m_generation);
}

FlowRun ScreenFlow::start(QWidget *busy)
{
    return start({busy});
}

FlowRun ScreenFlow::watch(QWidget *context)
{
    return FlowRun(context);
}

void ScreenFlow::end()
{
    if (--m_running > 0)
        return;
    // The list is emptied first, so a start() made from a runningChanged slot collects its own
    // widgets afresh.
    const QList<QPointer<QWidget>> busy = std::exchange(m_busy, {});
    for (const QPointer<QWidget> &widget : busy) {
        if (widget)
            widget->setEnabled(true);
    }
    emit runningChanged(false);
}

FlowRun::FlowRun(FlowRun &&other) noexcept
    : m_flow(other.m_flow), m_context(other.m_context), m_generation(other.m_generation),
      m_watched(other.m_watched), m_ended(other.m_ended)
{
    // The moved-from run counts as ended; otherwise both destructors would lower the running
    // count.
    other.m_ended = true;
}

FlowRun::~FlowRun()
{
    finish();
}

void FlowRun::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    // A null flow went with its screen, so there is nothing to enable again.
    if (m_flow)
        m_flow->end();
}

QWidget *FlowRun::screen() const
{
    if (!alive())
        return nullptr;
    return m_watched ? m_context.data() : m_flow->m_screen;
}

bool FlowRun::shown() const
{
    return alive() && isStillShown(screen());
}

void FlowRun::apply() const
{
    // The maximum keeps a late older answer from lowering the mark: after run 2 applies, run 1
    // applying leaves it at 2, and run 1 stays stale.
    if (!m_watched && alive())
        m_flow->m_applied = std::max(m_flow->m_applied, m_generation);
}

void FlowRun::fail(const std::exception &error) const
{
    if (shown())
        showNotice(screen(), Core::translateBackendError(error));
}

void FlowRun::notice(const QString &text) const
{
    if (shown())
        showNotice(screen(), text);
}

} // namespace Core::Ui
