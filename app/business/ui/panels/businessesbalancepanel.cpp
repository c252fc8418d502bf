#include "business/ui/panels/businessesbalancepanel.h"

#include "business/panels/balancecards.h"
#include "business/panels/panelgrid.h"
#include "business/ui/panels/columngridlayout.h"
#include "business/ui/panels/donutchartcard.h"
#include "business/wire.h"
#include "core/ui/kit/frame/notices.h"

#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace Business::Ui {

BusinessesBalancePanel::BusinessesBalancePanel(Panels::MoneyPanelsBackend backend,
                                               const Core::Clock &clock, QWidget *parent)
    : QWidget(parent), m_backend(std::move(backend))
{
    setObjectName(u"balancePanel"_s);
    m_grid = new ColumnGridLayout(&Panels::PanelGrid::balanceColumns, this);
    m_grid->setContentsMargins(12, 12, 12, 12);
    setVisible(false); // no room until the first answer with rows
    loadBalance();
    m_feed = std::make_unique<Panels::MoneyPanelFeed>(m_backend.client(), clock,
                                                      QString::fromLatin1(Wire::balanceChannel),
                                                      [this] { loadBalance(); });
}

BusinessesBalancePanel::~BusinessesBalancePanel() = default;

QCoro::Task<> BusinessesBalancePanel::loadBalance()
{
    const Core::Ui::FlowRun flow = m_loads.start();
    std::optional<Core::Json> rows;
    try {
        auto loading = m_backend.loadBalance();
        rows = co_await loading;
    } catch (const std::exception &) {
        // The panel only shows what it gets: a failed read leaves the figures as they were.
    }
    if (!flow.alive())
        co_return;
    ++m_completedLoads;
    // Empty, the panel hides itself; its place is still on screen when its parent is.
    const bool onScreen = Core::Ui::isStillShown(isHidden() ? parentWidget() : this);
    if (!rows || !onScreen)
        co_return;
    m_rows = std::move(*rows);
    rebuildCards();
}

void BusinessesBalancePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (int(m_grid->itemWidth(width())) != m_builtWidth)
        rebuildCards();
}

void BusinessesBalancePanel::rebuildCards()
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *card = item->widget())
            card->deleteLater();
        delete item;
    }
    const Panels::BalanceCards figures(m_rows);
    setVisible(!figures.isEmpty());
    m_builtWidth = int(m_grid->itemWidth(width()));
    if (figures.isEmpty())
        return;
    for (const Panels::DonutCardFigures &figure : figures.cards()) {
        auto colours = std::make_shared<std::vector<QColor>>();
        for (unsigned rgb : figure.colours)
            colours->push_back(QColor::fromRgb(QRgb(rgb)));
        auto *card = new DonutChartCard(
            figure.title, figure.labels, std::make_shared<const std::vector<double>>(figure.values),
            std::move(colours), m_builtWidth, figure.headline, figure.headlineWord, this);
        m_grid->addWidget(card);
    }
}

} // namespace Business::Ui
