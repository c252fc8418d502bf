#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace Backend {
class BackendClient;
class RealtimeChannel;
} // namespace Backend

namespace Core {
class Clock;
class Timer;
} // namespace Core

namespace Business::Panels {

// Keeps a money panel current: listens on its realtime channel to every change of the tables that
// move money and, once the changes have been quiet for three seconds, runs `reload` (a burst of
// sales gives one read). After the channel joins again from a lost connection it reloads too, as
// changes of the gap are not replayed. Going, it cancels the pending reload and leaves the channel.
class MoneyPanelFeed
{
public:
    static constexpr std::chrono::milliseconds quietPeriod{3000};

    MoneyPanelFeed(Backend::BackendClient &backend, const Core::Clock &clock,
                   const QString &channelName, std::function<void()> reload);
    ~MoneyPanelFeed();
    MoneyPanelFeed(const MoneyPanelFeed &) = delete;
    MoneyPanelFeed &operator=(const MoneyPanelFeed &) = delete;

    // One change was reported: the reload waits for three quiet seconds from now.
    void noteChange();
    bool reloadPending() const;
    // The channel is joined: changes reach it from now on.
    bool joined() const;

private:
    std::function<void()> m_reload;
    std::unique_ptr<Core::Timer> m_timer;
    std::unique_ptr<Backend::RealtimeChannel> m_channel;
    int m_joins = 0;
};

} // namespace Business::Panels
