/*
 * Shows one day of the agenda as a column per resource and runs the actions on its appointments
 * and resources. Data flows one way: loadAgendaDay fills m_day, redraw rebuilds the chips and
 * columns from it, and the actions write to the backend and then load again instead of patching
 * widgets. Loads run under m_loading and user actions under m_acting; after a wait the flow is
 * asked whether it may still go on before the screen is touched. Charging an appointment, or
 * booking one with a deposit, ends in the cart and switches to the sale tab.
 */
#include "customers/ui/agenda/agendascreen.h"

#include "core/backend/backend.h"
#include "core/backend/realtime.h"
#include "core/clock/clock.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/datepicker.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/agenda/agendarules.h"
#include "customers/agenda/bookingrules.h"
#include "customers/ui/agenda/appointmentdialog.h"
#include "customers/ui/agenda/appointmentsheet.h"
#include "customers/ui/agenda/membershipcoveragedialog.h"
#include "customers/ui/agenda/resourcecolumn.h"
#include "customers/ui/agenda/weeklyscheduledialog.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/wire.h"
#include "sale/cart/cart.h"
#include "sale/cart/sharedcart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// Indexes into m_pages, so they must follow the order in which the constructor adds the pages: the
// columns first, the empty page second.
enum Page { Columns, Empty };

// The type values offered when a resource is added. They are stored as written here, without
// accents, so changing one would not change the rows that already hold it.
const QStringList kResourceTypes = {u"silla"_s,  u"consultorio"_s, u"cabina"_s,   u"bahia"_s,
                                    u"carril"_s, u"instructor"_s,  u"vehiculo"_s, u"aula"_s};

QPushButton *addButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(u"Agregar"_s, parent);
    button->setObjectName(name);
    button->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::primary));
    return button;
}

QToolButton *dayArrow(QWidget *parent, const QString &name, Core::Ui::Icon glyph,
                      const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Core::Ui::icon(glyph, &Core::Ui::ColorScheme::onSurfaceVariant));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Empties a row that is drawn again. Its widgets go later: the one whose click started the redraw
