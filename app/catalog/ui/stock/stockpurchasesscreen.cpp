#include "catalog/ui/stock/stockpurchasesscreen.h"

#include "catalog/stock/stockmovement.h"
#include "catalog/ui/stock/stockpurchaseproductpicker.h"
#include "core/errors/translate.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

StockPurchasesScreen::StockPurchasesScreen(Reads reads, AdjustStock adjust,
                                           Core::SharedBusinessSession session, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_reads(std::move(reads)),
      m_adjust(std::move(adjust))
{
    setObjectName(u"stockPurchasesScreen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(u"refreshButton"_s);
    refresh->setText(u"Actualizar"_s);
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { loadStockPurchases(); });
    top->addWidget(refresh);
    layout->addLayout(top);

    m_empty = new QLabel(u"Sin compras registradas."_s, this);
    m_empty->setObjectName(u"purchasesEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"purchaseList"_s);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list, 1);

    if (Core::isManagerOrAdmin(*m_session)) {
        auto *bottom = new QHBoxLayout;
        bottom->addStretch(1);
        m_register = new QPushButton(u"🛒  Registrar compra"_s, this);
        m_register->setObjectName(u"registerPurchaseButton"_s);
        Core::Ui::setButtonKind(m_register, Core::Ui::ButtonKind::Filled);
        connect(m_register, &QPushButton::clicked, this, [this] { registerStockPurchase(); });
        bottom->addWidget(m_register);
        layout->addLayout(bottom);
    }
    redraw();
}

void StockPurchasesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        loadStockPurchases();
    }
}

void StockPurchasesScreen::redraw()
{
    m_list->clear();
    for (const auto &row : m_rows) {
        QString text = purchaseTitle(row) + u'\n' + purchaseSubtitle(row);
        if (const QString cost = purchaseCostText(row); !cost.isEmpty())
            text += u"   "_s + cost;
        auto *item = new QListWidgetItem(u"📦  "_s + text, m_list);
        item->setFlags(Qt::ItemIsEnabled);
    }
    const bool empty = m_rows.empty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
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
    if (!flow.current() || !flow.shown())
        co_return;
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
    if (!chosen || !flow.shown())
        co_return;
    QPointer<StockPurchasesScreen> self(this); // for the reload after the dialog, no coroutine
    std::function<void()> reload = [self] {
        if (self)
            self->loadStockPurchases();
    };
    auto recording = openStockMovementDialog(this, m_session, *chosen, StockMovementKind::Purchase,
                                             m_adjust, std::move(reload));
    co_await recording;
}

} // namespace Catalog::Ui
