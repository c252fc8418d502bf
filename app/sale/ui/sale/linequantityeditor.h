#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Sale {

struct CartLine;

// The stepper under the selected line: a weight field for weighed items, minus, the quantity and
// plus. It reports the quantity asked for, rounded to three decimals.
class LineQuantityEditor final : public QWidget
{
    Q_OBJECT

public:
    LineQuantityEditor(const CartLine &line, QWidget *parent = nullptr);

    // Shows another state of a line of the same form (weighed or by the piece); false, changing
    // nothing, when the form differs.
    bool setLine(const CartLine &line);

signals:
    void quantityChosen(double quantity);

private:
    QLineEdit *m_weight = nullptr;
    QLabel *m_unit = nullptr;
    QLabel *m_text;
    QToolButton *m_minus;
    QToolButton *m_plus;
    double m_quantity = 0;
    double m_step = 1;
    QString m_shownWeight; // what the weight field was last set to
};

} // namespace Sale
