/*
 * Shows the register's open shift and its sales, and runs the actions on them as coroutines.
 * `loadOpenShift` replaces `m_state` and calls `redraw`, which rebuilds the whole list from it;
 * opening, closing and cancelling end with such a reload instead of editing the state themselves.
 * These three share `m_acting`, so only one runs at a time and the list's buttons are disabled
 * meanwhile, while loading and reprinting have flows of their own. After a wait, the coroutines
 * ask their flow whether they may go on before they touch the screen's members.
 */
#include "sale/ui/shifts/shiftscreen.h"

#include "core/errors/translate.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/platform/platformservices.h"
#include "core/ui/shell/pendingsaleschip.h"
#include "sale/receipt/receiptdocument.h"
#include "sale/receipt/receiptprinter.h"
#include "sale/shifts/shifttexts.h"
#include "sale/shifts/shiftwire.h"
#include "sale/ui/shifts/cashcutsummary.h"
#include "sale/ui/shifts/systemreceiptprinter.h"
#include "sale/wire.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

namespace {

QToolButton *iconButton(Core::Ui::Icon icon, const QString &tooltip, const QString &name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(Core::Ui::icon(icon, &Core::Ui::ColorScheme::onSurface));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The cut as a plain action for runWithFeedback, its answer kept in `out`. Only the shared answer
// is touched after the call, so the screen may close meanwhile.
QCoro::Task<> closeInto(ShiftBook book, QString shiftId, double countedCash,
                        std::shared_ptr<std::optional<Core::Json>> out)
{
    // If the call throws, `out` stays empty, which is how `closeShift` knows that the cut did not
    // go through.
    auto call = book.closeShift(shiftId, countedCash);
    *out = co_await call;
}

} // namespace

ShiftScreen::ShiftScreen(ShiftBook book, Core::SharedBusinessSession session,
                         ShiftServices services, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_services(std::move(services)),
      m_book(std::move(book))
{
    setObjectName(u"shiftScreen"_s);
    connect(&m_acting, &Core::Ui::ScreenFlow::runningChanged, this, &ShiftScreen::setBusy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without a register the constructor stops at this message. `m_scroll` and `m_list` then stay
    // null, which is why `redraw`, `setBusy` and `eventFilter` test them first.
    if (!m_session->registerId()) {
        auto *text = new QLabel(u"Este equipo no tiene caja asignada."_s, this);
        text->setObjectName(u"noRegister"_s);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        Core::Ui::setTextRole(text, Core::Ui::TextRole::Body);
        column->addWidget(text);
        return;
    }
    // A thin running line at the top while the shift is read.
    auto *reading = new QProgressBar(this);
    reading->setObjectName(u"shiftReading"_s);
    // An empty range makes QProgressBar show a moving busy indicator instead of a percentage.
    reading->setRange(0, 0);
    reading->setTextVisible(false);
    reading->setMaximumHeight(4);
    reading->hide();
    column->addWidget(reading);
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, reading, &QWidget::setVisible);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"shiftList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sits on the viewport because that is the widget whose wheel events `eventFilter`
    // looks for.
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll);
    // Draws the initial state, so the card is there before the first read, which waits until the
    // screen is shown.
    redraw();
}

// Defined here, where `SystemReceiptPrinter` is a complete type, so that its owning pointer can
// delete it.
ShiftScreen::~ShiftScreen() = default;

void ShiftScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing loads; coming back to the tab keeps the list as it was. The flag is
    // set before the read, so a failed first read is not repeated by showing the screen again, but
    // by scrolling up at the top or by the reload after an action.
    if (m_loadedOnce || !m_session->registerId())
        return;
    m_loadedOnce = true;
    loadOpenShift();
}

bool ShiftScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling down at the top of the list reloads it.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // An upward turn counts only when the bar is already at its minimum: at 0 it reloads, at
        // 40 it just scrolls. A list that fits the viewport has no scroll range, so there any
        // upward turn reloads.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum())
            loadOpenShift();
    }
    return QWidget::eventFilter(watched, event);
}

Sale::ReceiptPrinter &ShiftScreen::printer()
{
    // The lent function is asked at each print, so it may return a different printer each time. If
    // it is missing or returns null, the screen's own printer is created on first use and kept for
    // later prints.
    if (m_services.receiptPrinter)
        if (Sale::ReceiptPrinter *given = m_services.receiptPrinter())
            return *given;
    if (!m_systemPrinter)
        m_systemPrinter = std::make_unique<SystemReceiptPrinter>(m_services.printing, this);
    return *m_systemPrinter;
}