// (a busy-day chip) is still inside its own click.
void clearLayout(QLayout *layout)
{
    // takeAt hands the item over to the caller, so it is deleted here. A stretch has no widget and
    // is only the item itself.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden and detached at once, so the old widget is no longer a child beside its
            // replacement while it waits for the event loop to delete it.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// The order at the end matters: the widgets must exist before the first redraw, and the channel's
// signal is connected before subscribing, so that the first join is not missed. The starting day
// is the clock's current time turned into a local date.
AgendaScreen::AgendaScreen(AgendaBackend agenda, CustomerBackend customers,
                           Core::SharedBusinessSession session, Sale::Cart &cart,
                           Core::Ui::HomeShellActions actions, const Core::Clock &clock,
                           QWidget *parent)
    : Core::Ui::Page(parent), m_agenda(agenda), m_customers(customers),
      m_session(std::move(session)), m_cart(&cart), m_actions(std::move(actions)), m_clock(clock),
      m_day(clock.now().toLocalTime().date())
{
    setObjectName(u"agendaScreen"_s);
    // Inside the class, Page is the base class and not the enum above. Only m_loading is tied to
    // the busy state here; the flow of dialogs and writes, m_acting, is not.
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &Page::setBusy);
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(12);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    QToolButton *previous =
        dayArrow(this, u"agendaPreviousDay"_s, Core::Ui::Icon::ChevronLeft, u"Día anterior"_s);
    QToolButton *next =
        dayArrow(this, u"agendaNextDay"_s, Core::Ui::Icon::ChevronRight, u"Día siguiente"_s);
    m_dayButton = new QPushButton(this);
    m_dayButton->setObjectName(u"agendaDay"_s);
    Core::Ui::setButtonKind(m_dayButton, Core::Ui::ButtonKind::Text);
    auto *today = new QPushButton(u"Hoy"_s, this);
    today->setObjectName(u"agendaToday"_s);
    Core::Ui::setButtonKind(today, Core::Ui::ButtonKind::Text);
    connect(previous, &QToolButton::clicked, this,
            [this] { showAgendaDay(shownDay().addDays(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { showAgendaDay(shownDay().addDays(1)); });
    connect(today, &QPushButton::clicked, this,
            [this] { showAgendaDay(m_clock.now().toLocalTime().date()); });
    connect(m_dayButton, &QPushButton::clicked, this, [this] { pickShownDay(); });
    bar->addWidget(previous);
    bar->addWidget(m_dayButton, 0);
    bar->addWidget(next);
    bar->addWidget(today);
    m_busyLabel = new QLabel(u"Con cita:"_s, this);
    m_busyLabel->setObjectName(u"agendaBusyLabel"_s);
    bar->addSpacing(12);
    bar->addWidget(m_busyLabel);
    m_busyStrip = new QScrollArea(this);
    m_busyStrip->setObjectName(u"agendaBusyDays"_s);
    m_busyStrip->setFrameShape(QFrame::NoFrame);
    m_busyStrip->setWidgetResizable(true);
    m_busyStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_busyStrip->setFixedHeight(44);
    auto *chips = new QWidget(m_busyStrip);
    m_busyChips = new QHBoxLayout(chips);
    m_busyChips->setContentsMargins(0, 0, 0, 0);
    m_busyChips->setSpacing(6);
    m_busyStrip->setWidget(chips);
    bar->addWidget(m_busyStrip, 1);
    bar->addStretch(0);
    outer->addLayout(bar);

    m_pages = new QStackedWidget(this);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(u"agendaColumns"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *row = new QWidget(scroll);
    m_columns = new QHBoxLayout(row);
    m_columns->setContentsMargins(0, 0, 0, 72);
    m_columns->setSpacing(12);
    scroll->setWidget(row);
    m_pages->addWidget(scroll);

    m_emptyPage = new QWidget(m_pages);
    auto *empty = new QVBoxLayout(m_emptyPage);
    empty->addStretch(1);
    auto *emptyText =
        new QLabel(u"Aún no hay camillas, sillas o cabinas en la agenda."_s, m_emptyPage);
    emptyText->setObjectName(u"agendaEmpty"_s);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    empty->addWidget(emptyText);
    // The role is read once here for the empty page, while redraw reads it again for the button
    // beside the columns. Both buttons lead to addResource.
    if (Core::isManagerOrAdmin(*m_session)) {
        QPushButton *add = addButton(m_emptyPage, u"agendaAddResourceEmpty"_s);
        connect(add, &QPushButton::clicked, this, [this] { addResource(); });
        empty->addWidget(add, 0, Qt::AlignCenter);
    }
    empty->addStretch(2);
    m_pages->addWidget(m_emptyPage);
    outer->addWidget(m_pages, 1);

    m_newButton = new QPushButton(u"Nueva cita"_s, this);
    m_newButton->setObjectName(u"agendaNewAppointment"_s);
    Core::Ui::setButtonKind(m_newButton, Core::Ui::ButtonKind::Filled);
    m_newButton->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary));
    connect(m_newButton, &QPushButton::clicked, this, [this] { bookAppointment(); });
    setBody(content);
    setFloatingWidget(m_newButton);

    // Draws from the still unloaded m_day, so the title, the current page and the state of the
    // floating button are set before the first answer arrives.
    redraw();
    loadAgendaDay();

    const QString tenant = Core::tenantId(*m_session);
    // The channel is a member: its listener never outlives the screen.
    m_channel = m_agenda.appointmentChanges(tenant, [this] { loadAgendaDay(); });
    // Changes made while the channel was not joined are not replayed: read the day again.
    connect(m_channel.get(), &Backend::RealtimeChannel::subscribed, this,
            [this] { loadAgendaDay(); });
    // Joining triggers a second load after the one started above. The two may overlap, which the
    // tickets in loadAgendaDay sort out.
    m_channel->subscribe();
}

AgendaScreen::~AgendaScreen() = default;

// Settled means that no load is marking the page busy and that the channel has joined, so changes
// made from now on are reported.
bool AgendaScreen::isSettled() const
{
    return !isBusy() && m_channel && m_channel->state() == Backend::RealtimeChannel::State::Joined;
}

// The day is switched first because both redraw and the load read it from m_day. The redraw before
// the load makes the title follow the click at once, without waiting for the backend.
void AgendaScreen::showAgendaDay(QDate day)
{
    m_day.show(day);
    redraw();
    loadAgendaDay();
}

// Started without waiting by the buttons, the channel and the actions, so several loads can be
// under way at the same time. Reading the day again is harmless to repeat, as it writes nothing to
// the backend.
QCoro::Task<> AgendaScreen::loadAgendaDay()
{
    auto flow = m_loading.start();
    // The ticket tells overlapping loads apart. Two quick presses on the next-day arrow start two
    // loads; if the first answer comes last, its older ticket lets m_day turn it down, and redraw
    // is skipped.
    const int ticket = m_day.beginLoad();
    const QDate today = m_clock.now().toLocalTime().date();
    // A copy in the coroutine's own frame, so the request does not depend on a member of the
    // screen while it is suspended.
    AgendaBackend agenda = m_agenda;
    try {
        auto loading = agenda.loadDay(Core::tenantId(*m_session), m_session->branchId(),
                                      m_day.shownDay(), today);
        AgendaDayData data = co_await loading;
        // Must come before m_day is touched: the screen may have gone away during the wait.
        if (!flow.alive())
            co_return;
        if (m_day.accept(ticket, std::move(data)))
            redraw();
    } catch (const std::exception &error) {
        // A failure is reported only for the latest load. An error for a day the user has already
        // left would be about something no longer on screen.
        if (flow.alive() && m_day.isLatest(ticket))
            flow.fail(error);
    }
}

// Rebuilds everything that depends on m_day and can be called at any time, since it clears both
// rows before filling them. It reads the stored data only and starts no load by itself.
void AgendaScreen::redraw()
{
    const AgendaDayData &data = m_day.data();
    const bool manager = Core::isManagerOrAdmin(*m_session);
    m_dayButton->setText(agendaDayTitle(shownDay()));

    clearLayout(m_busyChips);
    for (const QDate &day : data.busyDays) {
        auto *chip = new QPushButton(busyDayChipText(day), m_busyChips->parentWidget());
        chip->setObjectName(u"busyDay"_s);
        chip->setProperty("role", u"chip"_s);
        chip->setCheckable(true);
        chip->setChecked(day == shownDay());
        chip->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Event, &Core::Ui::ColorScheme::onSurfaceVariant, 18));
        // The day is captured by value because the click leads to a redraw that removes this chip,
        // and a later load may replace the list it came from.
        connect(chip, &QPushButton::clicked, this, [this, day] { showAgendaDay(day); });
        m_busyChips->addWidget(chip);
    }
    // clearLayout also removed the previous stretch, so it is added again on every redraw; it
    // keeps the chips packed to the left.
    m_busyChips->addStretch(1);
    m_busyLabel->setVisible(!data.busyDays.isEmpty());
    m_busyStrip->setVisible(!data.busyDays.isEmpty());

    clearLayout(m_columns);
    for (const Core::Json &resource : data.resources) {
        auto *column =
            new ResourceColumn(resource, describeDaySchedule(shownDay(), resource, data.schedules),
                               manager, m_columns->parentWidget());
        // Every appointment is tested against every resource: 4 resources and 20 appointments make
        // 80 tests. An appointment that matches no resource appears in no column.
        for (const Core::Json &appointment : data.appointments)
            if (rowMatchesResource(appointment, resource))
                column->addAppointment(appointment);
        connect(column, &ResourceColumn::appointmentTapped, this,
                [this](Core::Json appointment) { showAppointmentActions(std::move(appointment)); });
        // The inner lambda captures nothing and takes its values as parameters, because parameters
        // are copied into the coroutine's frame while captures would vanish with the lambda
        // object. The QPointer turns null if the screen is destroyed during the editing, so it is
        // tested before the reload. The load is needed only after a save.
        connect(column, &ResourceColumn::scheduleRequested, this, [this, resource]() -> void {
            [](QPointer<AgendaScreen> self, Core::Json resource) -> QCoro::Task<> {
                auto editing = self->editResourceSchedule(resource);
                const bool saved = co_await editing;
                if (saved && self)
                    self->loadAgendaDay();
            }(this, resource);
        });
        connect(column, &ResourceColumn::renameRequested, this,
                [this, resource] { renameResource(resource); });
        connect(column, &ResourceColumn::removeRequested, this,
                [this, resource] { removeResource(resource); });
        m_columns->addWidget(column);
    }
    // With no resources the empty page brings its own button, so this one is added only beside
    // existing columns.
    if (manager && !data.resources.empty()) {
        QPushButton *add = addButton(m_columns->parentWidget(), u"agendaAddResource"_s);
        connect(add, &QPushButton::clicked, this, [this] { addResource(); });
        m_columns->addWidget(add, 0, Qt::AlignTop);
    }
    m_columns->addStretch(1);
    m_pages->setCurrentIndex(data.resources.empty() ? Empty : Columns);
    // Booking needs a service to choose, so the floating button stays disabled until a load has
    // brought at least one.
    setFloatingEnabled(!data.services.empty());
}

