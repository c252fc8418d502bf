/*
 * Turns scans and taps in the catalog into cart lines and keeps the ticket in step with the cart.
 * Signals from the ticket edit the cart, move the selection or start a flow; the cart's own
 * signals lead back to redrawTicket, which hands the panel its whole state. Catalog loads run as
 * coroutines that show the device's kept copy first and the backend's rows later, while codes
 * scanned before either is there wait in m_waitingScans. The screen or the cart can go while a
 * coroutine is suspended, so what is needed after an await is copied beforehand or checked again.
 */
#include "sale/ui/sale/salescreen.h"

#include "core/async/offuithread.h"
#include "core/clock/clock.h"
#include "core/errors/translate.h"
#include "core/format/money.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/notices.h"
#include "sale/cart/cart.h"
#include "sale/selling/lineedits.h"
#include "sale/selling/salelayout.h"
#include "sale/selling/scanrule.h"
#include "sale/ui/sale/salecatalogpane.h"
#include "sale/ui/sale/salecheckouthost.h"
#include "sale/ui/sale/salechoicedialog.h"
#include "sale/ui/sale/ticketpanel.h"
#include "sale/ui/sale/ticketsheet.h"

#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Sale {

SaleScreen::SaleScreen(Cart &cart, std::shared_ptr<SaleReads> reads,
                       Core::SharedBusinessSession session, SaleScreenServices services,
                       QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_cart(&cart), m_reads(std::move(reads)),
      m_services(std::move(services)), m_clock(cart.clock()), m_store(m_services.photoStore),
      m_pane(new SaleCatalogPane(m_store, this)), m_ticket(new TicketPanel(cart)),
      m_sheet(new TicketSheet(m_ticket, this))
{
    setObjectName(u"saleScreen"_s);
    connect(m_pane, &SaleCatalogPane::codeSubmitted, this,
            [this](const QString &code) { submitScannedCode(code); });
    connect(m_pane, &SaleCatalogPane::rowActivated, this,
            [this](int row) { addCatalogItemToCart(row); });
    connect(m_pane, &SaleCatalogPane::reloadRequested, this, &SaleScreen::reloadCatalog);
    connect(m_sheet, &TicketSheet::fractionChanged, this, [this] { relayout(); });

    connect(m_ticket, &TicketPanel::customerTapped, this, [this] { chooseCartCustomer(); });
    connect(m_ticket, &TicketPanel::customerCleared, this, [this] {
        if (!m_cart)
            return;
        m_cart->setCustomer(std::nullopt);
        m_cart->recomputeCart();
    });
    connect(m_ticket, &TicketPanel::lineTapped, this, [this](qsizetype index) {
        if (!m_cart || index >= m_cart->lineCount())
            return;
        const CartLine &line = m_cart->line(index);
        // A tap on the selected product line deselects it, a tap on another selects that one.
        // Lines of other kinds are never selected: they open the price editor, and only if their
        // price may change and no membership is attached.
        if (line.kind == LineKind::Product) {
            if (selectedLine() == index)
                m_selected.reset();
            else
                m_selected = LineKey{line.itemId, line.note};
            redrawTicket();
            m_ticket->scrollToSelectedLine();
        } else if (line.priceEditable && !line.hasMembership()) {
            editCartLine(index, u"precio"_s);
        }
    });
    connect(m_ticket, &TicketPanel::lineActionChosen, this,
            [this](qsizetype index, const QString &action) {
                // Removing a line is a quantity of zero, so it passes the same index check in
                // setQuantity as an edit from the stepper.
                if (action == u"quitar")
                    setQuantity(index, 0);
                else
                    editCartLine(index, action);
            });
    connect(m_ticket, &TicketPanel::quantityEdited, this, &SaleScreen::setQuantity);
    connect(m_ticket, &TicketPanel::cartActionChosen, this, [this](const QString &action) {
        if (action == u"reposicion")
            addReplacementLine();
        else if (action == u"cotizacion")
            chargeQuotation();
        else if (action == u"promociones")
            applyPromotionFromList();
        else if (action == u"descuento_venta")
            setSaleDiscount();
    });
    connect(m_ticket, &TicketPanel::clearRequested, this, [this] {
        if (m_cart)
            m_cart->clearCart();
    });
    connect(m_ticket, &TicketPanel::chargeRequested, this, [this] { charge(); });
    connect(&cart, &Cart::changed, this, &SaleScreen::redrawTicket);
    connect(&cart, &Cart::chargingChanged, this, &SaleScreen::redrawTicket);
    connect(&m_catalogLoads, &Core::Ui::ScreenFlow::runningChanged, m_pane,
            &SaleCatalogPane::setLoading);
    // A load that fails brings no catalog, so the end of the loads has to wake the waiting scans
    // as well; otherwise they would stay queued with nothing to release them.
    connect(&m_catalogLoads, &Core::Ui::ScreenFlow::runningChanged, this,
            &SaleScreen::scanWaitingCodes);
    connect(&m_quotationLoad, &Core::Ui::ScreenFlow::runningChanged, this,
            &SaleScreen::redrawTicket);

    // A sale delivered from the queue changed the stock as an online sale does.
    if (m_services.watchDeliveries)
        m_services.watchDeliveries(this, [this] { reloadCatalog(); });

    redrawTicket();
    m_pane->focusSearch();
    // The task is not awaited: it runs up to its first suspension here and goes on from the event
    // loop after the constructor has returned.
    loadSaleCatalog();
}

SaleScreen::~SaleScreen() = default;

const SharedSellableCatalog &SaleScreen::catalog() const
{
    return m_pane->catalog();
}

void SaleScreen::focusSearchField()
{
    m_pane->focusSearch();
}

Cart *SaleScreen::cart() const
{
    return m_cart.data();
}

bool SaleScreen::busy() const
{
    // A cart that is gone counts as not busy, so callers that go on to use the cart must test
    // m_cart as well.
    return m_cart && m_cart->charging();
}

void SaleScreen::reloadCatalog()
{
    loadSaleCatalog();
}

// The selection is kept as item id and note, not as an index, because indexes shift when lines
// come and go. The search runs from the end, so with matching product lines at 0 and 3 the answer
// is 3.
std::optional<qsizetype> SaleScreen::selectedLine() const
{
    if (!m_selected || !m_cart)
        return std::nullopt;
    for (qsizetype i = m_cart->lineCount() - 1; i >= 0; --i) {
        const CartLine &line = m_cart->line(i);
        if (line.kind == LineKind::Product && line.itemId == m_selected->itemId &&
            line.note == m_selected->note)
            return i;
    }
    return std::nullopt;
}

void SaleScreen::selectProductLine(const QString &itemId, const std::optional<QString> &note)
{
    m_selected = LineKey{itemId, note};
    redrawTicket();
    m_ticket->scrollToSelectedLine();
}

// Runs on each change of the cart and rebuilds the state from scratch, so no flag can be left over
// from an earlier one.
void SaleScreen::redrawTicket()
{
    if (!m_cart)
        return;
    const std::optional<qsizetype> selected = selectedLine();
    if (!selected)
        m_selected.reset(); // a line that left the cart is forgotten
    TicketPanel::State state;
    state.busy = busy();
    state.quotationLoading = m_quotationLoad.running();
    state.selectedLine = selected;
    state.compact = Sale::isCompactTicket(window() ? window()->size() : size());
    state.managerOrAdmin = Core::isManagerOrAdmin(*m_session);
    state.membershipCover = bool(m_services.findCoveringMembership);
    state.replacement = bool(m_services.openReplacementPicker);
    // An empty service function turns its flag off. Charging a quotation takes two steps, picking
    // it and adding it to the cart, so both functions have to be there.
    state.quotation = bool(m_services.pickQuotationToCharge) && bool(m_services.addQuotationToCart);
    m_ticket->setState(state);
}

void SaleScreen::setQuantity(qsizetype line, double quantity)
{
    // The index comes from a signal and may no longer fit the cart, so one out of range is
    // ignored. The rounding happens here for the stepper and for removal alike.
    if (!m_cart || line < 0 || line >= m_cart->lineCount())
        return;
    m_cart->setLineQuantity(line, roundQuantity(quantity));
}

void SaleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    // Showing the screen again only lays it out; focusing the field and asking for an appointment
    // deposit belong to the first show.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_pane->focusSearch();
    if (!m_services.chargeAppointmentDeposit)
        return;
    // After the first frame: the agenda may have put a deposit line into the cart.
    QPointer<SaleScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_services.chargeAppointmentDeposit)
            self->m_services.chargeAppointmentDeposit(self.data());
    });
}

void SaleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places the pane and the sheet by hand, as no layout manages them. It runs on show, on resize and
// whenever the sheet's fraction changes, so it must stay cheap and give the same result for the
// same sizes.
void SaleScreen::relayout()
{
    const QSize available = size();
    const bool wide = isWideSaleLayout(available);
    if (wide != m_wide) {
        m_wide = wide;
        m_sheet->setDocked(wide);
    }
    m_sheet->setDocked(wide);
    if (wide) {
        // Side by side the two widths add up to the whole: with a ticket of 400 in a width of
        // 1200, the pane takes 0 to 800 and the sheet starts at 800.
        const int ticket = ticketPanelWidth(available.width());
        m_pane->setGeometry(0, 0, available.width() - ticket, available.height());
        m_sheet->setGeometry(available.width() - ticket, 0, ticket, available.height());
    } else {
        const int h = available.height();
        m_sheet->setScreenHeight(h);
        const SheetFractions &f = m_sheet->fractions();
        const int sheetHeight = int(std::lround(h * f.clamp(m_sheet->fraction())));
        // The pane ends where the collapsed sheet begins, whatever the sheet's present height, so
        // dragging the sheet covers the grid instead of resizing it. With a height of 800,
        // collapsed at 0.25 and a fraction of 0.5, the pane is 600 high and the sheet, 400 high,
        // starts at 400 and overlaps it by 200.
        const int paneHeight = h - int(std::lround(h * f.collapsed));
        m_pane->setGeometry(0, 0, available.width(), std::max(0, paneHeight));
        m_sheet->setGeometry(0, h - sheetHeight, available.width(), sheetHeight);
        // The two overlap in this layout, so the sheet has to be on top to be seen and touched.
        m_sheet->raise();
    }
    const bool compact = isCompactTicket(window() ? window()->size() : available);
    // The ticket is redrawn only when compactness flips, not at each step of a resize or a drag.
    if (compact != m_ticket->state().compact)
        redrawTicket();
}

