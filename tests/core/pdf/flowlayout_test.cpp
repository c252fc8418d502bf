// Measure then paint: heights that match the ink, wrapping in the filling cell only, and pages that
// never cut a row.
#include "core/pdf/flowlayout.h"

#include "support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Pdf::Cell;
using Core::Pdf::FlowLayout;
using Core::Pdf::PageSlice;
using Core::Pdf::Row;

namespace Core::Pdf {
// The test library finds this by argument-dependent lookup, so it has to sit in the namespace of
// PageSlice. A failed pagination then prints slices such as {2,2}, first row and row count.
inline void PrintTo(const PageSlice &s, std::ostream *os)
{
    *os << '{' << s.first << ',' << s.count << '}';
}
} // namespace Core::Pdf

namespace {

// A white canvas at 72 dpi, so one unit is one point as on the PDF writer.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded to 2835. Both axes
    // need it, or text would be measured and painted at different scales.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    return image;
}

// Scans upwards and returns the first line with a pixel that is not pure white, so the grey edge
// of a smoothed glyph counts as ink too. A blank image gives -1.
int lowestInk(const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    return -1;
}

QFont font8()
{
    QFont font;
    font.setPointSizeF(8);
    return font;
}

TEST(FlowLayout, LongLeftTextWrapsWhileTheAmountKeepsItsWidth)
{
    QImage image = canvas(150, 400);
    const Row shortRow = Row::cells2(Cell{u"2 Pan"_s, font8()}, Cell{u"$10.00"_s, font8()});
    const Row longRow = Row::cells2(
        Cell{u"1 Refresco de cola sabor original en botella retornable de 600 ml"_s, font8()},
        Cell{u"$1,234.50"_s, font8()});
    // The image given here for measuring is also the one painted on below, so heights and ink
    // share one resolution.
    const FlowLayout layout({shortRow, longRow}, 150, &image);
    // A description of two lines would be about twice the short row, so the factor 2.5 asks for at
    // least three lines.
    EXPECT_GT(layout.rowHeight(1), 2.5 * layout.rowHeight(0))
        << "the long description did not wrap";

    QPainter painter(&image);
    painter.setPen(Qt::black);
    const qreal painted = layout.paint(painter, QPointF(0, 0));
    painter.end();
    EXPECT_DOUBLE_EQ(painted, layout.height());
    const int ink = lowestInk(image);
    EXPECT_GT(ink, int(layout.rowHeight(0)) +
                       int(layout.rowHeight(1) / 2)); // the last wrapped line is painted
    // Ink is found on whole pixel lines while the measured height can be fractional, hence the
    // rounding up.
    EXPECT_LE(ink, int(std::ceil(layout.height())));  // and nothing below the measure
}

TEST(FlowLayout, CentredTextSitsInTheMiddle)
{
    QImage image = canvas(200, 40);
    const FlowLayout layout({Row::text(u"Folio"_s, font8(), Qt::AlignHCenter)}, 200, &image);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.paint(painter, QPointF(0, 0));
    painter.end();
    // Both bounds start outside the image on the wrong side, so the first ink pixel sets them
    // both. If nothing is painted, right stays -1 and the assertion after the loop stops the test.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0);
    // Half of the 200 units, with 3 units of play because the ink of a word need not fill its
    // measured width evenly.
    EXPECT_NEAR((left + right) / 2.0, 100, 3);
}

TEST(FlowLayout, PagesNeverCutARowAndLeaveRoomForTheRepeatedHeader)
{
    QImage image = canvas(10, 10);
    struct Case
    {
        const char *name;
        QList<qreal> heights;
        qreal page;
        qreal header;
        QList<PageSlice> expected;
    };
    // In header_takes_room, 25 less a header of 10 leaves 15, which holds one row of 10. The first
    // page holds a single row too, so the header is taken off there as well. A row that fits
    // exactly stays on the page (10 + 10 = 20), a row of 50 on a page of 30 gets a page to itself,
    // and an empty body still gives one page with no rows.
    const Case cases[] = {
        {"all_on_one_page", {10, 10}, 100, 0, {{0, 2}}},
        {"exact_fit", {10, 10, 10, 10}, 20, 0, {{0, 2}, {2, 2}}},
        {"header_takes_room", {10, 10, 10, 10}, 25, 10, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"taller_row_alone", {10, 50, 10}, 30, 0, {{0, 1}, {1, 1}, {2, 1}}},
        {"empty_body_one_page", {}, 30, 5, {{0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Row> rows;
        // Gap rows have the exact height asked for, so the expected slices do not depend on any
        // font.
        for (qreal h : c.heights)
            rows.append(Row::gap(h));
        const FlowLayout body(rows, 10, &image);
        EXPECT_EQ(Core::Pdf::paginate(body, c.page, c.header), c.expected);
    }
    EXPECT_EQ(Core::Pdf::pageNumberText(2, 5), u"Página 2 de 5"_s);
}

} // namespace
