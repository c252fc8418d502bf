/*
 * Collects what an appointment needs and closes as soon as a free slot is tapped. Choosing a
 * service or stepping the day goes through loadFreeSlots, which fills m_slots and has showSlots
 * redraw the area from it. The tap builds the choice from the fields as they stand, leaves it in
 * the shared result and closes the dialog, which wakes showAppointmentDialog to return it. In a
 * move the service and customer are given, so their fields are not built and those pointers stay
 * null.
 */
#include "customers/ui/agenda/appointmentdialog.h"

#include "core/errors/translate.h"
#include "core/format/dates.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "customers/ui/quotations/wrappingrow.h"
#include "customers/wire.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

AppointmentDialog::AppointmentDialog(AgendaBackend backend, AppointmentDialogInputs inputs,
                                     std::shared_ptr<std::optional<AppointmentChoice>> result,
                                     QWidget *parent)
    : QWidget(parent), m_backend(backend), m_inputs(std::move(inputs)), m_result(std::move(result)),
      m_serviceId(m_inputs.movedServiceId), m_day(m_inputs.day), m_customer(m_inputs.movedCustomer),
      m_deposit(appointmentDepositsEnabled(*m_inputs.session))
{
    setObjectName(u"appointmentDialog"_s);
    setMinimumWidth(420);
    const bool moving = m_inputs.movedServiceId.has_value();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        Core::Ui::makeDialogTitle(moving ? u"Reprogramar cita"_s : u"Nueva cita"_s, this));

    if (!moving) {
        m_service = new QComboBox(this);
        m_service->setObjectName(u"serviceField"_s);
        for (const Core::Json &service : m_inputs.services)
            m_service->addItem(serviceEntryText(service));
        // A combo box selects its first entry when filled. Clearing that shows the placeholder and
        // matches m_serviceId, which is still empty for a new appointment.
        m_service->setCurrentIndex(-1);
        m_service->setPlaceholderText(u"Servicio"_s);
        // activated comes only from the user's pick, and also when the same entry is picked again,
        // which then reads the slots anew.
        connect(m_service, &QComboBox::activated, this, &AppointmentDialog::chooseService);
        column->addWidget(Core::Ui::outlinedFieldDecoration(u"Servicio"_s, m_service));

        m_customerButton = new QPushButton(this);
        m_customerButton->setObjectName(u"customerButton"_s);
        connect(m_customerButton, &QPushButton::clicked, this, [this] { chooseCustomer(); });
        column->addWidget(m_customerButton);

        m_notes = new QLineEdit(this);
        m_notes->setObjectName(u"notesField"_s);
        column->addWidget(Core::Ui::outlinedFieldDecoration(u"Notas"_s, m_notes));

        // m_deposit starts from the session's setting. Where that is off, or in a move, there is
        // no switch to change it.
        if (m_deposit) {
            m_depositSwitch = new QCheckBox(
                u"Apartar con anticipo\nAl elegir el horario se abre la caja para cobrar \"Cita apartada\""_s,
                this);
            m_depositSwitch->setObjectName(u"depositSwitch"_s);
            m_depositSwitch->setChecked(true);
            connect(m_depositSwitch, &QCheckBox::toggled, this,
                    [this](bool on) { m_deposit = on; });
            column->addWidget(m_depositSwitch);
        }
    }

    auto *dayRow = new QHBoxLayout;
    auto *previous = new QToolButton(this);
    previous->setObjectName(u"slotDayPrevious"_s);
    previous->setIcon(
        Core::Ui::icon(Core::Ui::Icon::ChevronLeft, &Core::Ui::ColorScheme::onSurfaceVariant));
    previous->setToolTip(u"Día anterior"_s);
    auto *next = new QToolButton(this);
    next->setObjectName(u"slotDayNext"_s);
    next->setIcon(
        Core::Ui::icon(Core::Ui::Icon::ChevronRight, &Core::Ui::ColorScheme::onSurfaceVariant));
    next->setToolTip(u"Día siguiente"_s);
    m_dayLabel = new QLabel(this);
    m_dayLabel->setObjectName(u"slotDay"_s);
    m_dayLabel->setAlignment(Qt::AlignCenter);
    connect(previous, &QToolButton::clicked, this, [this] { stepDay(-1); });
    connect(next, &QToolButton::clicked, this, [this] { stepDay(1); });
    dayRow->addWidget(previous);
    dayRow->addWidget(m_dayLabel, 1);
    dayRow->addWidget(next);
    column->addLayout(dayRow);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(160);
    m_slotArea = new QWidget(scroll);
    m_slotArea->setObjectName(u"slotArea"_s);
    m_slotLayout = new QVBoxLayout(m_slotArea);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_slotArea);
    column->addWidget(scroll, 1);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"cancelButton"_s, false, this);
    connect(cancel, &QPushButton::clicked, this, [this] { Core::Ui::closeDialog(this); });
    column->addLayout(buttons);

    showCustomer();
    showSlots();
}

