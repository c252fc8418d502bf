/*
 * Draws a cart as a ticket and reports what the cashier clicks as signals; it reads the cart and
 * leaves the changes to whoever listens. `setState` replaces the display state and redraws the
 * customer, lines, actions, total and footer from the cart. Line tiles belong to positions, not to
 * products: they are built once, refilled on each redraw and hidden when the cart shrinks, with
 * `m_inUse` telling how many count. In a redraw the tiles come first, then the quantity editor,
 * then their places in the layout. A change of width repeats only the actions and the footer.
 */
#include "sale/ui/sale/ticketpanel.h"

#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/ui/kit/icons/icons.h"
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
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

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

// Decides whether the customer's visits are shown: they mean something only when the cart has at
// least one loyalty promotion.
bool anyLoyalty(const Cart &cart)
{
    for (const PromotionRecord &promotion : cart.promotions())
        if (promotion.kind() == PromotionKind::Loyalty)
            return true;
    return false;
}

// The space between the panel's sides and what it shows.
constexpr int kSideMargin = 12;

// One whole-cart action in its two forms, a button or an entry of the compact menu. `key` is what
// `cartActionChosen` carries; `objectName` is given to both forms, and `enableActions` finds the
// menu entries by it.
struct CartAction
{
    const char *key;
    const char *button;
    const char *menu;
    const char *objectName;
};

// The order matters: `shown` and the bit masks in `fillActions` follow it by index, and the sale's
// discount must stay last because it is reached there as the last button.
constexpr CartAction kActions[] = {
    {"reposicion", "Reposición de inventario", "Reposición de inventario", "replacementButton"},
    {"cotizacion", "Cotización", "Cobrar cotización", "quotationButton"},
    {"promociones", "Promociones", "Promociones", "promotionsButton"},
    {"descuento_venta", "Descuento a la venta", "Descuento a la venta", "saleDiscountButton"},
};

// A label's text changes only when it differs: an equal text would still lay the tile out again.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A widget whose styled property changed takes its new look.
void repolish(QWidget *widget)
{
    // Qt does not look again at a style sheet's property selectors when a dynamic property
    // changes, so the style is taken off and put on to have them matched anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// A line widget the list does not show now, kept for later.
void putAway(QLayout *layout, QWidget *widget)
{
    // Leaving the layout does not hide a widget: it keeps its parent and would stay painted at its
    // last position.
    layout->removeWidget(widget);
    widget->hide();
}

// A line widget that leaves the list for good: out of sight and nameless at once, deleted later
// because the redraw often runs inside a click on one of its buttons.
void retire(QLayout *layout, QWidget *widget)
{
    putAway(layout, widget);
    widget->setObjectName(QString());
    // Until the deferred deletion runs, the old editor and its parts still exist beside their
    // successor; without names, a search by object name cannot find them.
    for (QObject *child : widget->findChildren<QObject *>())
        child->setObjectName(QString());
    widget->deleteLater();
}

} // namespace

