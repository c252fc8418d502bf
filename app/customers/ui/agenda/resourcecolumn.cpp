/*
 * Lays out a header above a scrolling list of cards and turns clicks into signals without acting
 * on them. The constructor builds the header and an empty list; addAppointment then adds the cards
 * one at a time, in the order of the calls. Both work on m_cards, the layout whose last item is a
 * stretch that has to stay last.
 */
#include "customers/ui/agenda/resourcecolumn.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/agenda/appointmentcard.h"
#include "customers/wire.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

constexpr int kColumnWidth = 240;

} // namespace

// The name is read from m_resource because the argument has already been moved from when the body
// runs. Without managerControls the two buttons are not created at all, rather than created and
// hidden.
ResourceColumn::ResourceColumn(Core::Json resource, QString hours, bool managerControls,
                               QWidget *parent)
    : QFrame(parent), m_resource(std::move(resource))
{
    setObjectName(u"resourceColumn"_s);
    setProperty("card", true);
    setFixedWidth(kColumnWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(Core::text(m_resource, Wire::nombre), this);
    name->setObjectName(u"resourceName"_s);
    Core::Ui::setTextRole(name, Core::Ui::TextRole::TitleSmall);
    auto *schedule = new QLabel(hours, this);
    schedule->setObjectName(u"resourceHours"_s);
    Core::Ui::setTextRole(schedule, Core::Ui::TextRole::BodySmall);
    Core::Ui::setTextTone(schedule, Core::Ui::TextTone::Variant);
    texts->addWidget(name);
    texts->addWidget(schedule);
    header->addLayout(texts, 1);
    if (managerControls) {
        auto *hoursButton = new QToolButton(this);
        hoursButton->setObjectName(u"resourceScheduleButton"_s);
        hoursButton->setToolTip(u"Horario"_s);
        hoursButton->setAutoRaise(true);
        auto *more = new QToolButton(this);
        more->setObjectName(u"resourceMoreButton"_s);
        more->setToolTip(u"Más"_s);
        more->setAutoRaise(true);
        // A press opens the menu at once, so this button needs no click handler of its own. The
        // style sheet below removes the arrow Qt would draw beside the icon.
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
        hoursButton->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Schedule, &Core::Ui::ColorScheme::onSurfaceVariant));
        more->setIcon(
            Core::Ui::icon(Core::Ui::Icon::MoreVert, &Core::Ui::ColorScheme::onSurfaceVariant));
        // setMenu does not take ownership, so the menu is made a child of the button and is
        // deleted with it.
        auto *menu = new QMenu(more);
        connect(menu->addAction(u"Cambiar nombre"_s), &QAction::triggered, this,
                &ResourceColumn::renameRequested);
        connect(menu->addAction(u"Quitar de la agenda"_s), &QAction::triggered, this,
                &ResourceColumn::removeRequested);
        more->setMenu(menu);
        connect(hoursButton, &QToolButton::clicked, this, &ResourceColumn::scheduleRequested);
        header->addWidget(hoursButton, 0, Qt::AlignTop);
        header->addWidget(more, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    list->setObjectName(u"resourceAppointments"_s);
    list->setAutoFillBackground(false);
    m_cards = new QVBoxLayout(list);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(6);
    // Takes up the free height below the cards, which keeps them at the top of the column.
    m_cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

void ResourceColumn::addAppointment(const Core::Json &appointment)
{
    auto *card = new AppointmentCard(appointment, m_cards->parentWidget());
    // The card is the sender as well as the captured pointer, so the pointer is valid whenever the
    // handler runs. The appointment is read from the card at the moment of the click.
    connect(card, &AppointmentCard::clicked, this,
            [this, card] { emit appointmentTapped(card->appointment()); });
    // count() includes the stretch, so count() - 1 is the place just before it: 0 in an empty
    // column, 2 when two cards are already there.
    m_cards->insertWidget(m_cards->count() - 1, card);
}

} // namespace Customers::Ui
