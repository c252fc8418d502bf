#pragma once

#include "core/json/row.h"

#include <QDate>
#include <QList>

namespace Customers {

// What one load of the book reads: the branch's active resources by name, the shown day's
// appointments (all states) by start, the active services by name, every weekly schedule row of
// the business, and the busy days after today.
struct AgendaDayData
{
    Core::Json resources = Core::Json::array();
    Core::Json appointments = Core::Json::array();
    Core::Json services = Core::Json::array();
    Core::Json schedules = Core::Json::array();
    QList<QDate> busyDays;
};

// The book's state: the shown day and the lists of the latest load. Days move by calendar days,
// so a day of 23 or 25 hours is neither skipped nor shown twice. Each load takes a ticket; only
// the answer of the newest ticket replaces the lists, so a slow answer for a day already left
// never shows over the day now on screen.
class AgendaDay
{
public:
    explicit AgendaDay(QDate today) : m_day(today) {}

    QDate shownDay() const { return m_day; }
    void show(QDate day) { m_day = day; }
    void step(int days) { m_day = m_day.addDays(days); }

    int beginLoad() { return ++m_latest; }
    bool isLatest(int ticket) const { return ticket == m_latest; }
    // Replaces the lists when `ticket` is the newest load; false (and nothing changes) otherwise.
    bool accept(int ticket, AgendaDayData data);
    const AgendaDayData &data() const { return m_data; }

private:
    QDate m_day;
    int m_latest = 0;
    AgendaDayData m_data;
};

} // namespace Customers