// Builds the fixed widgets once; line tiles are left to `redraw`. That call comes last because it
// uses the action buttons, the menu and the footer layout created here.
TicketPanel::TicketPanel(Cart &cart, QWidget *parent)
    : QWidget(parent), m_cart(&cart), m_customer(new QPushButton(this)),
      m_customerName(new QLabel(m_customer)), m_customerPoints(new QLabel(m_customer)),
      m_clearCustomer(new QToolButton(m_customer)), m_scroll(new QScrollArea(this)),
      m_lines(new QWidget), m_lineColumn(new QVBoxLayout(m_lines)),
      m_empty(new QLabel(u"Ticket vacío"_s, m_lines)),
      m_tail(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      m_actions(new QWidget(this)), m_actionGrid(new QGridLayout(m_actions)),
      m_total(new QLabel(this)), m_more(new QToolButton(this)),
      m_clear(new QPushButton(u"Vaciar"_s, this)), m_charge(new QPushButton(u"Cobrar"_s, this))
{
    setObjectName(u"ticketPanel"_s);
    setAttribute(Qt::WA_StyledBackground);

    m_customer->setObjectName(u"customerTile"_s);
    m_customer->setFlat(true);
    // A push button's size hint comes from its own text and icon, not from a layout placed inside
    // it, so the height for the two labels is set by hand.
    m_customer->setMinimumHeight(56);
    m_customerName->setObjectName(u"customerName"_s);
    m_customerPoints->setObjectName(u"customerPoints"_s);
    Core::Ui::setTextRole(m_customerName, Core::Ui::TextRole::TitleSmall);
    Core::Ui::setTextRole(m_customerPoints, Core::Ui::TextRole::BodySmall);
    m_clearCustomer->setObjectName(u"clearCustomerButton"_s);
    m_clearCustomer->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Close, &Core::Ui::ColorScheme::onSurface, 18));
    m_clearCustomer->setToolTip(u"Quitar cliente"_s);
    auto *customerRow = new QHBoxLayout(m_customer);
    customerRow->setContentsMargins(12, 4, 8, 4);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_customerName);
    names->addWidget(m_customerPoints);
    customerRow->addLayout(names, 1);
    customerRow->addWidget(m_clearCustomer);

    // The list of lines: the empty note, the line tiles with the editor under the selected one, and
    // a spacer that keeps them at the top.
    m_lines->setObjectName(u"ticketLineList"_s);
    m_lineColumn->setContentsMargins(kSideMargin, 4, kSideMargin, 4);
    m_lineColumn->setSpacing(4);
    Core::Ui::setTextRole(m_empty, Core::Ui::TextRole::BodySmall);
    m_empty->setObjectName(u"ticketEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    // The note keeps index 0 of this layout and the spacer the last one; `placeLineWidgets` counts
    // its positions from that.
    m_lineColumn->addWidget(m_empty, 1);
    m_lineColumn->addItem(m_tail);
    m_scroll->setObjectName(u"ticketLines"_s);
    // The list takes the width of the scroll area, so long names wrap instead of running under a
    // horizontal bar that is switched off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // `m_lines` was created without a parent; from here the scroll area owns it.
    m_scroll->setWidget(m_lines);

    m_actions->setObjectName(u"cartActions"_s);
    // Two to a row, the sale's discount with its amount on a row of its own: the ticket column is
    // narrow, and a row of three or four would cut their texts.
    m_actionGrid->setContentsMargins(8, 4, 8, 4);
    m_actionGrid->setSpacing(4);
    m_actionGrid->setColumnStretch(0, 1);
    m_actionGrid->setColumnStretch(1, 1);
    for (const CartAction &a : kActions) {
        const QString key = QString::fromLatin1(a.key);
        auto *button = new QToolButton(m_actions);
        button->setObjectName(QString::fromLatin1(a.objectName));
        button->setText(QString::fromUtf8(a.button));
        button->setToolTip(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Core::Ui::setButtonKind(button, Core::Ui::ButtonKind::Tonal);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The buttons stay hidden and outside the grid until `fillActions` decides which are shown
        // and where.
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, key] { emit cartActionChosen(key); });
        m_actionButtons.push_back(button);
    }
    m_total->setObjectName(u"ticketTotal"_s);
    m_more->setObjectName(u"moreOptionsButton"_s);
    m_more->setIcon(
        Core::Ui::icon(Core::Ui::Icon::MoreVert, &Core::Ui::ColorScheme::onSurface, 20));
    m_more->setToolTip(u"Más opciones"_s);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(new QMenu(m_more));
    m_clear->setObjectName(u"clearTicketButton"_s);
    Core::Ui::setButtonKind(m_clear, Core::Ui::ButtonKind::Text);
    m_charge->setObjectName(u"chargeButton"_s);
    Core::Ui::setButtonKind(m_charge, Core::Ui::ButtonKind::Filled);
    m_charge->setMinimumHeight(44);

    // Left empty here: `placeFooter` puts the widgets in once it knows whether they fit on one
    // row.
    m_footer = new QGridLayout;
    m_footer->setContentsMargins(kSideMargin, 8, kSideMargin, 12);
    m_footer->setVerticalSpacing(4);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The customer and the lines keep off the panel's sides as its footer does.
    auto *customerBox = new QHBoxLayout;
    customerBox->setContentsMargins(kSideMargin, 4, kSideMargin, 4);
    customerBox->addWidget(m_customer);
    column->addLayout(customerBox);
    column->addWidget(divider(this));
    column->addWidget(m_scroll, 1);
    column->addWidget(m_actions);
    column->addWidget(divider(this));
    column->addLayout(m_footer);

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

