#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"
#include "core/ui/app/hometabregistry.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/agenda/agendabackend.h"
#include "customers/agenda/agendaday.h"
#include "customers/customers/customerbackend.h"

#include "core/ui/kit/page/page.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace Backend {
class BackendClient;
class RealtimeChannel;
} // namespace Backend

namespace Core {
class Clock;
}

namespace Sale {
class Cart;
}

namespace Customers::Ui {

// The appointment book ("Agenda"): one day of the session's branch, a column per active resource
// with its hours and the day's appointments, the busy days ahead, booking and moving, charging,
// no-shows and cancellations, and for managers the resources and their weekly hours. It follows
// every change of the business's appointments through its realtime channel.
class AgendaScreen final : public Core::Ui::Page
{
    Q_OBJECT
public:
    // The customers object serves the customer picker of a booking.
    AgendaScreen(AgendaBackend agenda, CustomerBackend customers,
                 Core::SharedBusinessSession session, Sale::Cart &cart,
                 Core::Ui::HomeShellActions actions, const Core::Clock &clock,
                 QWidget *parent = nullptr);
    ~AgendaScreen() override;

    QDate shownDay() const { return m_day.shownDay(); }
    const AgendaDayData &dayData() const { return m_day.data(); }
    // The book hears the business's changes (its channel joined) and reads nothing just now.
    bool isSettled() const;

    // Reads the shown day; only the newest load's answer replaces the lists.
    QCoro::Task<> loadAgendaDay();
    void showAgendaDay(QDate day);

    QCoro::Task<> bookAppointment(std::optional<Core::Json> moved = std::nullopt);
    QCoro::Task<> showAppointmentActions(Core::Json appointment);
    QCoro::Task<> chargeAppointment(Core::Json appointment);
    QCoro::Task<> addResource();
    QCoro::Task<> renameResource(Core::Json resource);
    QCoro::Task<> removeResource(Core::Json resource);
    QCoro::Task<bool> editResourceSchedule(Core::Json resource);

private:
    void redraw();
    QCoro::Task<> pickShownDay();
    QCoro::Task<> setAppointmentStatus(Core::Json appointment, QString state);

    // Each flow calls a copy of these: a call (a schedule save clears the hours, then writes them)
    // may go on after the screen closed.
    AgendaBackend m_agenda;
    CustomerBackend m_customers;
    Core::SharedBusinessSession m_session;
    QPointer<Sale::Cart> m_cart;
    Core::Ui::HomeShellActions m_actions;
    const Core::Clock &m_clock;
    AgendaDay m_day;
    std::unique_ptr<Backend::RealtimeChannel> m_channel;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_acting{this};

    QPushButton *m_dayButton = nullptr;
    QLabel *m_busyLabel = nullptr;
    QScrollArea *m_busyStrip = nullptr;
    QHBoxLayout *m_busyChips = nullptr;
    QStackedWidget *m_pages = nullptr;
    QHBoxLayout *m_columns = nullptr;
    QWidget *m_emptyPage = nullptr;
    QPushButton *m_newButton = nullptr;
};

// The tab's factory: the screen over the shell's cart.
Core::Ui::TabScreenFactory agendaTabScreen(Backend::BackendClient &backend, Core::Clock &clock);

} // namespace Customers::Ui
