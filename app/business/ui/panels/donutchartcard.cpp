/*
 * Builds a complete donut card in its constructor: a heading above a row that holds the pie on the
 * left and the legend on the right. The chart model, initialised before the body runs, supplies
 * the texts and the measures, and the constructor turns them into widgets. The model works on its
 * own copy of the values, while the painter shares the caller's lists through their pointers.
 * Nothing is recomputed afterwards; the accessors read back what the labels show.
 */
#include "business/ui/panels/donutchartcard.h"

#include "business/ui/panels/donutchartview.h"
#include "business/ui/panels/legenddot.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

std::vector<double> copyOf(const DonutChartPainter::Values &values)
{
    // A null list counts as an empty one, so the chart model can be built without a check at the
    // call.
    return values ? *values : std::vector<double>();
}

} // namespace

DonutChartCard::DonutChartCard(const QString &title, QStringList labels,
                               DonutChartPainter::Values values, DonutChartPainter::Colours colours,
                               double width, std::optional<double> headline, QString headlineWord,
                               QWidget *parent)
    : QFrame(parent), m_chart(labels, copyOf(values), width, headline, std::move(headlineWord))
{
    setObjectName(u"donutChartCard"_s);
    setProperty("card", true);
    setFixedWidth(int(width));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(12);

    m_heading = new QLabel(m_chart.heading(title), this);
    m_heading->setObjectName(u"donutHeading"_s);
    m_heading->setWordWrap(true);
    Core::Ui::setTextRole(m_heading, Core::Ui::TextRole::TitleSmall);
    layout->addWidget(m_heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(int(m_chart.gap()));
    const int side = int(m_chart.chartSide());
    std::optional<DonutChartPainter> painter;
    // Without data the painter stays empty, and that is how the view knows to show its text in
    // place of a pie.
    if (m_chart.hasData())
        painter.emplace(values, colours);
    m_view = new DonutChartView(std::move(painter), side, this);
    row->addWidget(m_view, 0, Qt::AlignTop);

    auto *legend = new QVBoxLayout;
    legend->setSpacing(8);
    // One line per share of the model, in index order, so legend line i and colour i describe the
    // same share.
    for (int i = 0; i < m_chart.shareCount(); ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        // Grey stands in when the colour list is null or too short, the same fallback the pie
        // uses, so dot and slice still match.
        const QColor colour =
            colours && size_t(i) < colours->size() ? (*colours)[size_t(i)] : QColor(Qt::gray);
        line->addWidget(new LegendDot(colour, this), 0, Qt::AlignTop);
        auto *text = new QLabel(m_chart.legendLine(i), this);
        text->setObjectName(u"donutLegend%1"_s.arg(i));
        text->setWordWrap(true);
        Core::Ui::setTextRole(text, Core::Ui::TextRole::Body);
        // The stretch gives the text the rest of the line, which is the width it wraps in.
        line->addWidget(text, 1);
        legend->addLayout(line);
        m_legend.append(text);
    }
    // Takes up the spare height, keeping the legend lines together at the top beside a taller pie.
    legend->addStretch(1);
    row->addLayout(legend, 1);
    layout->addLayout(row);
}

QString DonutChartCard::heading() const
{
    return m_heading->text();
}

QStringList DonutChartCard::legendLines() const
{
    QStringList lines;
    for (const QLabel *line : m_legend)
        lines.append(line->text());
    return lines;
}

QWidget *DonutChartCard::chartView() const
{
    return m_view;
}

} // namespace Business::Ui
