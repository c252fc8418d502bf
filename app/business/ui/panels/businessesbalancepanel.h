#pragma once

#include "business/panels/moneypanelfeed.h"
#include "business/panels/moneypanelsbackend.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <memory>

namespace Core {
class Clock;
}

namespace Business::Ui {

class ColumnGridLayout;

// "Dinero en general" at the top of the businesses screen: the user's businesses compared by this
// month's income and expenses, and the overall net, in three donut cards. It reads its own figures
// and reads them again three seconds after the money tables have gone quiet; until an answer with
// rows arrives it shows nothing and takes no room.
class BusinessesBalancePanel final : public QWidget
{
    Q_OBJECT
public:
    BusinessesBalancePanel(Panels::MoneyPanelsBackend backend, const Core::Clock &clock,
                           QWidget *parent = nullptr);
    ~BusinessesBalancePanel() override;

    const Core::Json &rows() const { return m_rows; }
    // How many reads have finished, answered or not.
    int completedLoads() const { return m_completedLoads; }
    Panels::MoneyPanelFeed &feed() { return *m_feed; }

    QCoro::Task<> loadBalance();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildCards();

    Panels::MoneyPanelsBackend m_backend;
    std::unique_ptr<Panels::MoneyPanelFeed> m_feed;
    ColumnGridLayout *m_grid = nullptr;
    Core::Json m_rows = Core::Json::array();
    int m_builtWidth = -1;
    int m_completedLoads = 0;
    Core::Ui::ScreenFlow m_loads{this};
};

} // namespace Business::Ui