namespace {

// What one load turns into: the sellable rows, the names for the photo sync and the promotions.
struct BuiltCatalog
{
    SharedSellableCatalog catalog;
    // The two name maps serve the photo sync alone and stay empty when no photos are wanted.
    Core::IdTextMap products;
    Core::IdTextMap services;
    // Empty when promotions are switched off for the session, and setting it on the cart then
    // clears the cart's promotions.
    std::vector<PromotionRecord> promotions;
};

// Decoding 100,000 rows is work for another thread; the UI keeps answering meanwhile.
QCoro::Task<BuiltCatalog> buildCatalog(SaleCatalogRows loaded, bool promotionsOn, bool photosWanted)
{
    // Behind a shared pointer the rows can be emptied from inside a lambda that is not mutable.
    // Nothing may read them after the move at its end, so whatever the catalog, the names or the
    // promotions need is taken out first.
    auto rows = std::make_shared<SaleCatalogRows>(std::move(loaded));
    auto build = [rows, promotionsOn, photosWanted] {
        BuiltCatalog built;
        // When the kept products are at hand, their decoded rows are used again and only services
        // and memberships come from this load.
        built.catalog = rows->keptProducts
                            ? std::make_shared<const SellableCatalog>(
                                  rows->keptProducts->rows, rows->services, rows->memberships)
                            : std::make_shared<const SellableCatalog>(
                                  rows->products, rows->services, rows->memberships);
        if (photosWanted) {
            built.products = Core::rowsToIdNameMap(rows->products);
            built.services = Core::rowsToIdNameMap(rows->services);
        }
        if (promotionsOn)
            built.promotions = promotionRecordsFromRows(rows->promotions);
        // Freeing 100,000 rows takes a while too: a pooled thread does it while the screen
        // already shows the catalog, and never the UI thread.
        auto done = std::make_shared<SaleCatalogRows>(std::move(*rows));
        QThreadPool::globalInstance()->start([done = std::move(done)]() mutable { done.reset(); });
        return built;
    };
    auto building = Core::runOffUiThread(std::move(build));
    co_return co_await building;
}

} // namespace

