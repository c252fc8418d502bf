#pragma once

#include <QWidget>

class QLineEdit;

namespace Sale {

struct CartLine;

// The stepper under the selected line: a weight field for weighed items, minus, the quantity and
// plus. It reports the quantity asked for, rounded to three decimals.
class LineQuantityEditor final : public QWidget
{
    Q_OBJECT

public:
    LineQuantityEditor(const CartLine &line, QWidget *parent = nullptr);

signals:
    void quantityChosen(double quantity);

private:
    QLineEdit *m_weight = nullptr;
};

} // namespace Sale