void AppointmentDialog::showCustomer()
{
    // Only a new appointment has this button; a move keeps its customer in m_customer without
    // showing it.
    if (!m_customerButton)
        return;
    m_customerButton->setText(m_customer ? u"Cliente: "_s + Core::text(*m_customer, Wire::nombre) +
                                               u"  ·  cambiar"_s
                                         : u"Elegir cliente (recomendado para recordatorios)"_s);
    m_customerButton->setIcon(
        Core::Ui::icon(m_customer ? Core::Ui::Icon::Person : Core::Ui::Icon::PersonSearch,
                       &Core::Ui::ColorScheme::primary));
}

AppointmentChoice AppointmentDialog::choiceFor(const Core::Json &slot) const
{
    AppointmentChoice choice;
    // Chips are drawn only once a service is set, so a tap never reaches the empty fallback.
    choice.serviceId = m_serviceId.value_or(QString());
    choice.slot = slot;
    choice.customer = m_customer;
    choice.notes = m_notes ? appointmentNotes(m_notes->text()) : std::nullopt;
    // The session's setting may leave m_deposit true in a move, where no switch was offered, so a
    // moved appointment is excluded here.
    choice.deposit = !m_inputs.movedServiceId && m_deposit;
    return choice;
}

void AppointmentDialog::chooseService(int index)
{
    // Entry i of the combo box is services[i], so both must keep the same order. Index -1 means no
    // entry.
    if (index < 0 || index >= int(m_inputs.services.size()))
        return;
    m_serviceId = Core::text(m_inputs.services[std::size_t(index)], Wire::id);
    loadFreeSlots();
}

void AppointmentDialog::stepDay(int days)
{
    m_day = m_day.addDays(days);
    loadFreeSlots();
}

// m_slots has three states that showSlots tells apart: none while the read runs, an empty array
// for no free slots, and otherwise the slots to offer.
QCoro::Task<> AppointmentDialog::loadFreeSlots()
{
    // A newer read (another service or day) makes this one's answer no longer current.
    auto flow = m_slotReads.start();
    // Stepping the day before a service is chosen has nothing to read, but the day label still has
    // to be redrawn.
    if (!m_serviceId) {
        showSlots();
        co_return;
    }
    // Dropping the old slots before the wait shows the progress bar and takes away the chips of
    // the previous day or service, which could otherwise be tapped under the new one.
    m_slots.reset();
    showSlots();
    try {
        auto reading = m_backend.freeSlots(*m_serviceId, m_day);
        Core::Json answer = co_await reading;
        // With two quick steps from the 10th, the read for the 11th ends here and only the one for
        // the 12th fills the list.
        if (!flow.current())
            co_return;
        m_slots = std::move(answer);
    } catch (const std::exception &error) {
        if (!flow.current())
            co_return;
        flow.fail(error);
        // An empty array, not none: with none the progress bar would go on running after the
        // failed read.
        m_slots = Core::Json::array();
    }
    showSlots();
}

