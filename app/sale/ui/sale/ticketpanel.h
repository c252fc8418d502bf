#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Sale {

class Cart;
class LineQuantityEditor;

// The ticket: customer, lines with the inline editor under the selected one, the cart actions, the
// total, "Vaciar" and "Cobrar". It draws the cart and the screen's state and reports what the
// cashier asked for; the sale screen decides what happens and redraws it on every cart change.
class TicketPanel final : public QWidget
{
    Q_OBJECT

public:
    // What the panel shows besides the cart.
    struct State
    {
        bool busy = false;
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

private:
    QWidget *makeLineTile(qsizetype index);
    void fillActions();

    QPointer<Cart> m_cart;
    State m_state;
    QPushButton *m_customer;
    QLabel *m_customerName;
    QLabel *m_customerPoints;
    QToolButton *m_clearCustomer;
    QScrollArea *m_scroll;
    QWidget *m_lines = nullptr;
    QPointer<LineQuantityEditor> m_editor;
    QWidget *m_actions;
    QLabel *m_total;
    QToolButton *m_more;
    QPushButton *m_clear;
    QPushButton *m_charge;
};

} // namespace Sale