// Offers the days from 2024-01-01 to 2100-01-01. Closing the picker without a choice leaves the
// shown day as it is, without a load.
QCoro::Task<> AgendaScreen::pickShownDay()
{
    auto flow = m_acting.start();
    auto picking = Core::Ui::pickDate(this, QDate(2024, 1, 1), shownDay(), QDate(2100, 1, 1));
    const std::optional<QDate> chosen = co_await picking;
    if (flow.alive() && chosen)
        showAgendaDay(*chosen);
}

// The appointment is taken by value because the redraw caused by a load can remove the column it
// came from while the sheet is open. The sheet answers with a text: "cobrar" and "reprogramar"
// have their own paths, and any other answer is taken as the new state itself.
QCoro::Task<> AgendaScreen::showAppointmentActions(Core::Json appointment)
{
    auto flow = m_acting.start();
    auto showing = showAppointmentSheet(this, appointment);
    const std::optional<QString> action = co_await showing;
    if (!flow.alive() || !action)
        co_return;
    if (*action == u"cobrar") {
        co_await chargeAppointment(appointment);
    } else if (*action == u"reprogramar") {
        co_await bookAppointment(appointment);
    } else {
        // Only a change of state asks for confirmation here; charging and moving go straight to
        // their own steps.
        auto asking = Core::Ui::confirm(this, statusQuestion(*action));
        const bool yes = co_await asking;
        if (flow.alive() && yes)
            co_await setAppointmentStatus(appointment, *action);
    }
}

