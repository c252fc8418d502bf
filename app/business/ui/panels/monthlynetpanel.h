#pragma once

#include "business/panels/moneypanelfeed.h"
#include "business/panels/moneypanelsbackend.h"
#include "business/panels/monthlynetstate.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QFrame>
#include <QList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace Core {
class Clock;
}

namespace Business::Ui {

class ColumnGridLayout;
class MonthNetTile;

// "Dinero neto por mes": the net of each month of one year (income less expenses) of the
// businesses the user manages, all of them or one, with a year stepper. It reads its own figures,
// again after every choice and three seconds after the money tables have gone quiet.
class MonthlyNetPanel final : public QFrame
{
    Q_OBJECT
public:
    // `managed`: the rows (tenant_id, nombre) of the businesses the user manages, in list order.
    MonthlyNetPanel(Panels::MoneyPanelsBackend backend, const Core::Clock &clock,
                    Core::Json managed, QWidget *parent = nullptr);
    ~MonthlyNetPanel() override;

    const Panels::MonthlyNetState &state() const { return m_state; }
    QList<MonthNetTile *> tiles() const;
    Panels::MoneyPanelFeed &feed() { return *m_feed; }

    // One change of choice for every control: a year, a business, or all of them (reloads).
    void changeChoice(std::optional<int> year, std::optional<QString> business, bool all = false);
    QCoro::Task<> loadMonthlyNet();

private:
    void redraw();
    void updateTotal();
    QDate today() const;

    Panels::MoneyPanelsBackend m_backend;
    const Core::Clock &m_clock;
    Core::Json m_managed;
    Panels::MonthlyNetState m_state;
    std::unique_ptr<Panels::MoneyPanelFeed> m_feed;
    QLabel *m_year = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_total = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_error = nullptr;
    QWidget *m_months = nullptr;
    ColumnGridLayout *m_grid = nullptr;
    Core::Ui::ScreenFlow m_loads{this};
};

} // namespace Business::Ui
