#pragma once

#include "catalog/ui/stock/stockmovementdialog.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace Catalog::Ui {

// "Compra de insumos": the business's latest stock purchases and, for managers, "Registrar compra"
// with its product picker. Keeps its list while the other catalog tabs are shown.
class StockPurchasesScreen final : public QWidget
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
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_register = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_registering{this};
};

} // namespace Catalog::Ui