// The result of the write is not looked at: the day is read again after a failure too, so the
// screen shows what the backend really holds.
QCoro::Task<> AgendaScreen::setAppointmentStatus(Core::Json appointment, QString state)
{
    auto flow = m_acting.start();
    AgendaBackend agenda = m_agenda;
    auto writing = Core::Ui::runWithFeedback(
        this, agenda.setAppointmentStatus(Core::text(appointment, Wire::id), state));
    co_await writing;
    if (flow.alive())
        loadAgendaDay();
}

// Books a new appointment when `moved` is empty and otherwise moves the given one; both use the
// same dialog. Only a new booking with a deposit goes on to the cart.
QCoro::Task<> AgendaScreen::bookAppointment(std::optional<Core::Json> moved)
{
    auto flow = m_acting.start();
    AppointmentDialogInputs inputs;
    inputs.session = m_session;
    inputs.services = m_day.data().services;
    inputs.day = shownDay();
    if (moved) {
        inputs.movedServiceId = Core::text(*moved, Wire::servicio_id);
        // The customer comes embedded in the appointment row. When it is absent or null, the
        // dialog gets no moved customer, though the service is still passed on.
        const auto customer = moved->find(Wire::clientes);
        if (customer != moved->end() && customer->is_object())
            inputs.movedCustomer = *customer;
    }
    const CustomerBackend customers = m_customers;
    const Core::SharedBusinessSession session = m_session;
    // Captures copies and not the screen, so the dialog can call it without relying on a member of
    // this object.
    inputs.pickCustomer = [customers, session](QWidget *context) {
        return pickCustomer(context, customers, session);
    };
    AgendaBackend agenda = m_agenda;
    auto asking = showAppointmentDialog(this, agenda, std::move(inputs));
    const std::optional<AppointmentChoice> choice = co_await asking;
    if (!flow.alive() || !choice)
        co_return;

    // The feedback wrapper gives back only whether the work succeeded, so the inner coroutine
    // passes the new id out through this shared slot. Sharing it keeps the slot alive for as long
    // as either side holds it. A move never fills it.
    auto newId = std::make_shared<std::optional<QString>>();
    bool saved = false;
    if (moved) {
        auto moving = Core::Ui::runWithFeedback(
            this, agenda.moveAppointment(Core::text(*moved, Wire::id), slotFields(choice->slot)),
            u"Cita reprogramada"_s);
        saved = co_await moving;
    } else {
        auto inserting = Core::Ui::runWithFeedback(
            this,
            [](AgendaBackend agenda, Core::Json row,
               std::shared_ptr<std::optional<QString>> id) -> QCoro::Task<> {
                auto insert = agenda.insertAppointment(std::move(row));
                *id = co_await insert;
            }(agenda, newAppointmentRow(*m_session, *choice), newId),
            u"Cita agendada"_s);
        saved = co_await inserting;
    }
    if (!flow.alive())
        co_return;
    // Reloads after a failed write as well, and does not wait: the cart steps below go on while
    // the day is being read.
    loadAgendaDay();
    // An empty id also stops a moved appointment here, so moving one does not put a second deposit
    // in the cart.
    if (!saved || !*newId || !choice->deposit || !m_cart)
        co_return;
    // A customer already in the cart is kept; the one chosen for the appointment only fills an
    // empty place.
    if (choice->customer && !m_cart->customer())
        m_cart->setCustomer(choice->customer);
    // The choice carries only the service's id, so the name is looked up in the day's services. If
    // the id is not among them, the name passed on is empty.
    QString serviceName;
    for (const Core::Json &service : m_day.data().services)
        if (Core::text(service, Wire::id) == choice->serviceId)
            serviceName = Core::text(service, Wire::nombre);
    m_cart->addCartLine(depositLine(**newId, depositLineDescription(serviceName, choice->slot)));
    if (m_actions.showSaleTab)
        m_actions.showSaleTab();
}

