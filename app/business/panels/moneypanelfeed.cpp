/*
 * Turns bursts of table changes into single reloads of a panel. The constructor attaches its
 * listeners before it subscribes; each change then starts the quiet timer afresh, and its end runs
 * m_reload. Joins are counted, so that those after the first reload at once, without the timer.
 */
#include "business/panels/moneypanelfeed.h"

#include "business/wire.h"
#include "core/backend/backend.h"
#include "core/backend/realtime.h"
#include "core/clock/clock.h"

namespace Business::Panels {

MoneyPanelFeed::MoneyPanelFeed(Backend::BackendClient &backend, const Core::Clock &clock,
                               const QString &channelName, std::function<void()> reload)
    : m_reload(std::move(reload)), m_timer(clock.newTimer()),
      m_channel(backend.realtime().channel(channelName))
{
    for (const char *table : Wire::moneyTables)
        m_channel->onPostgresChanges(QString::fromLatin1(table),
                                     [this](const Backend::RealtimeChange &) { noteChange(); });
    // The channel is a member: neither its listeners nor this connection outlive the feed.
    QObject::connect(m_channel.get(), &Backend::RealtimeChannel::subscribed, m_channel.get(),
                     [this] {
                         if (++m_joins > 1)
                             m_reload();
                     });
    m_channel->subscribe();
}

MoneyPanelFeed::~MoneyPanelFeed()
{
    // The timer and channel callbacks capture `this`, so both are ended here, before the members
    // they use are destroyed.
    m_timer->stop();
    m_channel.reset();
}

void MoneyPanelFeed::noteChange()
{
    m_timer->start(quietPeriod, [this] { m_reload(); });
}

bool MoneyPanelFeed::reloadPending() const
{
    return m_timer->isActive();
}

bool MoneyPanelFeed::joined() const
{
    return m_channel->state() == Backend::RealtimeChannel::State::Joined;
}

} // namespace Business::Panels
