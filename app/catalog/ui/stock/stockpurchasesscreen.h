#pragma once

#include "catalog/ui/stock/stockmovementdialog.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/page/listscreen.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace Catalog::Ui {

class StockPurchaseListModel;

// "Compra de insumos": the business's latest stock purchases and, for managers, "Registrar compra"
// with its product picker. Keeps its list while the other catalog tabs are shown.
class StockPurchasesScreen final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    // The reads the screen makes (the backend's in the program).
    struct Reads
    {
        std::function<QCoro::Task<Core::Json>(QString tenantId)> purchases;
        std::function<QCoro::Task<Core::Json>(QString tenantId)> products;
    };
    StockPurchasesScreen(Reads reads, AdjustStock adjust, Core::SharedBusinessSession session,
                         QWidget *parent = nullptr);

    QCoro::Task<> loadStockPurchases();
    QCoro::Task<> registerStockPurchase();

    const Core::Json &purchases() const { return m_rows; }

signals:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    Core::SharedBusinessSession m_session;
    Reads m_reads;
    AdjustStock m_adjust;
    Core::Json m_rows = Core::Json::array();
    bool m_loadStarted = false;
    StockPurchaseListModel *m_model = nullptr;
    QPushButton *m_register = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_registering{this};
};

} // namespace Catalog::Ui
