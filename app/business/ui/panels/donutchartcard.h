#pragma once

#include "business/panels/donutchart.h"
#include "business/ui/panels/donutchartpainter.h"

#include <QFrame>

#include <optional>

class QLabel;

namespace Business::Ui {

class DonutChartView;

// A card of a fixed width that shows how a total divides among a few named shares: a heading with
// the total (or a headline amount), the pie, and a legend line per share with its percentage and
// amount. Its lists are given once; a new figure is a new card.
class DonutChartCard final : public QFrame
{
    Q_OBJECT
public:
    // `labels` and `colours` have at least as many entries as `values`.
    DonutChartCard(const QString &title, QStringList labels, DonutChartPainter::Values values,
                   DonutChartPainter::Colours colours, double width,
                   std::optional<double> headline = std::nullopt, QString headlineWord = {},
                   QWidget *parent = nullptr);

    const Panels::DonutChart &chart() const { return m_chart; }
    QString heading() const;
    QStringList legendLines() const;
    // The square the pie is painted in.
    QWidget *chartView() const;

private:
    Panels::DonutChart m_chart;
    QLabel *m_heading = nullptr;
    DonutChartView *m_view = nullptr;
    QList<QLabel *> m_legend;
};

} // namespace Business::Ui
