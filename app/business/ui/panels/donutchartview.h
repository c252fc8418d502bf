#pragma once

#include "business/ui/panels/donutchartpainter.h"

#include <QWidget>

#include <optional>

namespace Business::Ui {

// The square of a donut card: the pie, or "Sin datos" centred when there is nothing to divide.
class DonutChartView final : public QWidget
{
    Q_OBJECT
public:
    DonutChartView(std::optional<DonutChartPainter> painter, int side, QWidget *parent = nullptr);

    bool showsNoData() const { return !m_painter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<DonutChartPainter> m_painter;
};

} // namespace Business::Ui
