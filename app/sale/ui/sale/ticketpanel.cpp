#include "sale/ui/sale/ticketpanel.h"

#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/ui/kit/theme/theme.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"
#include "sale/ui/sale/linequantityeditor.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", u"divider"_s);
    return line;
}

bool anyLoyalty(const Cart &cart)
{
    for (const PromotionRecord &promotion : cart.promotions())
        if (promotion.kind() == PromotionKind::Loyalty)
            return true;
    return false;
}

struct CartAction
{
    const char *key;
    const char *button;
    const char *menu;
    const char *objectName;
};

constexpr CartAction kActions[] = {
    {"reposicion", "Reposición de inventario", "Reposición de inventario", "replacementButton"},
    {"cotizacion", "Cotización", "Cobrar cotización", "quotationButton"},
    {"promociones", "Promociones", "Promociones", "promotionsButton"},
    {"descuento_venta", "Descuento a la venta", "Descuento a la venta", "saleDiscountButton"},
};

} // namespace

TicketPanel::TicketPanel(Cart &cart, QWidget *parent)
    : QWidget(parent), m_cart(&cart), m_customer(new QPushButton(this)),
      m_customerName(new QLabel(m_customer)), m_customerPoints(new QLabel(m_customer)),
      m_clearCustomer(new QToolButton(m_customer)), m_scroll(new QScrollArea(this)),
      m_actions(new QWidget(this)), m_total(new QLabel(this)), m_more(new QToolButton(this)),
      m_clear(new QPushButton(u"Vaciar"_s, this)), m_charge(new QPushButton(u"Cobrar"_s, this))
{
    setObjectName(u"ticketPanel"_s);
    setAttribute(Qt::WA_StyledBackground);

    m_customer->setObjectName(u"customerTile"_s);
    m_customer->setFlat(true);
    m_customer->setMinimumHeight(56);
    m_customerName->setObjectName(u"customerName"_s);
    m_customerPoints->setObjectName(u"customerPoints"_s);
    Core::Ui::setTextRole(m_customerName, Core::Ui::TextRole::TitleSmall);
    Core::Ui::setTextRole(m_customerPoints, Core::Ui::TextRole::BodySmall);
    m_clearCustomer->setObjectName(u"clearCustomerButton"_s);
    m_clearCustomer->setText(u"✕"_s);
    m_clearCustomer->setToolTip(u"Quitar cliente"_s);
    auto *customerRow = new QHBoxLayout(m_customer);
    customerRow->setContentsMargins(12, 4, 8, 4);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_customerName);
    names->addWidget(m_customerPoints);
    customerRow->addLayout(names, 1);
    customerRow->addWidget(m_clearCustomer);

    m_scroll->setObjectName(u"ticketLines"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_actions->setObjectName(u"cartActions"_s);
    m_total->setObjectName(u"ticketTotal"_s);
    Core::Ui::setTextRole(m_total, Core::Ui::TextRole::Title);
    m_more->setObjectName(u"moreOptionsButton"_s);
    m_more->setText(u"⋮"_s);
    m_more->setToolTip(u"Más opciones"_s);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(new QMenu(m_more));
    m_clear->setObjectName(u"clearTicketButton"_s);
    Core::Ui::setButtonKind(m_clear, Core::Ui::ButtonKind::Text);
    m_charge->setObjectName(u"chargeButton"_s);
    Core::Ui::setButtonKind(m_charge, Core::Ui::ButtonKind::Filled);
    m_charge->setMinimumHeight(44);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    footer->addWidget(m_total, 1);
    footer->addWidget(m_more);
    footer->addWidget(m_clear);
    footer->addWidget(m_charge);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_customer);
    column->addWidget(divider(this));
    column->addWidget(m_scroll, 1);
    column->addWidget(m_actions);
    column->addWidget(divider(this));
    column->addLayout(footer);

    connect(m_customer, &QPushButton::clicked, this, &TicketPanel::customerTapped);
    connect(m_clearCustomer, &QToolButton::clicked, this, &TicketPanel::customerCleared);
    connect(m_clear, &QPushButton::clicked, this, &TicketPanel::clearRequested);
    connect(m_charge, &QPushButton::clicked, this, &TicketPanel::chargeRequested);
    redraw();
}

void TicketPanel::setState(const State &state)
{
    m_state = state;
    redraw();
}

