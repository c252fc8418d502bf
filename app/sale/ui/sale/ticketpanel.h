#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace Sale {

class Cart;
class LineQuantityEditor;

// The ticket: customer, lines with the inline editor under the selected one, the cart actions, the
// total, "Vaciar" and "Cobrar". It draws the cart and the screen's state and reports what the
// cashier asked for; the sale screen decides what happens and redraws it on every cart change. A
// redraw keeps the widgets it already has and changes only the texts and lines that differ, so a
// scan repaints one new line rather than the whole ticket.
class TicketPanel final : public QWidget
{
    Q_OBJECT

public:
    // What the panel shows besides the cart.
    struct State
    {
        bool busy = false;             // the cart is being charged ("Cobrando…")
        bool quotationLoading = false; // "Cotización" is loading a quotation into the cart
        std::optional<qsizetype> selectedLine;
        bool compact = false;
        bool managerOrAdmin = false;
        bool membershipCover = false; // "Cubrir con membresía" can be offered
        bool replacement = false;     // "Reposición de inventario" is available
        bool quotation = false;       // "Cotización" is available
    };

    TicketPanel(Cart &cart, QWidget *parent = nullptr);

    void setState(const State &state);
    const State &state() const { return m_state; }
    void redraw();
    // Brings the inline editor into view; without one, jumps to the end and tries once more.
    void scrollToSelectedLine(bool retry = true);

signals:
    void customerTapped();
    void customerCleared();
    void lineTapped(qsizetype line);
    void lineActionChosen(qsizetype line, const QString &action);
    void quantityEdited(qsizetype line, double quantity);
    // "reposicion", "cotizacion", "promociones", "descuento_venta"
    void cartActionChosen(const QString &action);
    void clearRequested();
    void chargeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The widgets of the line at one position of the ticket; they stay with that position.
    struct LineTile
    {
        QPushButton *tile = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QLabel *total = nullptr;
        QToolButton *menu = nullptr;
        QStringList actions; // the line menu's entries, read when it opens
    };

    LineTile makeLineTile(qsizetype index);
    void updateLineTile(LineTile &tile, qsizetype index);
    void updateEditor();
    void placeLineWidgets();
    void fillActions();
    // The total beside the buttons when the row holds them all, else on a row of its own above.
    void placeFooter();
    void enableActions();

    QPointer<Cart> m_cart;
    State m_state;
    QPushButton *m_customer;
    QLabel *m_customerName;
    QLabel *m_customerPoints;
    QToolButton *m_clearCustomer;
    QScrollArea *m_scroll;
    QWidget *m_lines;
    QVBoxLayout *m_lineColumn;
    QLabel *m_empty;
    QSpacerItem *m_tail;
    std::vector<LineTile> m_tiles; // the first m_inUse show the cart's lines, the others wait
    qsizetype m_inUse = 0;
    QPointer<LineQuantityEditor> m_editor;
    qsizetype m_editorLine = -1;
    QWidget *m_actions;
    QGridLayout *m_actionGrid;
    std::vector<QToolButton *> m_actionButtons;
    // What the action buttons and the menu were last laid out for; nothing before the first time.
    std::optional<std::pair<bool, unsigned>> m_actionsShown;
    QLabel *m_total;
    std::optional<bool> m_totalCompact;
    QToolButton *m_more;
    QPushButton *m_clear;
    QPushButton *m_charge;
    QGridLayout *m_footer = nullptr;
    std::optional<bool> m_footerStacked;
};

} // namespace Sale