// Brings the whole panel in line with the cart and the state. It can run as often as wanted, since
// tiles are reused and texts, looks and places are touched only where they differ.
void TicketPanel::redraw()
{
    if (!m_cart)
        return;
    const Cart &cart = *m_cart;
    // A selection past the end is dropped from the panel's own copy: with two lines left, index 2
    // is no longer valid.
    if (m_state.selectedLine && *m_state.selectedLine >= cart.lineCount())
        m_state.selectedLine.reset();

    // Customer.
    if (const std::optional<Core::Json> &customer = cart.customer()) {
        setTextIfChanged(m_customerName, Core::text(*customer, "nombre"));
        const bool showPoints = anyLoyalty(cart);
        m_customerPoints->setVisible(showPoints);
        // A customer without `puntos` shows 0, and a fraction is cut, so 7.9 reads 7.
        if (showPoints)
            setTextIfChanged(m_customerPoints,
                             u"Visitas acumuladas: "_s +
                                 QString::number(qint64(Core::has(*customer, "puntos")
                                                            ? Core::toDouble((*customer)["puntos"])
                                                            : 0)));
        m_clearCustomer->setVisible(true);
    } else {
        setTextIfChanged(m_customerName, u"Público en general"_s);
        m_customerPoints->setVisible(false);
        m_clearCustomer->setVisible(false);
    }

    // Lines: the tiles of the positions the cart has are brought up to date and those past its
    // end are put away for the next lines, so emptying the ticket and selling on builds nothing.
    const qsizetype count = cart.cartIsEmpty() ? 0 : cart.lineCount();
    // With five tiles in use and three lines in the cart, tiles 3 and 4 are hidden but stay in
    // `m_tiles`; the next line added takes tile 3 again.
    for (qsizetype i = count; i < m_inUse; ++i)
        putAway(m_lineColumn, m_tiles[size_t(i)].tile);
    for (qsizetype i = 0; i < count; ++i) {
        if (i < qsizetype(m_tiles.size()))
            updateLineTile(m_tiles[size_t(i)], i);
        else
            m_tiles.push_back(makeLineTile(i));
    }
    // Set before the two calls below, which both take it as the number of valid lines.
    m_inUse = count;
    updateEditor();
    placeLineWidgets();
    const bool empty = count == 0;
    // `isVisibleTo` tells whether the note would show along with its parent, so the comparison
    // also holds while the panel itself is not on screen; `isVisible` would be false then.
    if (m_empty->isVisibleTo(m_lines) != empty) {
        m_empty->setVisible(empty);
        // The note fills the list when it is alone; otherwise the spacer keeps the lines on top.
        m_tail->changeSize(0, 0, QSizePolicy::Minimum,
                           empty ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        // Changing a spacer's size does not by itself make its layout compute again.
        m_lineColumn->invalidate();
    }

    fillActions();

    setTextIfChanged(m_total, u"Total "_s + Core::formatMoney(cart.cartTotal()));
    if (m_totalCompact != m_state.compact) {
        m_totalCompact = m_state.compact;
        Core::Ui::setTextRole(m_total, m_state.compact ? Core::Ui::TextRole::TitleSmall
                                                       : Core::Ui::TextRole::Title);
        repolish(m_total);
    }
    m_clear->setVisible(!cart.cartIsEmpty());
    m_clear->setEnabled(!m_state.busy);
    m_charge->setText(m_state.busy ? u"Cobrando…"_s : u"Cobrar"_s);
    m_charge->setEnabled(!cart.cartIsEmpty() && !m_state.busy);
    // Comes last because it measures the total's text and the buttons' texts and visibility, all
    // set above.
    placeFooter();
}

void TicketPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fillActions();
    placeFooter();
}

// Puts the total and the buttons on one row, or the buttons under the total when they do not fit.
// With margins of 24, a total of 120, buttons of 40, 70 and 90 and three gaps of 6, it needs 362:
// a panel 340 wide stacks them, one 400 wide does not. `isHidden` looks only at the button itself,
// so the sum is right before the panel is shown.
void TicketPanel::placeFooter()
{
    const QMargins margins = m_footer->contentsMargins();
    int needed = margins.left() + margins.right() + m_total->sizeHint().width();
    for (QWidget *button : {static_cast<QWidget *>(m_more), static_cast<QWidget *>(m_clear),
                            static_cast<QWidget *>(m_charge)})
        if (!button->isHidden())
            needed += m_footer->horizontalSpacing() + button->sizeHint().width();
    const bool stacked = needed > width();
    if (m_footerStacked == stacked)
        return;
    m_footerStacked = stacked;
    for (QWidget *w : {static_cast<QWidget *>(m_total), static_cast<QWidget *>(m_more),
                       static_cast<QWidget *>(m_clear), static_cast<QWidget *>(m_charge)})
        m_footer->removeWidget(w);
    const int buttons = stacked ? 1 : 0;
    // Stacked, the total spans all four columns and the buttons go to row 1. Column 0 takes the
    // spare width in both forms, which keeps the buttons at the right.
    m_footer->addWidget(m_total, 0, 0, 1, stacked ? 4 : 1);
    m_footer->addWidget(m_more, buttons, 1);
    m_footer->addWidget(m_clear, buttons, 2);
    m_footer->addWidget(m_charge, buttons, 3);
    m_footer->setColumnStretch(0, 1);
}