void TicketPanel::redraw()
{
    if (!m_cart)
        return;
    const Cart &cart = *m_cart;
    if (m_state.selectedLine && *m_state.selectedLine >= cart.lineCount())
        m_state.selectedLine.reset();

    // Customer.
    if (const std::optional<Core::Json> &customer = cart.customer()) {
        m_customerName->setText(Core::text(*customer, "nombre"));
        const bool showPoints = anyLoyalty(cart);
        m_customerPoints->setVisible(showPoints);
        if (showPoints)
            m_customerPoints->setText(
                u"Visitas acumuladas: "_s +
                QString::number(qint64(
                    Core::has(*customer, "puntos") ? Core::toDouble((*customer)["puntos"]) : 0)));
        m_clearCustomer->setVisible(true);
    } else {
        m_customerName->setText(u"Público en general"_s);
        m_customerPoints->setVisible(false);
        m_clearCustomer->setVisible(false);
    }

    // Lines.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    auto *lines = new QWidget;
    lines->setObjectName(u"ticketLineList"_s);
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_editor = nullptr;
    if (cart.cartIsEmpty()) {
        auto *empty = new QLabel(u"Ticket vacío"_s, lines);
        Core::Ui::setTextRole(empty, Core::Ui::TextRole::BodySmall);
        empty->setObjectName(u"ticketEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
    } else {
        for (qsizetype i = 0; i < cart.lineCount(); ++i) {
            column->addWidget(makeLineTile(i));
            const CartLine &line = cart.line(i);
            if (m_state.selectedLine == i && !line.hasMembership()) {
                auto *editor = new LineQuantityEditor(line, lines);
                connect(editor, &LineQuantityEditor::quantityChosen, this,
                        [this, i](double quantity) { emit quantityEdited(i, quantity); });
                m_editor = editor;
                column->addWidget(editor);
            }
        }
        column->addStretch(1);
    }
    // The old list goes later: the redraw often runs inside a click on one of its buttons.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(lines);
    m_lines = lines;
    m_scroll->verticalScrollBar()->setValue(scrollValue);

    fillActions();

    m_total->setText(u"Total "_s + Core::formatMoney(cart.cartTotal()));
    Core::Ui::setTextRole(m_total, m_state.compact ? Core::Ui::TextRole::TitleSmall
                                                   : Core::Ui::TextRole::Title);
    m_clear->setVisible(!cart.cartIsEmpty());
    m_charge->setText(m_state.busy ? u"Cobrando…"_s : u"Cobrar"_s);
    m_charge->setEnabled(!cart.cartIsEmpty() && !m_state.busy);
}

QWidget *TicketPanel::makeLineTile(qsizetype index)
{
    const CartLine &line = m_cart->line(index);
    const QString suffix = QString::number(index);
    auto *tile = new QPushButton;
    tile->setObjectName(u"ticketLine"_s + suffix);
    tile->setFlat(true);
    tile->setProperty("selected", m_state.selectedLine == index);
    tile->setMinimumHeight(m_state.selectedLine == index || m_state.compact ? 48 : 56);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 4, 4, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(line.description, tile);
    title->setObjectName(u"lineTitle"_s + suffix);
    title->setWordWrap(true);
    auto *subtitle = new QLabel(lineSubtitle(line), tile);
    subtitle->setObjectName(u"lineSubtitle"_s + suffix);
    Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *total = new QLabel(Core::formatMoney(cartLineTotal(line)), tile);
    Core::Ui::setTextRole(total, Core::Ui::TextRole::TitleSmall);
    total->setObjectName(u"lineTotal"_s + suffix);
    row->addWidget(total);

    auto *menuButton = new QToolButton(tile);
    menuButton->setObjectName(u"lineMenu"_s + suffix);
    menuButton->setText(u"⋮"_s);
    // The menu is built when it is opened: a redraw makes every line tile again.
    const QStringList actions =
        lineMenuActions(line, m_state.managerOrAdmin, m_state.membershipCover);
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, index, actions] {
        auto *menu = new QMenu(menuButton);
        menu->setObjectName(u"lineMenuList"_s + QString::number(index));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &action : actions) {
            QAction *entry = menu->addAction(lineMenuLabel(action));
            entry->setObjectName(u"lineAction-"_s + action);
            connect(entry, &QAction::triggered, this,
                    [this, index, action] { emit lineActionChosen(index, action); });
        }
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    row->addWidget(menuButton);

    connect(tile, &QPushButton::clicked, this, [this, index] { emit lineTapped(index); });
    return tile;
}

void TicketPanel::fillActions()
{
    const Cart &cart = *m_cart;
    const bool shown[] = {m_state.replacement, m_state.quotation, !cart.promotions().empty(),
                          m_state.managerOrAdmin && !cart.cartIsEmpty()};
    delete m_actions->layout();
    for (QWidget *old : m_actions->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QMenu *menu = m_more->menu();
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    // Two to a row, the sale's discount with its amount on a row of its own: the ticket column is
    // narrow, and a row of three or four would cut their texts.
    auto *row = new QGridLayout(m_actions);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->setColumnStretch(0, 1);
    row->setColumnStretch(1, 1);
    int placed = 0;
    bool anyShown = false;
    for (size_t i = 0; i < std::size(kActions); ++i) {
        if (!shown[i])
            continue;
        anyShown = true;
        const CartAction &a = kActions[i];
        const QString key = QString::fromLatin1(a.key);
        if (m_state.compact) {
            QAction *entry = menu->addAction(QString::fromUtf8(a.menu));
            entry->setObjectName(QString::fromLatin1(a.objectName));
            connect(entry, &QAction::triggered, this, [this, key] { emit cartActionChosen(key); });
            continue;
        }
        QString label = QString::fromUtf8(a.button);
        if (key == u"descuento_venta" && cart.saleDiscount() > 0)
            label += u" −"_s + Core::formatMoney(cart.saleDiscount());
        auto *button = new QToolButton(m_actions);
        button->setObjectName(QString::fromLatin1(a.objectName));
        button->setText(label);
        button->setToolTip(label);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Core::Ui::setButtonKind(button, Core::Ui::ButtonKind::Tonal);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, key] { emit cartActionChosen(key); });
        if (key == u"descuento_venta") {
            placed += placed % 2;
            row->addWidget(button, placed / 2, 0, 1, 2);
            placed += 2;
        } else {
            row->addWidget(button, placed / 2, placed % 2);
            ++placed;
        }
        button->show();
    }
    m_actions->setVisible(!m_state.compact && anyShown);
    m_more->setVisible(m_state.compact && anyShown);
}

void TicketPanel::scrollToSelectedLine(bool retry)
{
    QPointer<TicketPanel> self(this);
    QTimer::singleShot(0, this, [self, retry] {
        if (!self)
            return;
        if (self->m_editor) {
            self->m_scroll->ensureWidgetVisible(self->m_editor, 0, 0);
            return;
        }
        if (retry && self->m_state.selectedLine && self->m_scroll->isVisible()) {
            self->m_scroll->verticalScrollBar()->setValue(
                self->m_scroll->verticalScrollBar()->maximum());
            self->scrollToSelectedLine(false);
        }
    });
}

} // namespace Sale
