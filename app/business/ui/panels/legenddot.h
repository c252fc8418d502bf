#pragma once

#include <QColor>
#include <QWidget>

namespace Business::Ui {

// The filled circle before a legend line, in its slice's colour.
class LegendDot final : public QWidget
{
public:
    LegendDot(QColor colour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

} // namespace Business::Ui
