/*
 * Asks whether a membership or package should pay for a service, and ties that question to the
 * search for memberships that could. The search reaches the screen through three hooks, one of
 * which opens the list dialog defined first. Nothing is stored here; the chosen row is simply
 * returned.
 */
#include "customers/ui/agenda/membershipcoveragedialog.h"

#include "core/clock/clock.h"
#include "core/ui/kit/frame/notices.h"
#include "customers/agenda/agendabackend.h"
#include "customers/agenda/bookingrules.h"
#include "customers/agenda/coveringmembership.h"
#include "sale/ui/sale/salechoicedialog.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

QCoro::Task<std::optional<Core::Json>> showMembershipCoverageDialog(QWidget *context,
                                                                    Core::Json rows)
{
    QList<Sale::SaleChoice> entries;
    for (const Core::Json &row : rows)
        entries.push_back({membershipEntryText(row), {}});
    entries.push_back({u"No, cobrar normal"_s, {}});
    auto choosing = Sale::chooseFromList(context, u"¿Cubrir con membresía o paquete?"_s,
                                         std::move(entries), u"membershipCoverageDialog"_s);
    const std::optional<int> chosen = co_await choosing;
    // The entries stand in the order of the rows with the refusal after them: for two rows, 0 and
    // 1 are rows and 2 is the refusal, which ends here as nothing.
    if (!chosen || *chosen < 0 || *chosen >= int(rows.size()))
        co_return std::nullopt;
    co_return rows[std::size_t(*chosen)];
}

QCoro::Task<std::optional<Core::Json>>
findCoveringMembership(QWidget *context, AgendaBackend agenda, const Core::Clock &clock,
                       QString customerId, QString serviceId, double sessions)
{
    // The hooks can run after a wait, when the widget may be gone; the guarded pointer then reads
    // as null.
    QPointer<QWidget> screen(context);
    CoverageHooks hooks;
    hooks.screenShown = [screen] { return screen && Core::Ui::isStillShown(screen); };
    hooks.choose = [screen](Core::Json rows) {
        return showMembershipCoverageDialog(screen, std::move(rows));
    };
    hooks.notice = [screen](QString text) { Core::Ui::showNotice(screen, text); };
    // The local date counts: six hours behind UTC, 05:30 UTC on the 10th is still the 9th.
    const QDate today = clock.now().toLocalTime().date();
    auto finding = Customers::findCoveringMembership(
        agenda, std::move(hooks), std::move(customerId), std::move(serviceId), sessions, today);
    co_return co_await finding;
}

} // namespace Customers::Ui