// Builds the tile for a position the ticket had not reached before. The signals carry that index
// for the tile's whole life, whichever line is there later.
TicketPanel::LineTile TicketPanel::makeLineTile(qsizetype index)
{
    LineTile made;
    const QString suffix = QString::number(index);
    made.tile = new QPushButton(m_lines);
    made.tile->setObjectName(u"ticketLine"_s + suffix);
    made.tile->setFlat(true);
    // The tile grows with its texts: a wrapped name keeps its detail under it.
    made.tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(made.tile);
    row->setContentsMargins(12, 4, 4, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    made.title = new QLabel(made.tile);
    made.title->setObjectName(u"lineTitle"_s + suffix);
    made.title->setWordWrap(true);
    made.subtitle = new QLabel(made.tile);
    made.subtitle->setObjectName(u"lineSubtitle"_s + suffix);
    Core::Ui::setTextRole(made.subtitle, Core::Ui::TextRole::BodySmall);
    made.subtitle->setWordWrap(true);
    texts->addWidget(made.title);
    texts->addWidget(made.subtitle);
    row->addLayout(texts, 1);
    made.total = new QLabel(made.tile);
    Core::Ui::setTextRole(made.total, Core::Ui::TextRole::TitleSmall);
    made.total->setObjectName(u"lineTotal"_s + suffix);
    row->addWidget(made.total);

    made.menu = new QToolButton(made.tile);
    made.menu->setObjectName(u"lineMenu"_s + suffix);
    made.menu->setIcon(
        Core::Ui::icon(Core::Ui::Icon::MoreVert, &Core::Ui::ColorScheme::onSurface, 20));
    row->addWidget(made.menu);
    // The tile stays with its position; the menu reads the entries of the line there when it opens.
    QToolButton *menuButton = made.menu;
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, index] {
        if (index >= m_inUse)
            return;
        // A new menu is made at each opening and deletes itself on closing. `popup` returns at
        // once, so the menu has to live on the heap rather than in this function.
        auto *menu = new QMenu(menuButton);
        menu->setObjectName(u"lineMenuList"_s + QString::number(index));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &action : m_tiles[size_t(index)].actions) {
            QAction *entry = menu->addAction(lineMenuLabel(action));
            entry->setObjectName(u"lineAction-"_s + action);
            connect(entry, &QAction::triggered, this,
                    [this, index, action] { emit lineActionChosen(index, action); });
        }
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    connect(made.tile, &QPushButton::clicked, this, [this, index] { emit lineTapped(index); });
    made.tile->setProperty("selected", false);
    // The tile is filled before it is handed back, since the redraw that creates it does not
    // update it again.
    updateLineTile(made, index);
    return made;
}

// Refills a tile from the line now at its position. The menu entries are worked out on each
// redraw, so they follow the line, the user's role and whether membership cover is offered.
void TicketPanel::updateLineTile(LineTile &tile, qsizetype index)
{
    const CartLine &line = m_cart->line(index);
    setTextIfChanged(tile.title, line.description);
    setTextIfChanged(tile.subtitle, lineSubtitle(line));
    setTextIfChanged(tile.total, Core::formatMoney(cartLineTotal(line)));
    tile.actions = lineMenuActions(line, m_state.managerOrAdmin, m_state.membershipCover);
    const bool selected = m_state.selectedLine == index;
    if (tile.tile->property("selected").toBool() != selected) {
        tile.tile->setProperty("selected", selected);
        repolish(tile.tile);
    }
    // The condition is selected or compact, then 48; only an unselected tile in the full layout
    // gets 56.
    const int height = selected || m_state.compact ? 48 : 56;
    if (tile.tile->minimumHeight() != height)
        tile.tile->setMinimumHeight(height);
}