// Shows the copy kept on the device, unless a fresh catalog got there first. It is a stopgap for
// the backend's answer, so a failure is only logged and the user sees no notice.
QCoro::Task<> SaleScreen::showKeptCatalog()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    QPointer<Cart> cart = m_cart;
    const std::shared_ptr<SaleReads> reads = m_reads;
    const bool promotionsOn = Core::promotionsEnabled(*m_session);
    try {
        auto reading = reads->loadKeptCatalog();
        std::optional<SaleCatalogRows> kept = co_await reading;
        // The order of the tests matters: the screen may have been destroyed during the await, and
        // m_freshCatalogShown may be read only once the flow says it is alive.
        if (!kept || !flow.alive() || m_freshCatalogShown)
            co_return;
        auto building = buildCatalog(std::move(*kept), promotionsOn, false);
        BuiltCatalog built = co_await building;
        // A fresh load that ended meanwhile is newer than the kept copy.
        if (!flow.shown() || m_freshCatalogShown)
            co_return;
        // Promotions already in the cart are not replaced by the kept ones, which may be older.
        if (cart && cart->promotions().empty()) {
            cart->setPromotions(std::move(built.promotions));
            cart->recomputeCart();
        }
        m_pane->setCatalog(std::move(built.catalog));
        // Comes after setCatalog because the codes are looked up in the pane's catalog; with the
        // old, empty one they would just go on waiting.
        scanWaitingCodes();
    } catch (const std::exception &failure) {
        qWarning("The kept catalog could not be read: %s", failure.what());
    }
}

// Loads can overlap: the constructor, the reload button and a delivered sale each start one. The
// members needed later are copied before the first await, so a load can finish and update the cart
// even when its screen is gone.
QCoro::Task<> SaleScreen::loadSaleCatalog()
{
    QPointer<Cart> cart = m_cart;
    const Core::SharedBusinessSession session = m_session;
    const std::shared_ptr<SaleReads> reads = m_reads; // the reads live as long as this load
    const SaleScreenServices services = m_services;
    // The pane shows a read under way until the last one ends (see runningChanged).
    const Core::Ui::FlowRun flow = m_catalogLoads.start();
    // The kept copy is on screen (and scannable) while the backend is asked, however long that
    // takes. It is shown first: the copy it decoded then serves the sync as well, instead of a
    // second decoding that the kept rows would wait behind.
    if (!m_freshCatalogShown && catalog()->size() == 0) {
        auto showing = showKeptCatalog();
        co_await showing;
        if (!flow.alive())
            co_return;
    }
    try {
        auto loading = reads->loadCatalog();
        SaleCatalogRows rows = co_await loading;
        const bool promotionsOn = Core::promotionsEnabled(*session);
        const bool photosWanted = bool(services.loadCatalogPhotos);
        auto building = buildCatalog(std::move(rows), promotionsOn, photosWanted);
        BuiltCatalog built = co_await building;

        Core::IdTextMap photos;
        // The photos are for the screen alone; once it is gone, so may be the run's backend.
        if (services.loadCatalogPhotos && flow.alive()) {
            try {
                // The fresh rows wait for this sync to end before they are shown. Only the name
                // maps are moved out of the built catalog; its rows and promotions are still
                // needed below.
                auto syncing = services.loadCatalogPhotos(
                    Core::tenantId(*session), std::move(built.products), std::move(built.services));
                photos = co_await syncing;
            } catch (...) {
                photos.clear(); // photos never fail the load
            }
        }
        // A load that started before the one already shown is older news: it changes nothing.
        if (flow.stale())
            co_return;
        // Done before the check that the screen is shown, because the cart is not the screen's own
        // and should get current promotions even if the user has left.
        if (cart) {
            cart->setPromotions(std::move(built.promotions));
            cart->recomputeCart();
        }
        if (!flow.shown())
            co_return;
        flow.apply();
        // From here on a kept copy still being read is dropped at its next check, and later loads
        // go straight to the backend.
        m_freshCatalogShown = true;
        m_pane->setPhotos(std::move(photos));
        m_pane->setCatalog(std::move(built.catalog));
        scanWaitingCodes();
    } catch (const std::exception &failure) {
        flow.notice(u"No se pudo cargar el catálogo: "_s + Core::translateBackendError(failure));
    }
}

