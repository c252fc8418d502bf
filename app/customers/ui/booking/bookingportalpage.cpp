/*
 * Runs a booking in three steps on one page, each step revealed by the choice before it. The
 * choices and the backend's answers are kept in optional members; handlers change these and then
 * call showAll, which derives visibility, texts and marks from them. The three coroutines read the
 * business, read the free times and send the booking, and after each wait they ask their flow
 * whether the result still matters. When a list changes, its build method has to run before
 * showAll, because showAll pairs chips with list entries by position.
 */
#include "customers/ui/booking/bookingportalpage.h"

#include "core/errors/translate.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "customers/booking/portalrules.h"
#include "customers/ui/quotations/wrappingrow.h"
#include "customers/wire.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

constexpr int kBodyWidth = 560;
constexpr int kStepGap = 16;
const QColor kBookedGreen(76, 175, 80);

QLabel *stepTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
    return title;
}

// A step shown once the one before it is done: a gap of 16 above it, its title first.
QVBoxLayout *laterStep(QWidget *step, const QString &objectName, const QString &title)
{
    step->setObjectName(objectName);
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, kStepGap, 0, 0);
    column->setSpacing(8);
    column->addWidget(stepTitle(title, step));
    return column;
}

QLabel *wrappedText(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

QProgressBar *runningBar(const QString &objectName, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // An empty range makes Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    return bar;
}

QToolButton *dayArrow(Core::Ui::Icon kind, const QString &tooltip, const QString &objectName,
                      QWidget *parent)
{
    auto *arrow = new QToolButton(parent);
    arrow->setObjectName(objectName);
    arrow->setToolTip(tooltip);
    arrow->setAccessibleName(tooltip);
    arrow->setIcon(Core::Ui::icon(kind, &Core::Ui::ColorScheme::onSurfaceVariant));
    arrow->setIconSize(QSize(24, 24));
    arrow->setCursor(Qt::PointingHandCursor);
    return arrow;
}

QLineEdit *addField(QVBoxLayout *column, const QString &label, const QString &objectName,
                    Qt::InputMethodHints keyboard, QWidget *parent)
{
    QLineEdit *line = Core::Ui::addOutlinedLine(column, label, objectName, QString(), parent);
    line->setInputMethodHints(keyboard);
    return line;
}

// The business record's services (a list always).
Core::Json servicesOf(const Core::Json &business)
{
    // A record that is not an object, or whose services are missing or of another type, ends as an
    // empty list, so callers can loop over the result without checking it.
    const Core::Json services = business.is_object()
                                    ? business.value(Customers::Wire::servicios, Core::Json())
                                    : Core::Json();
    return services.is_array() ? services : Core::Json::array();
}

void clearLayout(QLayout *layout)
{
    // takeAt hands the item over, so it is deleted here along with its widget. Deleting a widget
    // also deletes its children, which is how one container takes all its slot chips with it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The chosen chip is marked by its kind.
void markChip(QPushButton *chip, bool chosen)
{
    // A checkable button flips itself when clicked, so a second tap on the chosen chip would
    // uncheck it. Setting the state again from the page's own choice puts that right.
    chip->setChecked(chosen);
    Core::Ui::setButtonKind(chip,
                            chosen ? Core::Ui::ButtonKind::Tonal : Core::Ui::ButtonKind::Outlined);
}

QPushButton *chip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    markChip(button, false);
    return button;
}

} // namespace