// Keeps at most one quantity editor, for the selected line. A line charged to a membership gets
// none.
void TicketPanel::updateEditor()
{
    const std::optional<qsizetype> selected = m_state.selectedLine;
    const bool wanted = selected && *selected < m_inUse && !m_cart->line(*selected).hasMembership();
    if (!wanted) {
        if (m_editor)
            putAway(m_lineColumn, m_editor);
        // -1 means no line is being edited; the quantity signal, the placing of the tiles and the
        // scrolling all test for it, as the hidden editor itself is kept for reuse.
        m_editorLine = -1;
        return;
    }
    // An editor of the other form (weighed or by the piece) gives way to a new one.
    if (m_editor && !m_editor->setLine(m_cart->line(*selected))) {
        retire(m_lineColumn, m_editor);
        m_editor = nullptr;
    }
    if (!m_editor) {
        auto *editor = new LineQuantityEditor(m_cart->line(*selected), m_lines);
        // The line is read when the cashier steps: the editor may move to another line.
        connect(editor, &LineQuantityEditor::quantityChosen, this, [this](double quantity) {
            if (m_editorLine >= 0)
                emit quantityEdited(m_editorLine, quantity);
        });
        m_editor = editor;
    }
    m_editorLine = *selected;
}

void TicketPanel::placeLineWidgets()
{
    // Layout order: the empty note, the tiles with the editor after the selected one, the spacer.
    // Only the widgets out of place move, so a new last line or a moved editor shifts one or two.
    std::vector<QWidget *> order;
    order.reserve(size_t(m_inUse) + 1);
    for (qsizetype i = 0; i < m_inUse; ++i) {
        order.push_back(m_tiles[size_t(i)].tile);
        if (m_editor && m_editorLine == i)
            order.push_back(m_editor);
    }
    // Say A, B and C have the editor under A, and B is selected. The wanted order is A, B, editor,
    // C; position 2 holds the editor, so B is moved there and the rest already match.
    for (size_t k = 0; k < order.size(); ++k) {
        // One is added for the note at index 0. A new last tile meets the spacer, which has no
        // widget, and is inserted before it.
        const int at = int(k) + 1;
        QLayoutItem *item = m_lineColumn->itemAt(at);
        if (item && item->widget() == order[k])
            continue;
        m_lineColumn->removeWidget(order[k]);
        m_lineColumn->insertWidget(at, order[k]);
        // Widgets that were put away are hidden and out of the layout, so they always reach this
        // line and become visible again.
        order[k]->show();
    }
}