void SaleScreen::scanWaitingCodes()
{
    // An empty catalog with a load still running means the answer may yet come, so the codes stay
    // queued. This is called both when a catalog arrives and when the loads start or end, and most
    // calls have nothing to do.
    if (m_waitingScans.isEmpty() || (catalog()->size() == 0 && m_catalogLoads.running()))
        return;
    // The queue is emptied before any code is handled, so each waiting scan is submitted once even
    // if this method is called again meanwhile.
    const QStringList codes = std::exchange(m_waitingScans, {});
    if (catalog()->size() == 0) {
        // The reads ended with nothing to look in: their own notice says why; the code stays
        // selected for the next scan.
        m_pane->selectSearch();
        return;
    }
    // Submitted in the order scanned, without awaiting: a code that opens a question does not hold
    // up the next.
    for (const QString &code : codes)
        submitScannedCode(code);
}

QCoro::Task<> SaleScreen::submitScannedCode(QString code)
{
    // Scanned before the first catalog is on screen (the kept copy still being decoded, the first
    // read under way): the scan waits for it, as "No se encontró" would be wrong for a product
    // the device knows.
    if (catalog()->size() == 0 && m_catalogLoads.running()) {
        // Repeats are kept, so a product scanned twice while waiting is submitted twice.
        m_waitingScans << code;
        co_return;
    }
    const SharedSellableCatalog rows = catalog();
    const ScanOutcome outcome = resolveScan(*rows, code);
    switch (outcome.action) {
    case ScanOutcome::Action::Nothing:
        co_return;
    case ScanOutcome::Action::NotFound:
        Core::Ui::showNotice(this, outcome.notice);
        m_pane->selectSearch();
        co_return;
    case ScanOutcome::Action::Add:
        break;
    }
    // The row is an index into the catalog just searched. The call takes its own hold of that
    // catalog before it first suspends, so no await may come between resolveScan and this line, or
    // a reload could make the index point at another item.
    auto adding = addCatalogItemToCart(outcome.row, outcome.quantity);
    co_await adding;
}

// Takes the row by value, since it is read again after the dialog closes. No value means either a
// dismissal, which is silent, or an entry that gave no quantity, which shows a notice; the caller
// adds nothing in both cases.
QCoro::Task<std::optional<double>> SaleScreen::askQuantityOrAmount(SellableRow row)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    // The labels double as keys: the numeric fields and the answers are found by these exact
    // strings, so each is built once and used throughout.
    const QString quantityField = u"Cantidad en "_s + row.unit + u" (ej. 0.750)"_s;
    const QString amountField = u"o importe a cobrar ($)"_s;
    Core::Ui::FormOptions options;
    options.numericFields = {quantityField, amountField};
    options.submitLabel = u"Agregar"_s;
    auto asking = Core::Ui::showFormDialog(
        this, row.name + u" · "_s + Core::formatMoney(row.price) + u" por "_s + row.unit,
        {{quantityField, std::nullopt}, {amountField, std::nullopt}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer || !flow.shown())
        co_return std::nullopt;
    const std::optional<double> quantity =
        quantityOrAmount(answer->value(quantityField), answer->value(amountField), row.price);
    if (!quantity)
        Core::Ui::showNotice(this, u"Escribe la cantidad o el importe"_s);
    co_return quantity;
}

