#pragma once

#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "sale/shifts/shiftbook.h"
#include "sale/ui/shifts/shiftservices.h"

#include <QWidget>

#include <QCoroTask>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Sale::Ui {

class SystemReceiptPrinter;

// The register's cash shift: its card (open since, float, what was sold, open or cut), and its
// sales newest first with reprint, cancel and the transfer proof. Loads when first shown and again
// after each action and on a pull down at the top of the list.
class ShiftScreen final : public QWidget
{
    Q_OBJECT
public:
    ShiftScreen(ShiftBook book, Core::SharedBusinessSession session, ShiftServices services,
                QWidget *parent = nullptr);
    ~ShiftScreen() override;

    QCoro::Task<> loadOpenShift();
    QCoro::Task<> openShift();
    QCoro::Task<> closeShift();
    QCoro::Task<> cancelSale(Core::Json sale);
    QCoro::Task<> rebuildReceiptFromSale(Core::Json sale);

    const ShiftState &state() const { return m_state; }
    // Loads finished since the screen was built (each, failed or not).
    int loadsFinished() const { return m_loadsFinished; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    QWidget *makeCard(QWidget *parent);
    QWidget *makeSaleEntry(const Core::Json &sale, QWidget *parent);
    void setBusy(bool busy);
    const Core::Json *listedSale(const QString &saleId) const;
    Sale::ReceiptPrinter &printer();

    Core::SharedBusinessSession m_session;
    ShiftServices m_services;
    ShiftBook m_book; // each flow calls a copy: a call may go on after the screen closed
    ShiftState m_state;
    std::unique_ptr<SystemReceiptPrinter> m_systemPrinter;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    bool m_loadedOnce = false;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_acting{this};
    Core::Ui::ScreenFlow m_reprinting{this};
    int m_loadsFinished = 0;
};

} // namespace Sale::Ui