// Runs when `m_acting` starts or stops and at the end of each `redraw`, since new buttons know
// nothing of an action already running.
void ShiftScreen::setBusy(bool busy)
{
    if (!m_list)
        return;
    for (QPushButton *button : m_list->findChildren<QPushButton *>())
        button->setEnabled(!busy);
    for (QToolButton *button : m_list->findChildren<QToolButton *>())
        button->setEnabled(!busy);
}

QCoro::Task<> ShiftScreen::loadOpenShift()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    const std::optional<QString> registerId = m_session->registerId();
    if (!registerId)
        co_return;
    // The copy lives in the coroutine's frame, so the suspended read does not depend on the
    // screen's `m_book`.
    ShiftBook book = m_book;
    try {
        auto loading = book.load(*registerId);
        ShiftState state = co_await loading;
        if (!flow.alive())
            co_return;
        // Counts finished reads, failed ones included, even when their result is no longer shown.
        // A run that is not alive leaves before touching the member.
        ++m_loadsFinished;
        if (!flow.shown())
            co_return;
        m_state = std::move(state);
        redraw();
    } catch (const std::exception &error) {
        if (!flow.alive())
            co_return;
        ++m_loadsFinished;
        if (flow.shown())
            Core::Ui::showNotice(this, Core::translateBackendError(error));
    }
}

QCoro::Task<> ShiftScreen::openShift()
{
    // Covers a second click or another action still in progress: the new request is dropped, not
    // queued.
    if (m_acting.running())
        co_return;
    const Core::Ui::FlowRun flow = m_acting.start(); // the buttons follow runningChanged
    Core::Ui::FormOptions options;
    options.numericFields = {u"Fondo inicial"_s};
    options.submitLabel = u"Abrir turno"_s;
    auto asking =
        Core::Ui::showFormDialog(this, u"Abrir turno"_s, {{u"Fondo inicial"_s, u"0"_s}}, options);
    const std::optional<Core::Ui::FormResult> form = co_await asking;
    if (!form || !flow.shown())
        co_return;
    // When no amount can be parsed the shift opens with 0. `closeShift` differs: there a missing
    // amount stops the cut.
    const double openingFloat = Core::parseAmount(form->value(u"Fondo inicial"_s)).value_or(0.0);
    ShiftBook book = m_book;
    auto opening = Core::Ui::runWithFeedback(
        this, book.openShift(*m_session->registerId(), openingFloat), u"Turno abierto"_s);
    co_await opening;
    if (!flow.alive())
        co_return;
    // The outcome of the opening is not examined; the reload shows what the shift really is now.
    // The flow is still held here, so `redraw` creates the new buttons disabled until the reload
    // is over.
    auto reloading = loadOpenShift();
    co_await reloading;
}