// Asks what is still open in a fixed order, first the quantity, then the customer, then the
// option, and adds the line only when all are settled. Leaving any question ends the flow with no
// line added, though a customer already picked stays on the cart.
QCoro::Task<> SaleScreen::addCatalogItemToCart(int catalogRow, std::optional<double> quantity)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (busy() || catalogRow < 0 || catalogRow >= catalog()->size())
        co_return;
    const SharedSellableCatalog rows = catalog(); // the row stays valid across a reload
    const SellableRow &row = rows->at(catalogRow);

    // Only products not sold by the piece are asked about, and a scan that already brought a
    // quantity skips the question.
    if (row.kind == LineKind::Product && row.unit != QLatin1StringView(Wire::pieza) && !quantity) {
        auto asking = askQuantityOrAmount(row);
        quantity = co_await asking;
        if (!quantity || !flow.shown())
            co_return;
    }
    // A membership line needs a customer on the cart. Without a picker there is no way to get one,
    // so nothing is added.
    if (row.kind == LineKind::Membership && m_cart && !m_cart->customer()) {
        if (!m_services.pickCustomer)
            co_return;
        auto picking = m_services.pickCustomer(this, m_session);
        const std::optional<Core::Json> customer = co_await picking;
        if (!customer || !flow.shown())
            co_return;
        auto setting = setCartCustomer(*customer);
        co_await setting;
        if (!flow.shown())
            co_return;
    }
    std::optional<QString> option;
    if (!row.options.isEmpty()) {
        QList<SaleChoice> choices;
        for (const QString &text : row.options)
            choices.append({text, {}});
        auto choosing =
            chooseFromList(this, row.name + u": ¿cómo lo quiere?"_s, choices, u"optionDialog"_s);
        const std::optional<int> chosen = co_await choosing;
        if (!chosen || !flow.shown())
            co_return;
        // The choices were listed in the order of the row's options, so the index tapped is the
        // index of the option: 1 gives the second.
        option = row.options.value(*chosen);
    }
    // Checked again because the dialogs may have been open for long: the cart can have gone, or a
    // charge can have begun, since the test at the top.
    if (!m_cart || busy())
        co_return;
    CartLine line = cartLineForRow(row, quantity, option);
    // The id and note are copied first, as the line is moved into the cart and they are what
    // selects it afterwards.
    const QString itemId = line.itemId;
    const std::optional<QString> note = line.note;
    m_cart->addCartLine(std::move(line));
    if (row.kind == LineKind::Product)
        selectProductLine(itemId, note);
    // Reached only when a line was added, so a cancelled question leaves the search text as it
    // was. Clearing it makes the pane show all its rows again.
    m_pane->clearSearch();
    m_pane->focusSearch();
}

// Sets the customer twice: at once with the data the picker gave, so the cart need not wait for a
// read, and again when the current points arrive.
QCoro::Task<> SaleScreen::setCartCustomer(Core::Json customer)
{
    QPointer<Cart> cart = m_cart;
    if (!cart)
        co_return;
    cart->setCustomer(customer);
    cart->recomputeCart();
    const std::shared_ptr<SaleReads> reads = m_reads;
    const QString id = Core::text(customer, "id");
    try {
        auto reading = reads->readCustomerPoints(id);
        Core::Json points = co_await reading;
        // Another customer chosen meanwhile stays.
        if (!cart || !cart->customer() || Core::text(*cart->customer(), "id") != id)
            co_return;
        // Built from the customer passed in, held by value across the await, with only the points
        // replaced.
        Core::Json updated = customer;
        updated["puntos"] = std::move(points);
        cart->setCustomer(std::move(updated));
        cart->recomputeCart();
    } catch (...) {
        // The customer keeps the points the picker gave.
    }
}

// Leaving the picker keeps whatever customer the cart had.
QCoro::Task<> SaleScreen::chooseCartCustomer()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (!m_services.pickCustomer)
        co_return;
    auto picking = m_services.pickCustomer(this, m_session);
    const std::optional<Core::Json> customer = co_await picking;
    if (!customer || !flow.shown())
        co_return;
    auto setting = setCartCustomer(*customer);
    co_await setting;
}

QCoro::Task<> SaleScreen::charge()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    // A tap while the cart is charging, or with nothing in it, does nothing.
    if (busy() || !m_cart || m_cart->cartIsEmpty() || !m_services.checkout)
        co_return;
    // The function is copied into this coroutine because the screen, and m_services with it, can
    // be destroyed while the checkout is suspended; the checkout's captured state must live until
    // it ends.
    const auto checkout = m_services.checkout;
    auto host =
        std::make_shared<SaleCheckoutHost>(this, m_cart.data(), m_services.refreshPendingSales);
    try {
        auto charging = checkout(host);
        co_await charging;
    } catch (const std::exception &failure) {
        flow.fail(failure);
    }
}

} // namespace Sale
