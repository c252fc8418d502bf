/*
 * Reads the memberships that could cover a service, lets the user pick one and yields the pick,
 * asking after each wait whether the screen is still there.
 */
#include "customers/agenda/coveringmembership.h"

#include "core/errors/translate.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers {

// The parameters are taken by value so that the coroutine owns them across its waits.
QCoro::Task<std::optional<Core::Json>> findCoveringMembership(AgendaBackend backend,
                                                              CoverageHooks hooks,
                                                              QString customerId, QString serviceId,
                                                              double sessions, QDate today)
{
    Core::Json rows;
    QString failure;
    try {
        auto reading = backend.coveringMemberships(customerId, serviceId, sessions, today);
        rows = co_await reading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // The screen may have closed during the read, so this check comes before both the notice and
    // the question.
    if (!hooks.screenShown())
        co_return std::nullopt;
    if (!failure.isEmpty()) {
        hooks.notice(u"No se pudieron consultar las membresías: "_s + failure);
        co_return std::nullopt;
    }
    if (!rows.is_array() || rows.empty())
        co_return std::nullopt;
    auto choosing = hooks.choose(std::move(rows));
    std::optional<Core::Json> chosen = co_await choosing;
    if (!hooks.screenShown())
        co_return std::nullopt;
    co_return chosen;
}

} // namespace Customers