QCoro::Task<> ShiftScreen::closeShift()
{
    if (m_acting.running() || !m_state.openShift)
        co_return;
    const Core::Ui::FlowRun flow = m_acting.start(); // the buttons follow runningChanged
    // Read before the first dialog: a reload can replace `m_state` while the cashier is answering,
    // and the cut must apply to the shift it was started for.
    const QString shiftId = Core::text(*m_state.openShift, Sale::Wire::id);
    const int pending = m_services.countPendingOfflineSales
                            ? m_services.countPendingOfflineSales()
                            : Core::Ui::pendingOfflineSaleCount(m_book.store());
    if (pending > 0) {
        auto asking = Core::Ui::confirm(this, pendingSalesQuestion(pending));
        const bool goOn = co_await asking;
        if (!flow.alive() || !goOn)
            co_return;
    }
    Core::Ui::FormOptions options;
    options.numericFields = {u"Efectivo contado"_s};
    options.submitLabel = u"Cerrar turno"_s;
    // The field starts without a value, unlike the opening float's "0", so the counted cash has to
    // be typed.
    auto form = Core::Ui::showFormDialog(this, u"Corte de caja"_s,
                                         {{u"Efectivo contado"_s, std::nullopt}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await form;
    if (!flow.alive() || !answer)
        co_return;
    const std::optional<double> counted = Core::parseAmount(answer->value(u"Efectivo contado"_s));
    // Tests whether there is an amount, not its size: a counted 0 is a value and goes on, while
    // text without an amount ends the cut with the shift still open.
    if (!counted || !flow.shown())
        co_return;

    // Shared with `closeInto`, so the answer has a place to go even if this coroutine is gone by
    // the time the call returns.
    auto result = std::make_shared<std::optional<Core::Json>>();
    auto closing = closeInto(m_book, shiftId, *counted, result);
    auto feedback = Core::Ui::runWithFeedback(this, std::move(closing));
    co_await feedback;
    if (!flow.alive())
        co_return;
    // An empty result means the cut failed: no photos are purged and no summary appears, but the
    // shift is still read again below. After a successful cut the purge runs even if the screen is
    // no longer shown; only the summary depends on that.
    if (*result) {
        if (m_services.purgeOrphanPhotos)
            m_services.purgeOrphanPhotos();
        if (flow.shown()) {
            auto summary = showCashCutSummary(this, **result);
            co_await summary;
            if (!flow.alive())
                co_return;
        }
    }
    auto reloading = loadOpenShift();
    co_await reloading;
}

// Takes the sale by value because the click handler passes a reference into `m_state.sales`, which
// a reload can replace while the dialog is open.
QCoro::Task<> ShiftScreen::cancelSale(Core::Json sale)
{
    if (m_acting.running())
        co_return;
    const Core::Ui::FlowRun flow = m_acting.start(); // the buttons follow runningChanged
    const QString title =
        u"Cancelar venta de "_s + Core::formatMoney(Core::number(sale, Sale::Wire::total));
    Core::Ui::FormOptions options;
    options.submitLabel = u"Cancelar venta"_s;
    auto asking = Core::Ui::showFormDialog(this, title, {{u"Motivo"_s, std::nullopt}}, options);
    const std::optional<Core::Ui::FormResult> form = co_await asking;
    if (!flow.alive() || !form)
        co_return;
    const QString reason = form->value(u"Motivo"_s);
    // A reason is required: an empty one ends here without calling the backend or showing a
    // notice.
    if (reason.isEmpty() || !flow.shown())
        co_return;
    ShiftBook book = m_book;
    auto cancelling =
        Core::Ui::runWithFeedback(this, book.cancelSale(Core::text(sale, Sale::Wire::id), reason),
                                  u"Venta cancelada; inventario y saldos revertidos"_s);
    co_await cancelling;
    if (!flow.alive())
        co_return;
    auto reloading = loadOpenShift();
    co_await reloading;
}

// Uses `m_reprinting` instead of `m_acting`, so a reprint neither disables the buttons nor waits
// for another action. It reads the promotions first because `reprintInput` needs them besides the
// sale and the session.
QCoro::Task<> ShiftScreen::rebuildReceiptFromSale(Core::Json sale)
{
    const Core::Ui::FlowRun flow = m_reprinting.start();
    ShiftBook book = m_book;
    try {
        auto reading = book.promotions(Core::tenantId(*m_session));
        const QMap<QString, PromotionRecord> promotions = co_await reading;
        if (!flow.alive())
            co_return;
        const ReceiptInput input = reprintInput(sale, promotions, *m_session);
        // `printer()` may create the screen's own printer, so it is called only after the check
        // that the flow is alive.
        auto printing = printReceipt(printer(), buildReceiptPdf(input), input.saleId);
        co_await printing; // a cancelled dialog is no news
    } catch (const std::exception &error) {
        if (flow.shown())
            Core::Ui::showNotice(this, printFailureText(error));
    }
}

// Whether `m_state.openShift` is set decides the icon, the title and the single action: "Corte de
// caja" for an open shift, "Abrir turno" otherwise.
QWidget *ShiftScreen::makeCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"shiftCard"_s);
    card->setProperty("card", true);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto *icon = new Core::Ui::IconView(
        Core::Ui::icon(m_state.openShift ? Core::Ui::Icon::LockOpen : Core::Ui::Icon::Lock,
                       &Core::Ui::ColorScheme::primary),
        24, card);
    icon->setObjectName(m_state.openShift ? u"shiftOpenIcon"_s : u"shiftClosedIcon"_s);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(shiftCardTitle(m_state.openShift), card);
    title->setObjectName(u"shiftTitle"_s);
    title->setWordWrap(true);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
    texts->addWidget(title);
    auto *sold = new QLabel(soldLine(m_state.sales), card);
    sold->setObjectName(u"shiftSold"_s);
    Core::Ui::setTextRole(sold, Core::Ui::TextRole::Body);
    texts->addWidget(sold);
    texts->addSpacing(8);
    QPushButton *action = nullptr;
    if (m_state.openShift) {
        action = new QPushButton(u"Corte de caja"_s, card);
        action->setObjectName(u"cashCutButton"_s);
        Core::Ui::setButtonKind(action, Core::Ui::ButtonKind::Tonal);
        connect(action, &QPushButton::clicked, this, [this] { closeShift(); });
    } else {
        action = new QPushButton(u"Abrir turno"_s, card);
        action->setObjectName(u"openShiftButton"_s);
        Core::Ui::setButtonKind(action, Core::Ui::ButtonKind::Filled);
        connect(action, &QPushButton::clicked, this, [this] { openShift(); });
    }
    action->setEnabled(!m_acting.running());
    texts->addWidget(action, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    return card;
}

QWidget *ShiftScreen::makeSaleEntry(const Core::Json &sale, QWidget *parent)
{
    auto *entry = new QFrame(parent);
    entry->setObjectName(u"saleEntry"_s);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 6, 8, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(saleTitle(sale), entry);
    title->setObjectName(u"saleTitle"_s);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::Body);
    texts->addWidget(title);
    auto *subtitle = new QLabel(saleSubtitle(sale), entry);
    subtitle->setObjectName(u"saleSubtitle"_s);
    // One line, cut at the entry's edge: wrapping thousands of labels made the list slow to lay
    // out.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Gives the full text on hover, since the label may be cut off.
    subtitle->setToolTip(subtitle->text());
    Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    const QString saleId = Core::text(sale, Sale::Wire::id);
    if (const auto proof = m_state.transferProofs.constFind(saleId);
        proof != m_state.transferProofs.cend()) {
        QToolButton *button =
            iconButton(Core::Ui::Icon::Receipt, u"Ver comprobante de transferencia"_s,
                       u"proofButton"_s, entry);
        // The lambda keeps its own copy of the reference, because the iterator `proof` points into
        // `m_state`, which the next load replaces.
        const QString reference = *proof;
        connect(button, &QToolButton::clicked, this, [this, reference] {
            Core::Ui::showPhotoDialog(this, reference, u"Comprobante de transferencia"_s,
                                      &m_book.store());
        });
        row->addWidget(button);
    }
    // The buttons find their sale at the click: a long list keeps no copy of every row per button.
    QToolButton *reprint =
        iconButton(Core::Ui::Icon::Print, u"Reimprimir"_s, u"reprintButton"_s, entry);
    connect(reprint, &QToolButton::clicked, this, [this, saleId] {
        // A sale that has left the list since the button was made gives null, and the click does
        // nothing.
        if (const Core::Json *found = listedSale(saleId))
            rebuildReceiptFromSale(*found);
    });
    row->addWidget(reprint);
    // Only managers and administrators get this button, and only on a sale whose status is
    // `completada`; a sale in another status can still be reprinted.
    if (Core::isManagerOrAdmin(*m_session) &&
        Core::text(sale, Sale::Wire::estado) == QLatin1StringView(Sale::Wire::completada)) {
        QToolButton *cancel =
            iconButton(Core::Ui::Icon::Undo, u"Cancelar venta"_s, u"cancelSaleButton"_s, entry);
        connect(cancel, &QToolButton::clicked, this, [this, saleId] {
            if (const Core::Json *found = listedSale(saleId))
                cancelSale(*found);
        });
        row->addWidget(cancel);
    }
    return entry;
}

