/*
 * Keeps a load's answer only while no newer load has begun.
 */
#include "customers/agenda/agendaday.h"

namespace Customers {

bool AgendaDay::accept(int ticket, AgendaDayData data)
{
    if (!isLatest(ticket))
        return false;
    m_data = std::move(data);
    return true;
}

} // namespace Customers