// Puts the appointment in the cart in three steps: the customer, then the deposits already paid,
// then a membership that may cover the service. The line is added last, when both answers are
// known. The appointment's state is not changed here; this method only prepares the sale.
QCoro::Task<> AgendaScreen::chargeAppointment(Core::Json appointment)
{
    auto flow = m_acting.start();
    if (!m_cart)
        co_return;
    const auto customer = appointment.find(Wire::clientes);
    const bool hasCustomer = customer != appointment.end() && customer->is_object();
    if (hasCustomer && !m_cart->customer())
        m_cart->setCustomer(*customer);
    AgendaBackend agenda = m_agenda;
    auto reading = agenda.paidDeposits(Core::text(appointment, Wire::id));
    const double paid = co_await reading;
    // The cart is tested again after each wait, together with the screen, because both are used in
    // the steps that follow.
    if (!flow.alive() || !m_cart)
        co_return;
    // Stays empty without a customer, since a membership is searched by the customer's id, and
    // also when the search gives none. The line is added in either case.
    std::optional<QString> membershipId;
    if (hasCustomer) {
        auto finding =
            findCoveringMembership(this, agenda, m_clock, Core::text(*customer, Wire::id),
                                   Core::text(appointment, Wire::servicio_id), 1);
        const std::optional<Core::Json> membership = co_await finding;
        if (!flow.alive() || !m_cart)
            co_return;
        if (membership)
            membershipId = Core::text(*membership, Wire::id);
    }
    m_cart->addCartLine(appointmentLine(appointment, paid, membershipId));
    if (m_actions.showSaleTab)
        m_actions.showSaleTab();
}