// Searches from the start and returns the first match, or null. The pointer leads into
// `m_state.sales` and holds only until the state is next replaced, so callers must copy the sale
// at once, as the click handlers do by passing it by value.
const Core::Json *ShiftScreen::listedSale(const QString &saleId) const
{
    for (const Core::Json &sale : m_state.sales)
        if (Core::text(sale, Sale::Wire::id) == saleId)
            return &sale;
    return nullptr;
}

void ShiftScreen::redraw()
{
    if (!m_scroll)
        return;
    // Read before the list is replaced and set again afterwards, so a reload doesn't throw the
    // cashier back to the top. If the new list is shorter, the scroll bar limits the value to its
    // range: 900 becomes 300 when the maximum is 300.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *list = new QWidget;
    list->setObjectName(u"shiftListBody"_s);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(4);
    layout->addWidget(makeCard(list));
    layout->addSpacing(8);
    for (const Core::Json &sale : m_state.sales)
        layout->addWidget(makeSaleEntry(sale, list));
    layout->addStretch(1);
    m_scroll->setWidget(list); // the old list goes
    // Must point to the new list before `setBusy` runs below, which searches `m_list` for buttons;
    // the previous one has been deleted by `setWidget`.
    m_list = list;
    m_listLayout = layout;
    m_scroll->verticalScrollBar()->setValue(scrolled);
    setBusy(m_acting.running());
}

} // namespace Sale::Ui