// m_day is taken from the m_portal member, as the argument has been moved from by then. This
// relies on m_portal being declared before m_day in the class.
BookingPortalPage::BookingPortalPage(PortalBackend portal, QString tenantId, QWidget *parent)
    : Page(parent), m_portal(std::move(portal)), m_tenantId(std::move(tenantId)),
      m_day(m_portal.today())
{
    setObjectName(u"bookingPortalPage"_s);
    setTitle(u"Reservar cita"_s);

    // The body scrolls; its column is at most 560 wide, centred, with 16 on every side.
    auto *scroll = new QScrollArea(body());
    scroll->setObjectName(u"portalScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 16);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(kBodyWidth);
    // The column takes all the width up to its most; the two sides share what is left.
    centring->addStretch(1);
    // With 1168 pixels inside the margins the column stops at 560 and each side gets 304. With 368
    // it takes nearly all of them, since its stretch is 1000 against 1 on either side.
    centring->addWidget(columnWidget, 1000);
    centring->addStretch(1);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_failure = wrappedText(u"portalFailure"_s, columnWidget);
    column->addWidget(m_failure);
    m_loading = runningBar(u"portalLoading"_s, columnWidget);
    m_loading->setMaximumWidth(200);
    column->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_confirmation = new QWidget(columnWidget);
    m_confirmation->setObjectName(u"portalConfirmation"_s);
    auto *confirmation = new QVBoxLayout(m_confirmation);
    confirmation->setContentsMargins(0, 0, 0, 0);
    confirmation->setSpacing(12);
    confirmation->addWidget(
        new Core::Ui::IconView(Core::Ui::iconInColor(Core::Ui::Icon::CheckCircle, kBookedGreen, 64),
                               64, m_confirmation),
        0, Qt::AlignHCenter);
    m_confirmationText = wrappedText(u"portalConfirmationText"_s, m_confirmation);
    m_confirmationText->setAlignment(Qt::AlignCenter);
    Core::Ui::setTextRole(m_confirmationText, Core::Ui::TextRole::TitleSmall);
    confirmation->addWidget(m_confirmationText);
    auto *later = wrappedText(u"portalConfirmationNote"_s, m_confirmation);
    later->setText(u"El negocio la confirmará contigo."_s);
    later->setAlignment(Qt::AlignCenter);
    confirmation->addWidget(later);
    column->addWidget(m_confirmation);

    // Holds the three steps, so that one setVisible hides them all while the business loads, after
    // a failure or once a booking is made.
    m_steps = new QWidget(columnWidget);
    auto *steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    steps->addWidget(stepTitle(u"1. Elige el servicio"_s, m_steps));
    m_serviceChips = new QWidget(m_steps);
    m_serviceChips->setObjectName(u"portalServices"_s);
    m_serviceRow = new WrappingRow(0, m_serviceChips);
    m_serviceRow->setContentsMargins(0, 0, 0, 0);
    m_serviceRow->setSpacing(8);
    steps->addWidget(m_serviceChips);

    m_dayStep = new QWidget(m_steps);
    auto *day = laterStep(m_dayStep, u"portalDayStep"_s, u"2. Elige día y hora"_s);
    auto *dayRow = new QHBoxLayout;
    m_dayBack =
        dayArrow(Core::Ui::Icon::ChevronLeft, u"Día anterior"_s, u"portalDayBack"_s, m_dayStep);
    m_dayLabel = new QLabel(m_dayStep);
    m_dayLabel->setObjectName(u"portalDay"_s);
    m_dayLabel->setAlignment(Qt::AlignCenter);
    m_dayForward = dayArrow(Core::Ui::Icon::ChevronRight, u"Día siguiente"_s, u"portalDayForward"_s,
                            m_dayStep);
    dayRow->addWidget(m_dayBack);
    dayRow->addWidget(m_dayLabel, 1);
    dayRow->addWidget(m_dayForward);
    day->addLayout(dayRow);
    // Stays in place while buildSlots swaps what is in it: a running bar, a line of text or the
    // chips.
    m_slotArea = new QVBoxLayout;
    m_slotArea->setContentsMargins(0, 0, 0, 0);
    day->addLayout(m_slotArea);
    steps->addWidget(m_dayStep);
    connect(m_dayBack, &QToolButton::clicked, this, [this] { stepDay(-1); });
    connect(m_dayForward, &QToolButton::clicked, this, [this] { stepDay(1); });

    m_detailsStep = new QWidget(m_steps);
    auto *details = laterStep(m_detailsStep, u"portalDetailsStep"_s, u"3. Tus datos"_s);
    m_name = addField(details, u"Nombre"_s, u"portalName"_s, Qt::ImhNone, m_detailsStep);
    m_phone = addField(details, u"Teléfono (10 dígitos)"_s, u"portalPhone"_s,
                       Qt::ImhDialableCharactersOnly, m_detailsStep);
    m_email = addField(details, u"Correo (opcional)"_s, u"portalEmail"_s,
                       Qt::ImhEmailCharactersOnly, m_detailsStep);
    // The spacer adds to the layout's own spacing: 16 - 8 gives 8, and with the usual 8 the button
    // stands 16 below the last field.
    details->addSpacing(kStepGap - details->spacing());
    m_bookButton = new QPushButton(u"Reservar"_s, m_detailsStep);
    m_bookButton->setObjectName(u"portalBook"_s);
    Core::Ui::setButtonKind(m_bookButton, Core::Ui::ButtonKind::Filled);
    details->addWidget(m_bookButton);
    steps->addWidget(m_detailsStep);
    connect(m_bookButton, &QPushButton::clicked, this, [this] { bookPortalSlot(); });
    // While a booking is being sent (the challenge is being solved) the button says so.
    connect(&m_booking, &Core::Ui::ScreenFlow::runningChanged, this, [this](bool running) {
        m_bookButton->setText(running ? u"Verificando…"_s : u"Reservar"_s);
    });
    column->addWidget(m_steps);
    column->addStretch(1);

    // The first call shows the loading bar, since there is neither a business nor an error yet.
    // The read then goes on by itself after the constructor has returned.
    showAll();
    loadPortalBusiness();
}

QCoro::Task<> BookingPortalPage::loadPortalBusiness()
{
    // A failure is kept in m_error, and showAll then shows its text in place of the bar and the
    // steps. Nothing clears m_error again, so the failure stays on the page.
    auto flow = m_loadingBusiness.start();
    try {
        auto loading = m_portal.loadBusiness(m_tenantId);
        const Core::Json business = co_await loading;
        // The page may have gone away during the wait, so this is asked before any member is
        // touched.
        if (!flow.alive())
            co_return;
        m_business = business;
        buildServices();
    } catch (const std::exception &error) {
        if (!flow.alive())
            co_return;
        m_error = Core::translateBackendError(error);
    }
    showAll();
}

QCoro::Task<> BookingPortalPage::loadPortalSlots()
{
    if (!m_service)
        co_return;
    // Starting a new run makes an earlier read outdated. After two quick taps forward from the
    // 10th, the answer for the 11th is dropped even if it arrives after the one for the 12th.
    auto flow = m_loadingSlots.start();
    // The old times and the chosen one go before the wait, so a time of the previous day or
    // service cannot be booked with the new one. Resetting m_time also hides the step with the
    // customer's data.
    m_slots.reset();
    m_time.reset();
    // Must follow the reset directly: it empties the chip list, and showAll would otherwise look
    // up old chips in a list that is no longer there.
    buildSlots();
    showAll();
    try {
        auto loading = m_portal.loadSlots(m_tenantId, Core::text(*m_service, Wire::id), m_day);
        const Core::Json freeTimes = co_await loading;
        if (!flow.current())
            co_return; // a newer read was asked for
        m_slots = freeTimes;
    } catch (const std::exception &error) {
        if (!flow.current())
            co_return;
        // An empty list ends the loading state, so a failed read shows the text for no free times
        // together with the error, not a bar that runs on.
        m_slots = Core::Json::array();
        flow.fail(error);
    }
    // Counts successes and failures alike; a read overtaken by a newer one has returned before
    // this line.
    ++m_finishedSlotLoads;
    buildSlots();
    showAll();
}

QCoro::Task<> BookingPortalPage::bookPortalSlot()
{
    // Both choices are dereferenced below, and a second tap while a booking is on its way must not
    // send another.
    if (m_booking.running() || !m_service || !m_time)
        co_return;
    // The busy button gives its focus to the page, not to the next chip up the scrolling column,
    // so the page stays where the customer is looking.
    if (m_bookButton->hasFocus())
        setFocus(Qt::OtherFocusReason);
    auto flow = m_booking.start(m_bookButton);
    // The request is filled before the wait, so it keeps the service, time and data as they were
    // at the tap, even if the customer goes on tapping.
    PortalBookingRequest request{m_tenantId,      Core::text(*m_service, Wire::id),
                                 *m_time,         m_name->text(),
                                 m_phone->text(), m_email->text()};
    // The confirmation names the service booked, whatever is tapped while it is sent.
    const QString serviceName = Core::text(*m_service, Wire::nombre);
    bool taken = false;
    try {
        auto sending = m_portal.submitBooking(std::move(request));
        const Core::Json booked = co_await sending;
        if (!flow.alive())
            co_return;
        // Once set, this is never reset: showAll replaces the steps with the confirmation for as
        // long as the page lives.
        m_booked = booked;
        m_bookedService = serviceName;
    } catch (const std::exception &error) {
        if (!flow.alive())
            co_return;
        // Only a refusal because the time was taken leads to a new read of the times. After
        // another error the chosen time stays, so the customer can try again.
        taken = slotTakenMeanwhile(error);
        flow.fail(error);
    }
    flow.finish();
    ++m_finishedBookings;
    showAll();
    // The new read drops the chosen time and the list that offered it. The name, phone and e-mail
    // remain, because their fields are only hidden and never rebuilt.
    if (taken && m_service)
        loadPortalSlots();
}

void BookingPortalPage::chooseService(const Core::Json &service)
{
    // Tapping the service already chosen goes the same way: its times are read again and the
    // chosen time is dropped.
    m_service = service;
    loadPortalSlots();
}

void BookingPortalPage::stepDay(int days)
{
    // Calendar days, so a change of the clocks never skips or repeats one.
    m_day = m_day.addDays(days);
    // There is no lower limit here; the back arrow keeps it, as showAll disables the arrow when
    // portalCanStepBack says no.
    loadPortalSlots();
}

// Chips are built when their list arrives and only marked afterwards: a chip's own click must
// never delete it.
void BookingPortalPage::showAll()
{
    setTitle(m_business ? Core::text(*m_business, Wire::nombre) : u"Reservar cita"_s);
    m_failure->setVisible(m_error.has_value());
    m_failure->setText(m_error.value_or(QString()));
    m_loading->setVisible(!m_error && !m_business);
    // Exactly one of four parts is visible: the error, else the bar while there is no business,
    // else the confirmation once booked, else the steps.
    const bool booked = !m_error && m_business && m_booked;
    m_confirmation->setVisible(booked);
    if (booked)
        m_confirmationText->setText(portalConfirmationText(m_bookedService, *m_booked));
    m_steps->setVisible(!m_error && m_business && !m_booked);

    const Core::Json services = m_business ? servicesOf(*m_business) : Core::Json::array();
    // Chip i belongs to services[i], because buildServices made the chips from this same list in
    // this same order. Services are compared by id, not by their whole row.
    for (qsizetype i = 0; i < m_serviceChipList.size(); ++i)
        markChip(m_serviceChipList[i], m_service && Core::text(*m_service, Wire::id) ==
                                                        Core::text(services[i], Wire::id));
    m_dayStep->setVisible(m_service.has_value());
    m_dayLabel->setText(portalDayText(m_day));
    m_dayBack->setEnabled(portalCanStepBack(m_day, m_portal.today()));
    // Times are compared by their whole value. m_slots is read only while chips exist, and
    // buildSlots leaves no chips when m_slots is unset.
    for (qsizetype i = 0; i < m_slotChipList.size(); ++i)
        markChip(m_slotChipList[i], m_time && *m_time == (*m_slots)[i]);
    m_detailsStep->setVisible(m_time.has_value());
}

void BookingPortalPage::buildServices()
{
    // The widgets behind the list's pointers are deleted here, so the list is emptied right after,
    // before anything can use it.
    clearLayout(m_serviceRow);
    m_serviceChipList.clear();
    int i = 0;
    for (const Core::Json &service : servicesOf(*m_business)) {
        auto *button = chip(portalServiceText(service), u"portalService"_s + QString::number(i++),
                            m_serviceChips);
        // The handler keeps its own copy of the service, as the loop variable refers to a
        // temporary list that ends with the loop.
        connect(button, &QPushButton::clicked, this, [this, service] { chooseService(service); });
        m_serviceRow->addPlace(button, nullptr, 0);
        m_serviceChipList << button;
    }
}

void BookingPortalPage::buildSlots()
{
    clearLayout(m_slotArea);
    m_slotChipList.clear();
    // An unset list means the times are still being read, while an empty one means the read ended
    // without any. The two must not be mixed up, or the bar would run for ever.
    if (!m_slots) {
        m_slotArea->addWidget(runningBar(u"portalSlotsLoading"_s, m_dayStep));
        return;
    }
    if (m_slots->empty()) {
        auto *none = new QLabel(u"No hay horarios libres este día."_s, m_dayStep);
        none->setObjectName(u"portalNoSlots"_s);
        m_slotArea->addWidget(none);
        return;
    }
    // The chips get a container of their own, so the area holds a single item and clearing it
    // removes them all.
    auto *chips = new QWidget(m_dayStep);
    chips->setObjectName(u"portalSlots"_s);
    auto *row = new WrappingRow(0, chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    int i = 0;
    for (const Core::Json &slot : *m_slots) {
        auto *button = chip(portalSlotText(slot), u"portalSlot"_s + QString::number(i++), chips);
        // Only marks the chips anew. Calling buildSlots or loadPortalSlots from here would delete
        // the chip whose click is still being handled.
        connect(button, &QPushButton::clicked, this, [this, slot] {
            m_time = slot;
            showAll();
        });
        row->addPlace(button, nullptr, 0);
        m_slotChipList << button;
    }
    m_slotArea->addWidget(chips);
}

} // namespace Customers::Ui
