/*
 * Turns rows of text, rules and gaps into measured boxes and paints them one under another. The
 * FlowLayout constructor does all the measuring, fixing each cell's width, line breaks and
 * position; the height queries, paintRows and paginate only read those results. A caller can
 * therefore learn the heights first, choose its page size or slices, and then pass each slice's
 * `first` and `count` to paintRows.
 */
#include "core/pdf/flowlayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Core::Pdf {

namespace {

// The rule's box and the stroke painted across its middle.
constexpr qreal kRuleHeight = 6;
constexpr qreal kRuleStroke = 0.5;

// QTextLayout does not break a line at '\n'; it needs the Unicode line separator.
QString layoutText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

} // namespace

// One row after measuring. A cell's `x` is relative to the row's left edge, and its lines are
// positioned from the cell's own top. Rules and gaps have a height but no cells.
struct FlowLayout::Measured
{
    struct Placed
    {
        std::unique_ptr<QTextLayout> layout;
        qreal x = 0;
    };
    Row::Kind kind = Row::Kind::Cells;
    qreal height = 0;
    std::vector<Placed> cells;
};

Row Row::text(QString text, QFont font, Qt::Alignment alignment)
{
    Row row;
    row.cells.append(Cell{std::move(text), std::move(font), Cell::Width::Fill, 0, alignment});
    return row;
}

// Overrides whatever widths the two cells came with.
Row Row::cells2(Cell left, Cell right)
{
    Row row;
    left.width = Cell::Width::Fill;
    right.width = Cell::Width::Natural;
    row.cells = {std::move(left), std::move(right)};
    return row;
}

Row Row::rule()
{
    Row row;
    row.kind = Kind::Rule;
    row.height = kRuleHeight;
    return row;
}

Row Row::gap(qreal height)
{
    Row row;
    row.kind = Kind::Gap;
    row.height = height;
    return row;
}

FlowLayout::FlowLayout(const QList<Row> &rows, qreal width, QPaintDevice *device) : m_width(width)
{
    m_rows.reserve(rows.size());
    for (const Row &row : rows) {
        auto measured = std::make_unique<Measured>();
        measured->kind = row.kind;
        if (row.kind != Row::Kind::Cells) {
            measured->height = row.height;
            m_rows.push_back(std::move(measured));
            continue;
        }
        // Widths: natural and fixed cells first, the fill cells share what is left.
        std::vector<qreal> widths(row.cells.size(), 0);
        // Three cells with a spacing of 4 take 8 before any text. The max keeps a row without
        // cells from counting a negative gap.
        qreal taken = row.cellSpacing * std::max<qsizetype>(0, row.cells.size() - 1);
        int fills = 0;
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            const Cell &cell = row.cells[i];
            if (cell.width == Cell::Width::Natural) {
                // Measured for the target device, since the same font can have other widths on
                // another device.
                const QFontMetricsF metrics(cell.font, device);
                widths[i] = std::ceil(metrics.horizontalAdvance(cell.text));
            } else if (cell.width == Cell::Width::Fixed) {
                widths[i] = cell.fixedWidth;
            } else {
                ++fills;
                continue;
            }
            taken += widths[i];
        }
        // In a width of 200, a natural cell of 50 and one gap of 4 leave 146 for a single fill
        // cell, or 71 each for two with the second gap. When the other cells already take more
        // than the width, fill cells get 0 instead of a negative width.
        const qreal fillWidth = fills > 0 ? std::max<qreal>(0, (width - taken) / fills) : 0;
        qreal x = 0;
        qreal height = 0;
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            const Cell &cell = row.cells[i];
            const qreal cellWidth = cell.width == Cell::Width::Fill ? fillWidth : widths[i];
            auto layout = std::make_unique<QTextLayout>(layoutText(cell.text), cell.font, device);
            QTextOption option(cell.alignment);
            // Fill and fixed cells may break inside a word, so a long word without spaces still
            // fits its cell.
            option.setWrapMode(cell.width == Cell::Width::Natural
                                   ? QTextOption::NoWrap
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            qreal y = 0;
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid();
                 line = layout->createLine()) {
                line.setLineWidth(cellWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            // An empty cell still counts as one line of its font, so a row with blank text does
            // not collapse.
            if (cell.text.isEmpty())
                y = QFontMetricsF(cell.font, device).height();
            height = std::max(height, y);
            measured->cells.push_back({std::move(layout), x});
            x += cellWidth + row.cellSpacing;
        }
        measured->height = height;
        m_rows.push_back(std::move(measured));
    }
}

// Defaulted here because unique_ptr needs the complete Measured to delete it, and the header only
// declares that type.
FlowLayout::~FlowLayout() = default;
FlowLayout::FlowLayout(FlowLayout &&) noexcept = default;
FlowLayout &FlowLayout::operator=(FlowLayout &&) noexcept = default;

int FlowLayout::rowCount() const
{
    return int(m_rows.size());
}

qreal FlowLayout::rowHeight(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)]->height : 0;
}

qreal FlowLayout::height() const
{
    qreal total = 0;
    for (const auto &row : m_rows)
        total += row->height;
    return total;
}

// A range reaching outside the rows is clipped: with 5 rows, first 3 and count 10 paints rows 3
// and 4. An empty range gives 0.
qreal FlowLayout::paintRows(QPainter &painter, QPointF topLeft, int first, int count) const
{
    qreal y = topLeft.y();
    const int end = std::min(rowCount(), first + count);
    for (int i = std::max(0, first); i < end; ++i) {
        const Measured &row = *m_rows[size_t(i)];
        if (row.kind == Row::Kind::Rule) {
            // Saved and restored so the thin pen does not carry over to what is painted next; the
            // rule keeps the painter's current colour.
            painter.save();
            QPen pen = painter.pen();
            pen.setWidthF(kRuleStroke);
            painter.setPen(pen);
            const qreal middle = y + row.height / 2;
            painter.drawLine(QPointF(topLeft.x(), middle), QPointF(topLeft.x() + m_width, middle));
            painter.restore();
        }
        for (const auto &cell : row.cells)
            cell.layout->draw(&painter, QPointF(topLeft.x() + cell.x, y));
        y += row.height;
    }
    return y - topLeft.y();
}

QList<PageSlice> paginate(const FlowLayout &body, qreal pageHeight, qreal repeatedHeight)
{
    const qreal room = pageHeight - repeatedHeight;
    QList<PageSlice> pages;
    PageSlice page;
    qreal used = 0;
    for (int i = 0; i < body.rowCount(); ++i) {
        const qreal h = body.rowHeight(i);
        // Testing the count first puts at least one row on each page, so a row taller than the
        // room cannot cause endless empty pages. With room for 100 and three rows of 40, the third
        // would reach 120, giving the slices {0, 2} and {2, 1}.
        if (page.count > 0 && used + h > room) {
            pages.append(page);
            page = PageSlice{i, 0};
            used = 0;
        }
        ++page.count;
        used += h;
    }
    // The page still being filled is added here, which also gives an empty body its one page.
    pages.append(page);
    return pages;
}

QString pageNumberText(int page, int pageCount)
{
    return QStringLiteral("Página %1 de %2").arg(page).arg(pageCount);
}

} // namespace Core::Pdf
