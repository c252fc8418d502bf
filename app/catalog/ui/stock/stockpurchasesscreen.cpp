#include "catalog/ui/stock/stockpurchasesscreen.h"

#include "catalog/stock/stockmovement.h"
#include "catalog/ui/stock/stockpurchaseproductpicker.h"
#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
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

StockPurchasesScreen::StockPurchasesScreen(Core::SharedBusinessSession session, Reads reads,
                                           AdjustStock adjust, QWidget *parent)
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
        m_register = new QPushButton(u"Registrar compra"_s, this);
        m_register->setIcon(
            Core::Ui::icon(Core::Ui::Icon::ShoppingCart, &Core::Ui::ColorScheme::onPrimary, 20));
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
        auto *item = new QListWidgetItem(
            Core::Ui::icon(Core::Ui::Icon::Box, &Core::Ui::ColorScheme::onSurfaceVariant), text,
            m_list);
        item->setFlags(Qt::ItemIsEnabled);
    }
    const bool empty = m_rows.empty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

QCoro::Task<> StockPurchasesScreen::loadStockPurchases()
{
    QPointer<StockPurchasesScreen> self(this);
    std::optional<QString> failure;
    Core::Json rows;
    try {
        rows = co_await m_reads.purchases(Core::tenantId(*m_session));
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!self || !Core::Ui::isStillShown(this))
        co_return;
    if (failure) {
        Core::Ui::showNotice(this, *failure);
    } else if (rows.is_array()) {
        m_rows = std::move(rows);
        redraw();
    }
    emit loaded();
}

QCoro::Task<> StockPurchasesScreen::registerStockPurchase()
{
    QPointer<StockPurchasesScreen> self(this);
    if (m_register)
        m_register->setEnabled(false);
    std::optional<QString> failure;
    Core::Json products;
    try {
        products = co_await m_reads.products(Core::tenantId(*m_session));
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!self)
        co_return;
    if (m_register)
        m_register->setEnabled(true);
    if (!Core::Ui::isStillShown(this))
        co_return;
    if (failure) {
        Core::Ui::showNotice(this, *failure);
        co_return;
    }
    const std::optional<Core::Json> chosen =
        co_await StockPurchaseProductPicker::pick(this, products);
    if (!self || !chosen || !Core::Ui::isStillShown(this))
        co_return;
    std::function<void()> reload = [self] {
        if (self)
            self->loadStockPurchases();
    };
    auto recording = openStockMovementDialog(this, m_session, *chosen, StockMovementKind::Purchase,
                                             m_adjust, std::move(reload));
    co_await recording;
}

} // namespace Catalog::Ui