// Adds a resource in two stages: the row is inserted with its name and type, then its weekly hours
// are edited. Leaving the second stage without saving keeps the resource that was just added.
QCoro::Task<> AgendaScreen::addResource()
{
    auto flow = m_acting.start();
    // This reference is read only before the first co_await. A load that finishes while the dialog
    // is open can replace the data behind it.
    const Core::Json &resources = m_day.data().resources;
    const QString firstType =
        resources.empty() ? u"silla"_s : Core::text(resources.front(), Wire::tipo);
    Core::Ui::FormOptions options;
    options.submitLabel = u"Agregar"_s;
    QStringList types = kResourceTypes;
    // The type of the first resource is preselected, so it must be among the choices. If that
    // resource holds "camilla", which the list lacks, it goes in front and nine types are offered.
    if (!types.contains(firstType))
        types.prepend(firstType);
    options.choices.insert(u"Tipo"_s, types);
    auto asking =
        Core::Ui::showFormDialog(this, u"Agregar a la agenda"_s,
                                 {{u"Nombre"_s, std::nullopt}, {u"Tipo"_s, firstType}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!flow.alive() || !answer)
        co_return;
    const QString name = answer->value(u"Nombre"_s).trimmed();
    if (name.isEmpty())
        co_return;
    // Carries the inserted row out of the inner coroutine, in the same way as the id of a new
    // appointment in bookAppointment.
    auto added = std::make_shared<Core::Json>();
    auto adding = Core::Ui::runWithFeedback(
        this,
        [](AgendaBackend agenda, QString tenant, QString branch, QString name, QString type,
           std::shared_ptr<Core::Json> row) -> QCoro::Task<> {
            auto insert = agenda.addResource(tenant, branch, name, type);
            *row = co_await insert;
        }(m_agenda, Core::tenantId(*m_session), m_session->branchId(), name,
                                            answer->value(u"Tipo"_s), added),
        name + u" agregado. Ahora elige su horario."_s);
    const bool ok = co_await adding;
    if (!flow.alive())
        co_return;
    // The hours are saved under the resource's id, so the editor opens only when the insert
    // succeeded and its answer holds one.
    if (ok && added->is_object() && !Core::text(*added, Wire::id).isEmpty()) {
        auto editing = editResourceSchedule(*added);
        co_await editing;
        if (!flow.alive())
            co_return;
    }
    // Runs whether or not the insert or the hours were saved, since the resource may exist even if
    // the editor was cancelled.
    loadAgendaDay();
}

QCoro::Task<> AgendaScreen::renameResource(Core::Json resource)
{
    auto flow = m_acting.start();
    const QString current = Core::text(resource, Wire::nombre);
    auto asking = Core::Ui::showFormDialog(this, u"Cambiar nombre"_s, {{u"Nombre"_s, current}});
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!flow.alive() || !answer)
        co_return;
    const QString name = answer->value(u"Nombre"_s).trimmed();
    // Compared after trimming: for a resource named "Silla 1", the entry "Silla 1 " counts as
    // unchanged and nothing is written.
    if (name.isEmpty() || name == current)
        co_return;
    AgendaBackend agenda = m_agenda;
    auto renaming = Core::Ui::runWithFeedback(
        this, agenda.renameResource(Core::text(resource, Wire::id), name));
    co_await renaming;
    if (flow.alive())
        loadAgendaDay();
}

