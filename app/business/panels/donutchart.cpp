/*
 * Turns a list of signed amounts into the figures of a donut. The constructor sums every value
 * into m_total, on which the percentages and the default heading amount rest, while the slices
 * divide by the positive values alone. With 150 and -50 the percentages are 150 and -50, yet the
 * first share fills the whole circle.
 */
#include "business/panels/donutchart.h"

#include "core/format/money.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Business::Panels {

DonutChart::DonutChart(QStringList labels, std::vector<double> values, double width,
                       std::optional<double> headline, QString headlineWord)
    : m_labels(std::move(labels)), m_values(std::move(values)), m_width(width),
      m_headline(headline), m_headlineWord(std::move(headlineWord))
{
    for (double v : m_values)
        m_total += v;
}

double DonutChart::chartSide() const
{
    // Width 300 gives 0.4 * 260 = 104; the limits take over below 265 and above 440.
    return std::clamp(0.4 * (m_width - 40), 90.0, 160.0);
}

double DonutChart::gap() const
{
    const double room = m_width - 40;
    return std::isnan(room) || room >= 380 ? 20 : 12;
}

QString DonutChart::heading(const QString &title) const
{
    QString text = title + u" · "_s;
    if (!m_headlineWord.isEmpty())
        text += m_headlineWord + u' ';
    return text + Core::formatMoney(m_headline.value_or(m_total));
}

int DonutChart::percentage(int share) const
{
    if (!hasData() || share < 0 || share >= shareCount())
        return 0;
    const double part = std::round(m_values[size_t(share)] * 100 / m_total);
    // Converting NaN or infinity to int is undefined, so those become 0.
    return std::isfinite(part) ? int(part) : 0;
}

QString DonutChart::legendLine(int share) const
{
    const double value = share >= 0 && share < shareCount() ? m_values[size_t(share)] : 0;
    return m_labels.value(share) + u" ["_s + QString::number(percentage(share)) + u"%] "_s +
           Core::formatMoney(value);
}

std::vector<DonutSlice> DonutChart::slices() const
{
    return slicesOf(m_values);
}

std::vector<DonutSlice> DonutChart::slicesOf(const std::vector<double> &values)
{
    double positive = 0;
    for (double v : values)
        if (v > 0)
            positive += v;
    std::vector<DonutSlice> slices;
    if (!(positive > 0) || !std::isfinite(positive))
        return slices;
    double start = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Written as a negation so that NaN is skipped too.
        if (!(values[i] > 0))
            continue;
        const double sweep = values[i] / positive * 360;
        // Keeps the index in `values`, so shares still match their labels after a skipped one: 5,
        // 0, 15 gives share 0 at 0 degrees and share 2 at 90.
        slices.push_back({int(i), start, sweep});
        start += sweep;
    }
    return slices;
}

} // namespace Business::Panels
