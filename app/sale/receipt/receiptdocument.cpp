/*
 * Turns receipt content into a one-page PDF whose page is as tall as the content needs. The rows
 * are translated into layout rows with fonts, the layout is measured on the PDF writer itself, the
 * page size is set from that height, and only then is the layout painted. Measuring and painting
 * must use the same device and width, or the text would wrap differently and no longer fit the
 * page. The page width is corrected in the finished bytes at the end.
 */
#include "sale/receipt/receiptdocument.h"

#include "core/pdf/flowlayout.h"
#include "sale/receipt/documentfonts.h"
#include "sale/receipt/receiptsettings.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace Sale {

namespace {

constexpr qreal kGap = 8;

// Maps each content row to one layout row, in the same order. Only the three text kinds use the
// font; rules and gaps ignore it.
QList<Core::Pdf::Row> pageRows(const ReceiptDocument &document)
{
    using Core::Pdf::Cell;
    using Core::Pdf::Row;
    QList<Row> rows;
    rows.reserve(document.rows.size());
    for (const ReceiptRow &r : document.rows) {
        const QFont font = receiptFont(r.style, document.largeLetters);
        switch (r.kind) {
        case ReceiptRow::Kind::Centred:
            rows.append(Row::text(r.left, font, Qt::AlignHCenter));
            break;
        case ReceiptRow::Kind::Left:
            rows.append(Row::text(r.left, font));
            break;
        case ReceiptRow::Kind::Amount:
            rows.append(Row::cells2(Cell{r.left, font}, Cell{r.right, font}));
            break;
        case ReceiptRow::Kind::Rule:
            rows.append(Row::rule());
            break;
        case ReceiptRow::Kind::Gap:
            rows.append(Row::gap(kGap));
            break;
        }
    }
    return rows;
}

// The PDF generator rounds the page box to whole points (162 for 161.5748). The roll's exact width
// is written over it in place; the text keeps its length, so the cross-reference offsets stay
// right.
void setExactPageWidth(QByteArray &pdf, qreal width)
{
    // For the narrow roll this looks for "162.000000" and writes "161.574800"; for the wide one
    // "227.000000" becomes "226.771700". Each pair has the same length.
    const QByteArray rounded = "/MediaBox [0 0 " + QByteArray::number(qRound(width)) + ".000000 ";
    const QByteArray exact = "/MediaBox [0 0 " + QByteArray::number(width, 'f', 6) + ' ';
    const qsizetype at = pdf.indexOf(rounded);
    // If the text is not found or the lengths differ, the PDF stays as it is, with the rounded
    // width. Only the first match is replaced.
    if (at >= 0 && exact.size() == rounded.size())
        pdf.replace(at, rounded.size(), exact);
}

// The text width is the page less both side margins: 161.5748 - 8 = 153.5748 points on the 58 mm
// roll, 226.7717 - 16 = 210.7717 on the other. Font metrics come from `device`.
Core::Pdf::FlowLayout layoutOn(const ReceiptDocument &document, QPaintDevice *device)
{
    const qreal width =
        receiptPageWidth(document.rollWidth) - 2 * receiptMargin(document.rollWidth);
    return Core::Pdf::FlowLayout(pageRows(document), width, device);
}

} // namespace

// Millimetres become points by × 72 / 25.4, so 57 mm gives 161.5748 and 80 mm gives 226.7717. Any
// width other than 58 counts as the wide roll.
qreal receiptPageWidth(int rollWidth)
{
    // 57 mm of printable paper on a 58 mm roll; the full 80 mm on the wide one.
    return rollWidth == 58 ? 161.5748 : 226.7717;
}

qreal receiptMargin(int rollWidth)
{
    return rollWidth == 58 ? 4 : 8;
}

// With large letters the sizes become 10, 11.25 and 13.75 points, which can wrap more lines and so
// lengthen the page.
QFont receiptFont(ReceiptRow::Style style, bool largeLetters)
{
    const qreal m = largeLetters ? 1.25 : 1.0;
    switch (style) {
    case ReceiptRow::Style::Title:
        return documentFont(11 * m, true);
    case ReceiptRow::Style::Strong:
        return documentFont(9 * m, true);
    case ReceiptRow::Style::Normal:
        break;
    }
    return documentFont(8 * m, false);
}

qreal measureReceipt(const ReceiptDocument &document, QPaintDevice *device)
{
    return layoutOn(document, device).height() + 2 * receiptMargin(document.rollWidth);
}

// Lays the rows out again from the document, so it needs no earlier call to measureReceipt. It
// sets the painter's pen to black and leaves it so.
void paintReceipt(const ReceiptDocument &document, QPainter &painter, QPaintDevice *device)
{
    const qreal margin = receiptMargin(document.rollWidth);
    painter.setPen(Qt::black);
    layoutOn(document, device).paint(painter, QPointF(margin, margin));
}

ReceiptDocument buildReceiptPdf(const ReceiptInput &input)
{
    const ReceiptSettings settings(input.settings.value_or(Core::Json::object()));
    ReceiptDocument document;
    document.rows = receiptContent(input);
    document.rollWidth = settings.receiptRollWidth();
    document.largeLetters = settings.receiptLargeLetters();

    // The writer fills `document.pdf` through this buffer, so the bytes are complete only after
    // the painter has ended.
    QBuffer buffer(&document.pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Must come before the layout: point sizes are converted at the device's resolution, and 72
    // makes one unit one point.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Ticket ") + input.saleId.left(8).toUpper());
    writer.setCreator(QStringLiteral("Vendalia POS"));
    // Measured on the writer itself, so the page gets exactly the height the painting takes.
    const Core::Pdf::FlowLayout layout = layoutOn(document, &writer);
    // A layout 300.2 points high on the narrow roll needs 308.2 with both margins, so the page
    // becomes 309 high and the last row is not cut.
    const qreal margin = receiptMargin(document.rollWidth);
    // The generator writes whole points only: the height is rounded up here, the width is set
    // exactly below.
    document.pageSize =
        QSizeF(receiptPageWidth(document.rollWidth), std::ceil(layout.height() + 2 * margin));
    // Set before the painter begins, so that it applies to the first page.
    writer.setPageLayout(QPageLayout(
        QPageSize(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    painter.setPen(Qt::black);
    layout.paint(painter, QPointF(margin, margin));
    painter.end();
    buffer.close();
    // Has to follow the end of painting, which is when the writer finishes the file.
    setExactPageWidth(document.pdf, receiptPageWidth(document.rollWidth));
    return document;
}

// Gathers the separate values into a ReceiptInput and hands it to the other overload, which does
// all the work.
ReceiptDocument buildReceiptPdf(std::optional<QString> customerName, QDateTime printedAt,
                                QString saleId, std::optional<Core::Json> settings,
                                Core::Json lines, QString businessName, double change, double total,
                                Core::Json payments, bool offline, double saleDiscount)
{
    ReceiptInput input;
    input.customerName = std::move(customerName);
    input.printedAt = std::move(printedAt);
    input.saleId = std::move(saleId);
    input.settings = std::move(settings);
    input.lines = std::move(lines);
    input.businessName = std::move(businessName);
    input.change = change;
    input.total = total;
    input.payments = std::move(payments);
    input.offline = offline;
    input.saleDiscount = saleDiscount;
    return buildReceiptPdf(input);
}

} // namespace Sale