// The question is built from the appointments loaded for the shown day, so those of other days do
// not come into it. The row is a copy, because its id and name are still needed after the wait.
QCoro::Task<> AgendaScreen::removeResource(Core::Json resource)
{
    auto flow = m_acting.start();
    auto asking =
        Core::Ui::confirm(this, removeResourceQuestion(resource, m_day.data().appointments));
    const bool yes = co_await asking;
    if (!flow.alive() || !yes)
        co_return;
    AgendaBackend agenda = m_agenda;
    auto removing =
        Core::Ui::runWithFeedback(this, agenda.removeResource(Core::text(resource, Wire::id)),
                                  Core::text(resource, Wire::nombre) + u" quitado de la agenda"_s);
    co_await removing;
    if (flow.alive())
        loadAgendaDay();
}

// Returns true only when the new hours were stored; a failed read, a cancelled dialog, invalid
// times and a failed write all give false. It does not reload the day: that is left to the
// callers.
QCoro::Task<bool> AgendaScreen::editResourceSchedule(Core::Json resource)
{
    auto flow = m_acting.start();
    const QString resourceId = Core::text(resource, Wire::id);
    AgendaBackend agenda = m_agenda;
    Core::Json stored;
    try {
        auto reading = agenda.loadResourceSchedule(resourceId);
        stored = co_await reading;
    } catch (const std::exception &error) {
        if (flow.shown())
            flow.fail(error);
        co_return false;
    }
    if (!flow.shown())
        co_return false;
    // The dialog edits this shared object in place and answers only whether to save, so the new
    // hours are read from it afterwards.
    auto schedule = std::make_shared<WeeklySchedule>(scheduleFromRows(stored));
    auto editing = showWeeklyScheduleDialog(this, Core::text(resource, Wire::nombre), schedule);
    const bool save = co_await editing;
    if (!flow.alive() || !save)
        co_return false;
    // Checked once the dialog has closed: with a closing time not after the opening one, the
    // notice is shown, the edits are dropped and nothing is written.
    if (!schedule->timesValid()) {
        Core::Ui::showNotice(this, u"La hora de cierre debe ser después de la de apertura."_s);
        co_return false;
    }
    // The rows read before the dialog opened go along with the new hours, so the backend call has
    // both the former state and the wanted one.
    auto saving = Core::Ui::runWithFeedback(
        this,
        agenda.saveResourceSchedule(Core::tenantId(*m_session), resourceId, *schedule, stored),
        u"Horario guardado"_s);
    co_return co_await saving;
}

// The factory keeps pointers to the client and the clock and uses them each time it is called, so
// both must outlive it. The screen is made without a parent; whoever calls the factory has to take
// it over.
Core::Ui::TabScreenFactory agendaTabScreen(Backend::BackendClient &backend, Core::Clock &clock)
{
    Backend::BackendClient *client = &backend;
    return [client, clock = &clock](const Core::SharedBusinessSession &session,
                                    Core::Ui::TabContext &tabs,
                                    Core::Ui::HomeShellActions actions) -> QWidget * {
        Sale::Cart &cart = Sale::sharedCart(tabs, *clock);
        return new AgendaScreen(AgendaBackend(*client), CustomerBackend(*client), session, cart,
                                std::move(actions), *clock);
    };
}

} // namespace Customers::Ui
