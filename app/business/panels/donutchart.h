#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Business::Panels {

// One slice of a pie: the share it draws and its angles in degrees, clockwise from twelve o'clock.
struct DonutSlice
{
    int share = 0;
    double startDegrees = 0;
    double sweepDegrees = 0;
};

// The figures of a card that shows how a total divides among a few named shares: its heading, the
// side of its chart and the gap beside it, each share's percentage and legend line, and the slices
// to paint. Only shares above zero get a slice (a refund has no place in a pie); the legend keeps
// every share's own figures.
class DonutChart
{
public:
    DonutChart(QStringList labels, std::vector<double> values, double width,
               std::optional<double> headline = std::nullopt, QString headlineWord = {});

    // The sum of the values.
    double total() const { return m_total; }
    // False when the total is 0: the chart then shows "Sin datos".
    bool hasData() const { return m_total != 0; }
    double chartSide() const;
    double gap() const;
    // "title · [word ]$amount": the headline amount, or the total when none was given.
    QString heading(const QString &title) const;
    int shareCount() const { return int(m_values.size()); }
    // The share's part of the total, rounded to a whole percent (0 while the total is 0).
    int percentage(int share) const;
    // "label [p%] $amount".
    QString legendLine(int share) const;
    std::vector<DonutSlice> slices() const;

    // The slices of `values` over the sum of the values above zero.
    static std::vector<DonutSlice> slicesOf(const std::vector<double> &values);

private:
    QStringList m_labels;
    std::vector<double> m_values;
    double m_width;
    std::optional<double> m_headline;
    QString m_headlineWord;
    double m_total = 0;
};

} // namespace Business::Panels
