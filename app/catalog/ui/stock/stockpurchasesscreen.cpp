/*
 * Lists stock purchases and lets managers record a new one. Two coroutines do the work: one reads
 * the purchases into m_rows and hands them to the list model, the other goes from reading the
 * products through the picker to the movement dialog. The first show starts the load, and the
 * refresh button and the dialog's reload callback start it again. Each coroutine has its own
 * ScreenFlow, so a load and a registration can run side by side, and each asks its flow whether
 * the screen is still shown before using a result.
 */
#include "catalog/ui/stock/stockpurchasesscreen.h"

#include "catalog/stock/stockmovement.h"
#include "catalog/ui/stock/stockpurchaselistmodel.h"
#include "catalog/ui/stock/stockpurchaseproductpicker.h"
#include "core/errors/translate.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

StockPurchasesScreen::StockPurchasesScreen(Reads reads, AdjustStock adjust,
                                           Core::SharedBusinessSession session, QWidget *parent)
    : Core::Ui::ListScreen(new StockPurchaseListModel, new Core::Ui::ListRowDelegate, parent),
      m_session(std::move(session)), m_reads(std::move(reads)), m_adjust(std::move(adjust))
{
    setObjectName(u"stockPurchasesScreen"_s);
    // The cast holds because the base class was given a StockPurchaseListModel in the initialiser
    // list; another model there must change this line too.
    m_model = static_cast<StockPurchaseListModel *>(view()->model());
    setListMargins(QMargins(12, 12, 12, 0));
    view()->setObjectName(u"purchaseList"_s);
    view()->setSelectionMode(QAbstractItemView::NoSelection);
    view()->setFocusPolicy(Qt::NoFocus);
    view()->setCursor(Qt::ArrowCursor); // the lines open nothing
    addRefresh(u"refreshButton"_s);
    connect(this, &ListScreen::refreshRequested, this, [this] { loadStockPurchases(); });
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &ListScreen::setReading);
    setEmptyText(u"Sin compras registradas."_s);
    emptyLabel()->setObjectName(u"purchasesEmpty"_s);

    // The role is read once, here. For other users the button is never made and m_register stays
    // null.
    if (Core::isManagerOrAdmin(*m_session)) {
        m_register = new QPushButton(u"Registrar compra"_s);
        m_register->setIcon(
            Core::Ui::icon(Core::Ui::Icon::ShoppingCart, &Core::Ui::ColorScheme::onPrimary, 20));
        m_register->setObjectName(u"registerPurchaseButton"_s);
        Core::Ui::setButtonKind(m_register, Core::Ui::ButtonKind::Filled);
        connect(m_register, &QPushButton::clicked, this, [this] { registerStockPurchase(); });
        addBottomWidget(new QWidget, 1);
        addBottomWidget(m_register);
    }
}

void StockPurchasesScreen::showEvent(QShowEvent *event)
{
    ListScreen::showEvent(event);
    // Show events come again on each return to the tab. The flag limits the automatic load to the
    // first one, and it is set even if that load then fails.
    if (!m_loadStarted) {
        m_loadStarted = true;
        loadStockPurchases();
    }
}

void StockPurchasesScreen::redraw()
{
    m_model->setRows(m_rows);
}

QCoro::Task<> StockPurchasesScreen::loadStockPurchases()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<QString> failure;
    Core::Json rows;
    try {
        rows = co_await m_reads.purchases(Core::tenantId(*m_session));
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // Checked before any member is touched after the wait. A run that was overtaken or whose
    // screen is no longer shown leaves the rows alone and emits no loaded().
    if (!flow.current() || !flow.shown())
        co_return;
    // After a failure, or an answer that is not an array, the earlier rows stay in the list;
    // loaded() is emitted in these cases as well.
    if (failure) {
        flow.notice(*failure);
    } else if (rows.is_array()) {
        m_rows = std::move(rows);
        redraw();
    }
    emit loaded();
}

QCoro::Task<> StockPurchasesScreen::registerStockPurchase()
{
    // A second call while a registration is under way ends here, so two pickers are never open for
    // one screen.
    if (m_registering.running())
        co_return;
    // The button is busy from the press until the purchase dialog has closed.
    const Core::Ui::FlowRun flow = m_registering.start(m_register);
    std::optional<QString> failure;
    Core::Json products;
    try {
        products = co_await m_reads.products(Core::tenantId(*m_session));
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure);
        co_return;
    }
    const std::optional<Core::Json> chosen =
        co_await StockPurchaseProductPicker::pick(this, products);
    // No value means the picker closed without a choice. The flow is asked again because the
    // screen may have gone away while the picker was open.
    if (!chosen || !flow.shown())
        co_return;
    // The callback may run when the screen no longer exists; the QPointer is null by then and the
    // reload is skipped.
    QPointer<StockPurchasesScreen> self(this); // for the reload after the dialog, no coroutine
    std::function<void()> reload = [self] {
        if (self)
            self->loadStockPurchases();
    };
    // Waiting for the dialog keeps `flow` alive, and with it the busy state of the button.
    auto recording = openStockMovementDialog(this, m_session, *chosen, StockMovementKind::Purchase,
                                             m_adjust, std::move(reload));
    co_await recording;
}

} // namespace Catalog::Ui
