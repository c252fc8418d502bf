#pragma once

#include "core/async/completion.h"

#include <QCoroTask>

#include <deque>

namespace Catalog {

// Lets photo operations run one after another: each waits its turn, then holds the queue until it
// releases it. They read, change and write the same stored listing, stamps and pending list across
// their waits, so two of them interleaved would lose each other's changes.
class PhotoOpQueue
{
public:
    QCoro::Task<> acquire()
    {
        if (!m_busy) {
            m_busy = true;
            co_return;
        }
        Core::Ui::Completion<bool> turn;
        m_waiting.push_back(turn);
        co_await turn; // ownership passes straight from release()
    }

    void release()
    {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const Core::Ui::Completion<bool> next = m_waiting.front();
        m_waiting.pop_front();
        next.complete(true);
    }

    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
    std::deque<Core::Ui::Completion<bool>> m_waiting;
};

} // namespace Catalog
