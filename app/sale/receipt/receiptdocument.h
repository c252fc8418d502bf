#pragma once

#include "core/json/row.h"
#include "sale/receipt/receiptcontent.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

namespace Sale {

// One receipt: its rows, the roll it is laid out for, and the one-page PDF made from them
// (72 dpi, so one unit is one point; no page margins: the roll's margins are inside the page).
struct ReceiptDocument
{
    QList<ReceiptRow> rows;
    int rollWidth = 80;        // millimetres: 58 or 80
    bool largeLetters = false; // every font × 1.25
    QSizeF pageSize;           // points
    QByteArray pdf;
};

// Page width (points) and margin on all four sides (points) of a roll.
qreal receiptPageWidth(int rollWidth);
qreal receiptMargin(int rollWidth);
// The font of a row style: normal 8, strong 9 bold, title 11 bold; × 1.25 with large letters.
QFont receiptFont(ReceiptRow::Style style, bool largeLetters);

// Builds the receipt: lays the content out on the roll of the settings, measures its height, then
// paints it into a one-page PDF in memory. Nothing is written to disk or printed.
ReceiptDocument buildReceiptPdf(std::optional<QString> customerName, QDateTime printedAt,
                                QString saleId, std::optional<Core::Json> settings,
                                Core::Json lines, QString businessName, double change, double total,
                                Core::Json payments, bool offline = false, double saleDiscount = 0);
ReceiptDocument buildReceiptPdf(const ReceiptInput &input);

// The content height plus both margins of the receipt laid out on `device` (points at 72 dpi).
qreal measureReceipt(const ReceiptDocument &document, QPaintDevice *device);
// Paints the receipt on `painter`'s device (which must be `device`), the page's top-left at (0, 0).
void paintReceipt(const ReceiptDocument &document, QPainter &painter, QPaintDevice *device);

} // namespace Sale