// Shows the available actions as buttons or, when compact, as entries of the options menu. The
// rebuild is skipped while the arrangement would come out the same.
void TicketPanel::fillActions()
{
    const Cart &cart = *m_cart;
    const bool shown[] = {m_state.replacement, m_state.quotation, !cart.promotions().empty(),
                          m_state.managerOrAdmin && !cart.cartIsEmpty()};
    unsigned mask = 0;
    // Bit i stands for `kActions[i]`: quotation and promotions alone give 2 + 4 = 6.
    for (size_t i = 0; i < std::size(kActions); ++i)
        mask |= shown[i] ? 1u << i : 0u;
    const bool anyShown = mask != 0;

    // The sale's discount shows its amount.
    QToolButton *discount = m_actionButtons.back();
    QString label = QString::fromUtf8(kActions[std::size(kActions) - 1].button);
    if (cart.saleDiscount() > 0)
        label += u" −"_s + Core::formatMoney(cart.saleDiscount());
    if (discount->text() != label) {
        discount->setText(label);
        discount->setToolTip(label);
    }

    // Two share a row only when both texts fit in half of it; the half depends on the width.
    const int half = (width() - m_actionGrid->contentsMargins().left() -
                      m_actionGrid->contentsMargins().right() - m_actionGrid->spacing()) /
                     2;
    // For a panel 300 wide, the margins of 8 and 8 and the gap of 4 leave 280, so a text may take
    // up to 140.
    const auto fitsHalf = [half](const QToolButton *button) {
        return button->sizeHint().width() <= half;
    };
    unsigned narrow = 0;
    for (size_t i = 0; i < std::size(kActions); ++i)
        narrow |= fitsHalf(m_actionButtons[i]) ? 0u : 1u << i;
    // Everything the arrangement depends on, in one comparable value. With a mask of 6 and only
    // promotions too wide (bit value 4), the number is 6 + 4 × 256 = 1030. Busy and loading are
    // not part of it.
    const std::pair<bool, unsigned> now{m_state.compact, mask | narrow << 8};
    // Runs on both ways out: after the early return, because busy or loading may have changed
    // alone, and after a rebuild, because the new menu entries need their state.
    const auto enable = qScopeGuard([this] { enableActions(); });
    if (m_actionsShown == now)
        return;
    m_actionsShown = now;
    QMenu *menu = m_more->menu();
    // The entries are deleted later, not at once, since this can run while one of them is still
    // delivering its click.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (QToolButton *button : m_actionButtons) {
        m_actionGrid->removeWidget(button);
        button->hide();
    }
    // Two to a row; one left alone on its row, one whose text needs more than half a row, and
    // the sale's discount, take the whole row.
    std::vector<size_t> paired;
    for (size_t i = 0; i < std::size(kActions); ++i) {
        if (!shown[i])
            continue;
        const CartAction &a = kActions[i];
        const QString key = QString::fromLatin1(a.key);
        if (m_state.compact) {
            QAction *entry = menu->addAction(QString::fromUtf8(a.menu));
            entry->setObjectName(QString::fromLatin1(a.objectName));
            connect(entry, &QAction::triggered, this, [this, key] { emit cartActionChosen(key); });
            continue;
        }
        if (key != u"descuento_venta")
            paired.push_back(i);
    }
    if (!m_state.compact) {
        int row = 0;
        // `n` advances by two when a pair shares a row and by one otherwise. If the replacement
        // text is too wide, it fills row 0, and quotation and promotions share row 1 when both
        // fit.
        for (size_t n = 0; n < paired.size();) {
            QToolButton *button = m_actionButtons[paired[n]];
            QToolButton *next = n + 1 < paired.size() ? m_actionButtons[paired[n + 1]] : nullptr;
            if (next && fitsHalf(button) && fitsHalf(next)) {
                m_actionGrid->addWidget(button, row, 0);
                m_actionGrid->addWidget(next, row, 1);
                next->show();
                n += 2;
            } else {
                m_actionGrid->addWidget(button, row, 0, 1, 2);
                n += 1;
            }
            button->show();
            ++row;
        }
        if (shown[std::size(kActions) - 1]) {
            m_actionGrid->addWidget(discount, row, 0, 1, 2);
            discount->show();
        }
    }
    // The button area and the options button exclude each other, and both hide when no action is
    // available.
    m_actions->setVisible(!m_state.compact && anyShown);
    m_more->setVisible(m_state.compact && anyShown);
}

void TicketPanel::enableActions()
{
    // Nothing adds to a cart that is being charged, and a quotation being loaded is not loaded
    // twice.
    const auto allowed = [this](std::string_view key) {
        return !m_state.busy && !(key == "cotizacion" && m_state.quotationLoading);
    };
    for (size_t i = 0; i < std::size(kActions); ++i)
        m_actionButtons[i]->setEnabled(allowed(kActions[i].key));
    // Menu entries are made anew on each rebuild and no list of them is kept, so each is matched
    // to its action by object name.
    for (QAction *entry : m_more->menu()->actions()) {
        for (const CartAction &a : kActions) {
            if (entry->objectName() == QLatin1StringView(a.objectName))
                entry->setEnabled(allowed(a.key));
        }
    }
}

// Brings the quantity editor into view. The work waits for the event loop, so that a redraw done
// just before can settle its layout first.
void TicketPanel::scrollToSelectedLine(bool retry)
{
    QPointer<TicketPanel> self(this);
    QTimer::singleShot(0, this, [self, retry] {
        if (!self)
            return;
        if (self->m_editor && self->m_editorLine >= 0) {
            self->m_scroll->ensureWidgetVisible(self->m_editor, 0, 0);
            return;
        }
        // With a line selected but no editor to aim at, it goes to the end of the list and tries
        // once more. The second call passes false, so there is no third.
        if (retry && self->m_state.selectedLine && self->m_scroll->isVisible()) {
            self->m_scroll->verticalScrollBar()->setValue(
                self->m_scroll->verticalScrollBar()->maximum());
            self->scrollToSelectedLine(false);
        }
    });
}

} // namespace Sale
