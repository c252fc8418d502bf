#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace Core::Pdf {

// The document-layout helper shared by the printed documents (receipt, quotation, report): a column
// of rows is measured first for one width on the device it will be painted on, then painted, so a
// page can be given the measured height (a receipt roll) or rows can be split over pages of a fixed
// height (a report), with its header rows repeated on every page. Units are the device's (a
// QPdfWriter at 72 dpi: points). QtGui only.

// One text of a row.
struct Cell
{
    enum class Width {
        Fill,    // takes what the other cells leave of the row and wraps inside it
        Natural, // its text's own width on one line, never wrapped
        Fixed,   // exactly `fixedWidth`, wrapping inside it
    };

    QString text;
    QFont font;
    Width width = Width::Fill;
    qreal fixedWidth = 0;
    Qt::Alignment alignment = Qt::AlignLeft; // inside the cell: left, right or centred
};

// A row of the column: cells side by side, top-aligned; or a thin horizontal rule; or empty space.
struct Row
{
    enum class Kind { Cells, Rule, Gap };

    Kind kind = Kind::Cells;
    QList<Cell> cells;
    qreal height = 0;      // a gap's height
    qreal cellSpacing = 4; // between the cells of the row

    static Row text(QString text, QFont font, Qt::Alignment alignment = Qt::AlignLeft);
    static Row cells2(Cell left, Cell right); // `left` fills, `right` at its natural width
    static Row rule();
    static Row gap(qreal height);
};

// Rows measured for one width. Painting uses the measurement (no second layout pass).
class FlowLayout
{
public:
    FlowLayout(const QList<Row> &rows, qreal width, QPaintDevice *device);
    ~FlowLayout();
    FlowLayout(FlowLayout &&) noexcept;
    FlowLayout &operator=(FlowLayout &&) noexcept;

    qreal width() const { return m_width; }
    int rowCount() const;
    qreal rowHeight(int row) const;
    // All rows one under another.
    qreal height() const;
    // Rows [first, first + count) painted from `topLeft` down; yields the height they took.
    qreal paintRows(QPainter &painter, QPointF topLeft, int first, int count) const;
    qreal paint(QPainter &painter, QPointF topLeft) const
    {
        return paintRows(painter, topLeft, 0, rowCount());
    }

private:
    struct Measured;
    std::vector<std::unique_ptr<Measured>> m_rows;
    qreal m_width = 0;
};

// Rows of one page of a paged document.
struct PageSlice
{
    int first = 0;
    int count = 0;
    bool operator==(const PageSlice &) const = default;
};

// Splits `body` over pages whose room for body rows is `pageHeight` less `repeatedHeight` (the
// header rows painted on every page). Rows keep their order and are never cut; a row taller than
// the room gets a page of its own. An empty body still gives one (empty) page.
QList<PageSlice> paginate(const FlowLayout &body, qreal pageHeight, qreal repeatedHeight = 0);

// "Página 2 de 5".
QString pageNumberText(int page, int pageCount);

} // namespace Core::Pdf
