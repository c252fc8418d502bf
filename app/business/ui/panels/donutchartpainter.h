#pragma once

#include <QColor>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

namespace Business::Ui {

// Paints a full pie of the shares above zero: from twelve o'clock, clockwise, each slice filled in
// its colour and outlined in white so that neighbours are parted by a thin line.
class DonutChartPainter
{
public:
    using Values = std::shared_ptr<const std::vector<double>>;
    using Colours = std::shared_ptr<const std::vector<QColor>>;

    DonutChartPainter(Values values, Colours colours)
        : m_values(std::move(values)), m_colours(std::move(colours))
    {
    }

    // Into the rectangle from (0, 0) to `size`.
    void paint(QPainter &painter, const QSizeF &size) const;
    // True unless both lists are the very ones `previous` paints.
    bool shouldRepaint(const DonutChartPainter &previous) const
    {
        return m_values != previous.m_values || m_colours != previous.m_colours;
    }

private:
    Values m_values;
    Colours m_colours;
};

} // namespace Business::Ui
