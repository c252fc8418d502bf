#pragma once

#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/screenflow.h"
#include "sale/selling/salereads.h"
#include "sale/selling/sellablecatalog.h"
#include "sale/ui/sale/salescreenservices.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Sale {

class Cart;
class SaleCatalogPane;
class TicketPanel;
class TicketSheet;

// The register ("Vender"): the catalog with its scan field on one side and the ticket of the
// shell's cart beside it or, on narrow screens, in a sheet over it. The cart belongs to the shell;
// the screen holds its own state only (loaded rows, photos, selection, sheet height).
class SaleScreen final : public QWidget
{
    Q_OBJECT

public:
    // The cart is the shell's; its clock times the promotions. The reads are shared with the loads
    // still running when the screen closes.
    SaleScreen(Cart &cart, std::shared_ptr<SaleReads> reads, Core::SharedBusinessSession session,
               SaleScreenServices services, QWidget *parent = nullptr);
    ~SaleScreen() override;

    // Loads what the register sells; the newest load that ends wins. Never fails outward.
    QCoro::Task<> loadSaleCatalog();
    void reloadCatalog();
    // Enter in the scan field.
    QCoro::Task<> submitScannedCode(QString code);
    // Adds one sellable row; `quantity` only from a weighted label.
    QCoro::Task<> addCatalogItemToCart(int catalogRow,
                                       std::optional<double> quantity = std::nullopt);
    QCoro::Task<> setCartCustomer(Core::Json customer);
    QCoro::Task<> chooseCartCustomer();
    QCoro::Task<> editCartLine(qsizetype line, QString action);
    QCoro::Task<> addReplacementLine();
    QCoro::Task<> chargeQuotation();
    QCoro::Task<> applyPromotionFromList();
    QCoro::Task<> setSaleDiscount();
    QCoro::Task<> charge();

    // The shell's cart this screen sells from (nothing once the shell dropped it).
    Cart *cart() const;
    // The shell's cart is being charged (by this screen or one shown before it).
    bool busy() const;
    void focusSearchField();
    const SharedSellableCatalog &catalog() const;
    std::optional<qsizetype> selectedLine() const;
    SaleCatalogPane *catalogPane() const { return m_pane; }
    TicketSheet *ticketSheet() const { return m_sheet; }
    bool isWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct LineKey
    {
        QString itemId;
        std::optional<QString> note;
    };

    void relayout();
    void scanWaitingCodes();
    void redrawTicket();
    void selectProductLine(const QString &itemId, const std::optional<QString> &note);
    void setQuantity(qsizetype line, double quantity);
    QCoro::Task<std::optional<double>> askQuantityOrAmount(SellableRow row);
    QCoro::Task<> showKeptCatalog();

    Core::SharedBusinessSession m_session;
    QPointer<Cart> m_cart;
    std::shared_ptr<SaleReads> m_reads;
    SaleScreenServices m_services;
    const Core::Clock &m_clock;
    const Core::LocalStore *m_store;
    SaleCatalogPane *m_pane;
    TicketPanel *m_ticket;
    TicketSheet *m_sheet;
    bool m_wide = true;
    bool m_firstShow = true;
    std::optional<LineKey> m_selected;
    Core::Ui::ScreenFlow m_catalogLoads{this};
    Core::Ui::ScreenFlow m_flows{this};
    Core::Ui::ScreenFlow m_quotationLoad{this};
    bool m_freshCatalogShown = false; // a read from the backend is on screen
    QStringList m_waitingScans;       // scanned before the first catalog was on screen
};

} // namespace Sale
