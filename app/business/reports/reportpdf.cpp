/*
 * Turns a loaded report into PDF bytes in two steps. blocks() picks and words the content as plain
 * data, which can be compared without painting, and render() lays those blocks out on pages.
 * Inside render(), pieces() first measures every block against the writer, breaking a table into
 * its rows; the loop then stacks the pieces down the page and opens a new page when the next one
 * does not fit. Lengths are in points throughout, which depends on the writer's resolution of 72.
 */
#include "business/reports/reportpdf.h"

#include "business/reports/reporttexts.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/pdf/flowlayout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Business::Reports {

namespace {

constexpr qreal kMargin = 72 * 2 / 2.54; // 2 cm in points
constexpr qreal kMillimetre = 72 / 25.4;
constexpr qreal kCellPadding = 5;

QString money(const Json &doc, const char *key)
{
    return Core::formatMoney(Core::toDouble(doc.is_object() ? doc.value(key, Json()) : Json()));
}

QString text(const Json &doc, const char *key)
{
    // Strings are taken out as they are, so they print without JSON quotes; numbers and other
    // values go through valueText.
    const Json value = doc.is_object() ? doc.value(key, Json()) : Json();
    return value.is_string() ? Core::fromStd(value.get<std::string>()) : valueText(value);
}

// Returns a reference into `doc`, or to one shared empty array when the key is absent or holds
// something else. The caller must keep `doc` alive while using it, so never pass a temporary.
const Json &array(const Json &doc, const char *key)
{
    static const Json empty = Json::array();
    return doc.is_object() && doc.contains(key) && doc[key].is_array() ? doc[key] : empty;
}

template <typename F>
QList<QStringList> rowsOf(const Json &elements, F &&cells)
{
    QList<QStringList> rows;
    for (const Json &e : elements)
        rows.append(cells(e));
    return rows;
}

// A measured piece of the body: its height and how to paint it at a point.
struct Piece
{
    qreal height = 0;
    // Called after all pieces are measured, so whatever it needs must be captured by value or
    // shared, not referenced from the measuring function.
    std::function<void(QPainter &, QPointF)> paint;
};

QFont baseFont()
{
    return QGuiApplication::font();
}

// Size 0 keeps the application font's own size, as table titles and header cells do.
QFont boldFont(qreal size = 0)
{
    QFont font = baseFont();
    font.setBold(true);
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

Piece textPiece(const Core::Pdf::Row &row, qreal width, QPaintDevice *device)
{
    // Shared because std::function needs a copyable callable; the layout lives as long as a copy
    // of the piece does. Measuring and painting use this same layout, so the height reserved is
    // the height of what is drawn.
    auto layout =
        std::make_shared<Core::Pdf::FlowLayout>(QList<Core::Pdf::Row>{row}, width, device);
    return {layout->height(), [layout](QPainter &p, QPointF at) { layout->paint(p, at); }};
}

Piece gapPiece(qreal height)
{
    return {height, [](QPainter &, QPointF) {}};
}

// One table row: cells of equal width, each bordered by a 1-point black line, 5 points inside.
Piece tableRowPiece(const QStringList &cells, int columns, bool header, qreal width,
                    QPaintDevice *device)
{
    const qreal cellWidth = width / columns;
    QList<Core::Pdf::Cell> row;
    // `columns` decides the cell count: a shorter row is filled up with empty cells and surplus
    // cells are dropped, so the borders of all rows line up.
    for (int i = 0; i < columns; ++i)
        row.append({i < cells.size() ? cells[i] : QString(), header ? boldFont() : baseFont(),
                    Core::Pdf::Cell::Width::Fixed, cellWidth - 2 * kCellPadding,
                    header ? Qt::AlignHCenter : Qt::AlignLeft});
    Core::Pdf::Row line;
    line.cells = row;
    // Right padding of one cell plus left padding of the next. Three columns over 480 points are
    // 160 each: text is 150 wide with 10 between, so every text starts 160 after the one before,
    // in step with the borders.
    line.cellSpacing = 2 * kCellPadding;
    auto layout = std::make_shared<Core::Pdf::FlowLayout>(QList<Core::Pdf::Row>{line},
                                                          width - 2 * kCellPadding, device);
    // The padding above and below the text belongs to the height, so the next row starts exactly
    // at this row's bottom border.
    const qreal height = layout->height() + 2 * kCellPadding;
    return {height, [layout, columns, cellWidth, height](QPainter &p, QPointF at) {
                layout->paint(p, at + QPointF(kCellPadding, kCellPadding));
                p.save();
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                // Every cell gets the height of the whole row, so a cell with little text is still
                // bordered down to the same line.
                for (int i = 0; i < columns; ++i)
                    p.drawRect(QRectF(at.x() + i * cellWidth, at.y(), cellWidth, height));
                p.restore();
            }};
}

std::vector<Piece> pieces(const QList<ReportPdf::Block> &blocks, qreal width, QPaintDevice *device)
{
    std::vector<Piece> out;
    for (const ReportPdf::Block &block : blocks) {
        switch (block.kind) {
        case ReportPdf::Block::Kind::Heading: {
            out.push_back(gapPiece(3 * kMillimetre));
            out.push_back(textPiece(Core::Pdf::Row::text(block.text, boldFont(18)), width, device));
            // The rule takes a piece 1 point high and is drawn through its middle, which keeps the
            // thin line clear of its neighbours.
            out.push_back({1, [width](QPainter &p, QPointF at) {
                               p.save();
                               p.setPen(QPen(Qt::black, 0.2));
                               p.drawLine(at + QPointF(0, 0.5), at + QPointF(width, 0.5));
                               p.restore();
                           }});
            out.push_back(gapPiece(5 * kMillimetre));
            break;
        }
        case ReportPdf::Block::Kind::Line:
            out.push_back(textPiece(Core::Pdf::Row::text(block.text, baseFont()), width, device));
            break;
        case ReportPdf::Block::Kind::Space:
            out.push_back(gapPiece(block.space));
            break;
        case ReportPdf::Block::Kind::Table: {
            out.push_back(gapPiece(12));
            out.push_back(textPiece(Core::Pdf::Row::text(block.text, boldFont()), width, device));
            // At least one column, as tableRowPiece divides the width by this number.
            const int columns = std::max<int>(1, int(block.columns.size()));
            out.push_back(tableRowPiece(block.columns, columns, true, width, device));
            // Each row is a piece of its own, so a long table can continue on the next page but a
            // row is not split. The header row is added once and does not come back after a page
            // break.
            for (const QStringList &row : block.rows)
                out.push_back(tableRowPiece(row, columns, false, width, device));
            break;
        }
        }
    }
    return out;
}

} // namespace

ReportPdf::Block ReportPdf::table(const QString &title, const QStringList &columns,
                                  const QList<QStringList> &rows)
{
    return {Block::Kind::Table, title, columns, rows, 0};
}

QList<ReportPdf::Block> ReportPdf::blocks(const ReportData &report, const ReportHeading &heading)
{
    const Json &sales = report.sales;
    QList<Block> out;
    out.append(
        {Block::Kind::Heading, heading.businessName + u" · Reporte "_s + heading.periodLabel});
    out.append({Block::Kind::Line, u"Ventas: "_s + money(sales, "total") + u" en "_s +
                                       text(sales, "tickets") + u" tickets"_s});
    out.append({Block::Kind::Line, u"Ganancia estimada: "_s + money(sales, "ganancia")});
    // Expenses come from the detail document, so without it neither they nor the net are shown.
    // The net is worked out here: sales of 1000 and expenses of 300 give 700.
    if (report.detail) {
        const double total = Core::toDouble(sales.value("total", Json()));
        const double expenses = Core::toDouble(report.detail->value("egresos", Json()));
        out.append({Block::Kind::Line, u"Egresos: "_s + Core::formatMoney(expenses) +
                                           u" · Dinero neto: "_s +
                                           Core::formatMoney(total - expenses)});
    }
    if (heading.memberships)
        out.append(
            {Block::Kind::Line, u"Membresías vendidas: "_s + money(sales, "membresias_vendidas")});
    out.append(table(u"Por día"_s, {u"Día"_s, u"Tickets"_s, u"Total"_s},
                     rowsOf(array(sales, "por_dia"), [](const Json &d) {
                         return QStringList{text(d, "dia"), text(d, "tickets"), money(d, "total")};
                     })));
    QList<QStringList> methods;
    // An object rather than an array: each key is a payment method and its value the amount. If it
    // is absent, the table still appears with its header alone.
    if (sales.contains("por_metodo") && sales["por_metodo"].is_object())
        for (auto it = sales["por_metodo"].begin(); it != sales["por_metodo"].end(); ++it)
            methods.append({paymentMethodLabel(Core::fromStd(it.key())),
                            Core::formatMoney(Core::toDouble(it.value()))});
    out.append(table(u"Por forma de pago"_s, {u"Forma de pago"_s, u"Total"_s}, methods));
    if (report.detail)
        out.append(
            table(u"Por cajero"_s, {u"Cajero"_s, u"Tickets"_s, u"Total"_s},
                  rowsOf(array(*report.detail, "por_cajero"), [](const Json &c) {
                      return QStringList{text(c, "cajero"), text(c, "tickets"), money(c, "total")};
                  })));
    out.append(table(
        u"Más vendidos"_s, {u"Producto / servicio"_s, u"Cantidad"_s, u"Importe"_s},
        rowsOf(array(sales, "top"), [](const Json &t) {
            return QStringList{text(t, "descripcion"), text(t, "cantidad"), money(t, "importe")};
        })));
    // Unlike the daily, payment and best-seller tables, this one is left out when it has no rows.
    if (!array(sales, "promociones").empty())
        out.append(table(
            u"Descuentos por promoción"_s, {u"Promoción"_s, u"Ventas"_s, u"Descontado"_s},
            rowsOf(array(sales, "promociones"), [](const Json &p) {
                return QStringList{text(p, "nombre"), text(p, "ventas"), money(p, "descuento")};
            })));
    if (report.detail) {
        const Json &detail = *report.detail;
        out.append(
            table(u"Clientes que más compran"_s, {u"Cliente"_s, u"Compras"_s, u"Total"_s},
                  rowsOf(array(detail, "clientes_top"), [](const Json &c) {
                      return QStringList{text(c, "nombre"), text(c, "compras"), money(c, "total")};
                  })));
        out.append(
            table(u"Saldo a crédito (total "_s + money(detail, "credito_total") + u")"_s,
                  {u"Cliente"_s, u"Debe"_s, u"Límite"_s},
                  rowsOf(array(detail, "credito"), [](const Json &c) {
                      return QStringList{text(c, "nombre"), money(c, "saldo"), money(c, "limite")};
                  })));
        // Sets the inventory line apart from the credit table, since a Line block brings no space
        // of its own.
        out.append({Block::Kind::Space, {}, {}, {}, 12});
        out.append({Block::Kind::Line,
                    u"Valor del inventario a costo: "_s + money(detail, "inventario_valor")});
    }
    if (!report.lowStock.isEmpty()) {
        QList<QStringList> rows;
        for (const Json &row : report.lowStock) {
            // The name and the minimum sit in the nested product, while the stock on hand is on
            // the inventory row itself.
            const Json product = row.value("productos", Json::object());
            rows.append(
                {text(product, "nombre"),
                 shortestWithPoint(Core::toDouble(row.value("existencia", Json()))),
                 shortestWithPoint(Core::toDouble(product.value("existencia_minima", Json())))});
        }
        out.append(table(u"Productos en existencia mínima"_s,
                         {u"Producto"_s, u"Existencia"_s, u"Mínimo"_s}, rows));
    }
    return out;
}

QByteArray ReportPdf::render(const QList<Block> &blocks, const QString &title)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the page rectangle, paddings and font
    // sizes can be added up without conversion.
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(u"Vendalia POS"_s);
    // The layout has to be set before the painter starts on the writer, and the printable
    // rectangle below is read from it.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin),
                                     QPageLayout::Point));
    const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
    const qreal width = page.width();
    const qreal room = page.height();
    QPainter painter(&writer);
    // Measured on the writer itself, so text wraps by the metrics it will be painted with.
    const std::vector<Piece> body = pieces(blocks, width, &writer);
    qreal y = 0;
    for (const Piece &piece : body) {
        // With 700 points of room, a row 25 high at y = 690 moves to a new page. The y > 0 test
        // stops a piece taller than a page from leaving an empty page before it.
        if (y > 0 && y + piece.height > room) {
            writer.newPage();
            y = 0;
        }
        // The writer's origin is the corner inside the margins, so x = 0 is already the left edge
        // of the text.
        piece.paint(painter, QPointF(0, y));
        y += piece.height;
    }
    // Ending the painter writes out the rest of the document, so it must happen before the bytes
    // are returned.
    painter.end();
    return pdf;
}

} // namespace Business::Reports