void AppointmentDialog::showSlots()
{
    m_dayLabel->setText(Core::formatDate(m_day, u"EEEE d MMM"));
    // takeAt hands over the layout item but not its widget, so both are deleted. The stretch under
    // the chips has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_slotLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This test comes before the one for loading, because m_slots is none in both cases and the
    // progress bar would show with no read running.
    if (!m_serviceId) {
        auto *hint = new QLabel(u"Elige un servicio"_s, m_slotArea);
        hint->setObjectName(u"slotHint"_s);
        m_slotLayout->addWidget(hint, 0, Qt::AlignCenter);
        return;
    }
    if (!m_slots) {
        auto *busy = new QProgressBar(m_slotArea);
        busy->setObjectName(u"slotsLoading"_s);
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        m_slotLayout->addWidget(busy);
        return;
    }
    if (m_slots->empty()) {
        auto *none = new QLabel(u"Sin horarios libres este día"_s, m_slotArea);
        none->setObjectName(u"slotHint"_s);
        m_slotLayout->addWidget(none, 0, Qt::AlignCenter);
        return;
    }
    auto *chips = new QWidget(m_slotArea);
    chips->setObjectName(u"slotChips"_s);
    auto *flow = new WrappingRow(90, chips);
    int i = 0;
    for (const Core::Json &slot : *m_slots) {
        auto *chip = new QPushButton(slotChipText(slot), chips);
        chip->setObjectName(u"slot"_s + QString::number(i++));
        chip->setProperty("role", u"chip"_s);
        // The slot is captured by copy, since a later read replaces the array it comes from.
        connect(chip, &QPushButton::clicked, this, [this, slot] {
            *m_result = choiceFor(slot);
            Core::Ui::closeDialogYes(this);
        });
        flow->addPlace(chip, nullptr, 0);
    }
    m_slotLayout->addWidget(chips);
    m_slotLayout->addStretch(1);
}

QCoro::Task<> AppointmentDialog::chooseCustomer()
{
    // A second tap while the picker is open does nothing.
    if (!m_inputs.pickCustomer || m_picking.running())
        co_return;
    auto flow = m_picking.start(m_customerButton);
    // A callable that is a coroutine lambda reads its captures from the function object. This copy
    // keeps them in the flow's own frame, even if the dialog and its m_inputs go while the picker
    // is open.
    const auto pick = m_inputs.pickCustomer;
    auto picking = pick(this);
    const std::optional<Core::Json> chosen = co_await picking;
    // Aliveness is tested before any member is touched. Closing the picker without a choice keeps
    // the earlier customer.
    if (!flow.alive() || !chosen)
        co_return;
    m_customer = chosen;
    showCustomer();
}

QCoro::Task<std::optional<AppointmentChoice>>
showAppointmentDialog(QWidget *context, AgendaBackend backend, AppointmentDialogInputs inputs)
{
    // Read before inputs is moved into the dialog below.
    const bool moving = inputs.movedServiceId.has_value();
    auto result = std::make_shared<std::optional<AppointmentChoice>>();
    auto *dialog = new AppointmentDialog(backend, std::move(inputs), result);
    // A move already has its service, so its slots are read at once; a new appointment waits for
    // chooseService. The read is not awaited, so the dialog opens while it runs.
    if (moving)
        dialog->loadFreeSlots();
    auto shown = Core::Ui::showDialog(context, dialog,
                                      {.dismissible = true, .name = u"appointmentDialog"_s});
    const std::optional<QVariant> answer = co_await shown;
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    // The dialog answers only true; the choice itself travels in the shared result, which this
    // frame keeps whatever becomes of the dialog.
    co_return *result;
}

} // namespace Customers::Ui
