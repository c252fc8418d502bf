#include "customers/quotations/quotationpdf.h"

#include "core/format/money.h"
#include "core/pdf/flowlayout.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationlist.h"
#include "customers/quotations/quotationtexts.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// Letter in points; the content box inside the margins.
constexpr qreal kPageWidth = 612, kPageHeight = 792;
constexpr qreal kLeft = 36, kTop = 36, kRight = 36, kBottom = 30;
constexpr qreal kContentWidth = kPageWidth - kLeft - kRight;
constexpr qreal kContentHeight = kPageHeight - kTop - kBottom;

const QColor kAccent(0x1E, 0x9E, 0x86);
const QColor kMuted(0x66, 0x70, 0x85);
const QColor kLines(0xD0, 0xD5, 0xDD);
const QColor kHeaderFill(0xEE, 0xF6, 0xF3);
const QColor kValidityFill(0xFF, 0xF8, 0xE1);
const QColor kValidityBorder(0xF2, 0xD2, 0x7A);

struct Fonts
{
    std::optional<QString> regular, bold, mono;
};

Fonts &fonts()
{
    static Fonts value;
    return value;
}

std::optional<QString> loadFamily(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? std::nullopt : std::optional<QString>(families.first());
}

QFont font(qreal points, bool bold = false)
{
    const Fonts &f = fonts();
    QFont result;
    if (f.regular && f.bold)
        result = QFont(bold ? *f.bold : *f.regular);
    result.setPointSizeF(points);
    result.setWeight(bold ? QFont::Bold : QFont::Normal);
    return result;
}

// The monospaced font; the theme's when it could not be loaded.
QFont monoFont(qreal points, bool bold = false)
{
    QFont result = font(points, bold);
    if (const auto &mono = fonts().mono)
        result.setFamily(*mono);
    return result;
}

// One text of the document: font, colour and alignment inside the width it gets.
struct Text
{
    QString text;
    QFont font = Customers::font(12);
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

Text note(QString text)
{
    return {std::move(text), font(8.5), kMuted};
}
Text boldText(QString text, qreal points = 12)
{
    return {std::move(text), font(points, true)};
}

class Painter
{
public:
    explicit Painter(QPaintDevice *device) : m_device(device) {}

    QSizeF size(const Text &t, qreal width) const
    {
        const QFontMetricsF metrics(t.font, m_device);
        const QRectF r = metrics.boundingRect(QRectF(0, 0, width, 1e6),
                                              int(t.alignment) | Qt::TextWordWrap, t.text);
        return {std::min(width, r.width()), std::max(r.height(), metrics.height())};
    }
    qreal naturalWidth(const Text &t) const
    {
        return std::ceil(QFontMetricsF(t.font, m_device)
                             .boundingRect(QRectF(0, 0, 1e6, 1e6), 0, t.text)
                             .width()) +
               1;
    }
    static void draw(QPainter &p, const Text &t, const QRectF &rect)
    {
        p.setFont(t.font);
        p.setPen(t.color);
        p.drawText(rect, int(t.alignment) | Qt::TextWordWrap, t.text);
    }

private:
    QPaintDevice *m_device;
};

// A piece of the flowing content: its height for the content width, and how it paints.
struct Block
{
    qreal height = 0;
    std::function<void(QPainter &, QPointF)> paint;
    bool tableRow =
        false; // a body row of the lines table: the table's header goes above it on a new page
};

Block gap(qreal height)
{
    return {height, [](QPainter &, QPointF) {}};
}

// A column of texts one under the other.
struct Column
{
    std::vector<Text> texts;
    std::vector<qreal> gapsBefore;

    void add(Text t, qreal gapBefore = 0)
    {
        texts.push_back(std::move(t));
        gapsBefore.push_back(gapBefore);
    }
    qreal height(const Painter &m, qreal width) const
    {
        qreal h = 0;
        for (std::size_t i = 0; i < texts.size(); ++i)
            h += gapsBefore[i] + m.size(texts[i], width).height();
        return h;
    }
    void paint(QPainter &p, const Painter &m, QPointF at, qreal width) const
    {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            at.ry() += gapsBefore[i];
            const qreal h = m.size(texts[i], width).height();
            Painter::draw(p, texts[i], QRectF(at, QSizeF(width, h)));
            at.ry() += h;
        }
    }
};

constexpr qreal kBoxPadding = 10;
constexpr qreal kRadius = 6;

void roundedBox(QPainter &p, const QRectF &rect, const QColor &border,
                std::optional<QColor> fill = std::nullopt)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.restore();
}

// A titled box: the label in the accent colour, then the texts.
Column infoBox(const QString &label, std::vector<Text> texts)
{
    QFont labelFont = font(7.5, true);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    Column column;
    column.add({label, labelFont, kAccent});
    bool first = true;
    for (Text &t : texts) {
        column.add(std::move(t), first ? 4 : 0);
        first = false;
    }
    return column;
}

// The lines table: widths and alignments of its five columns.
struct TableColumn
{
    const char *header;
    qreal width;
    Qt::Alignment alignment;
};
const TableColumn kTable[] = {{"CANT.", 40, Qt::AlignLeft},
                              {"DESCRIPCIÓN", 260, Qt::AlignLeft},
                              {"PRECIO UNIT.", 90, Qt::AlignRight},
                              {"DESC.", 65, Qt::AlignRight},
                              {"IMPORTE", 85, Qt::AlignRight}};
constexpr qreal kCellPadding = 5;

Block tableRow(const Painter &m, std::vector<Text> cells, bool header)
{
    qreal h = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].alignment = kTable[i].alignment | (header ? Qt::AlignVCenter : Qt::AlignTop);
        h = std::max(h, m.size(cells[i], kTable[i].width - 2 * kCellPadding).height());
    }
    h += 2 * kCellPadding;
    Block block;
    block.height = h;
    block.tableRow = !header;
    block.paint = [cells = std::move(cells), h, header](QPainter &p, QPointF at) {
        if (header)
            p.fillRect(QRectF(at, QSizeF(kContentWidth, h)), kHeaderFill);
        qreal x = at.x();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Painter::draw(p, cells[i],
                          QRectF(x + kCellPadding, at.y() + kCellPadding,
                                 kTable[i].width - 2 * kCellPadding, h - 2 * kCellPadding));
            x += kTable[i].width;
        }
        if (!header) {
            p.setPen(QPen(kLines, 0.5));
            p.drawLine(QPointF(at.x(), at.y() + h - 0.25),
                       QPointF(at.x() + kContentWidth, at.y() + h - 0.25));
        }
    };
    return block;
}

QString quantityText(double quantity)
{
    return quantity == std::floor(quantity) ? QString::number(qint64(quantity))
                                            : QString::number(quantity, 'f', 3);
}

QString currencyName(const QString &code)
{
    for (const QuotationCurrency &c : quotationCurrencies())
        if (c.code == code)
            return c.name;
    return code;
}

struct Totals
{
    QString label, value;
    bool emphasised = false;
};

// Everything the document needs from the rows, worked out once.
struct Document
{
    QString currency, folio, created, expires, businessName;
    double rate = 1;
    QString money(double pesos) const { return formatQuotationAmount(pesos, currency, rate); }
};

QString present(const Core::Json &row, const char *key)
{
    return Core::text(row, key).trimmed().isEmpty() ? QString() : Core::text(row, key);
}

std::vector<Block> content(const Painter &m, const Core::Json &h, const Core::Json &lines,
                           const Document &d, Block &tableHeader)
{
    std::vector<Block> blocks;

    // Business name on the left; title, folio and dates right-aligned on the right.
    Column right;
    right.add({u"COTIZACIÓN"_s, font(20, true), kAccent, Qt::AlignRight});
    right.add({d.folio, monoFont(11), Qt::black, Qt::AlignRight});
    right.add({u"Fecha: "_s + d.created, font(8.5), kMuted, Qt::AlignRight});
    right.add({u"Vigente hasta: "_s + d.expires, font(8.5), kMuted, Qt::AlignRight});
    qreal rightWidth = 0;
    for (const Text &t : right.texts)
        rightWidth = std::max(rightWidth, m.naturalWidth(t));
    const Text business = boldText(d.businessName, 16);
    const qreal leftWidth = kContentWidth - rightWidth - 8;
    blocks.push_back({std::max(m.size(business, leftWidth).height(), right.height(m, rightWidth)),
                      [=, &m](QPainter &p, QPointF at) {
                          Painter::draw(p, business, QRectF(at, QSizeF(leftWidth, 1e4)));
                          right.paint(p, m, at + QPointF(kContentWidth - rightWidth, 0),
                                      rightWidth);
                      }});
    blocks.push_back(gap(8));
    blocks.push_back({2, [](QPainter &p, QPointF at) {
                          p.fillRect(QRectF(at, QSizeF(kContentWidth, 2)), kAccent);
                      }});
    blocks.push_back(gap(12));

    // Customer and seller boxes.
    std::vector<Text> customer = {boldText(Core::text(h, "cliente_nombre"))};
    QStringList contact;
    for (const char *key : {"cliente_telefono", "cliente_correo"})
        if (!present(h, key).isEmpty())
            contact << Core::text(h, key);
    if (!contact.isEmpty())
        customer.push_back(note(contact.join(u" · "_s)));
    if (!present(h, "cliente_rfc").isEmpty())
        customer.push_back(note(u"RFC: "_s + Core::text(h, "cliente_rfc")));
    const QString currencyNote = d.currency == QLatin1StringView(kPesos)
                                     ? u"Precios en moneda nacional (MXN)"_s
                                     : u"Precios en "_s + currencyName(d.currency).toLower() +
                                           u" ("_s + d.currency + u"). Tipo de cambio: "_s +
                                           Core::formatMoney(d.rate) + u" MXN por 1 "_s +
                                           d.currency;
    const QString servedBy = present(h, "atendio").isEmpty() ? u"-"_s : Core::text(h, "atendio");
    const Column boxes[2] = {
        infoBox(u"CLIENTE"_s, std::move(customer)),
        infoBox(u"ATENDIÓ"_s, {boldText(servedBy), note(d.businessName), note(currencyNote)})};
    const qreal boxWidth = (kContentWidth - 12) / 2, inner = boxWidth - 2 * kBoxPadding;
    const qreal boxHeight =
        std::max(boxes[0].height(m, inner), boxes[1].height(m, inner)) + 2 * kBoxPadding;
    blocks.push_back({boxHeight, [=, &m](QPainter &p, QPointF at) {
                          for (int i = 0; i < 2; ++i) {
                              const QPointF corner = at + QPointF(i * (boxWidth + 12), 0);
                              roundedBox(p, QRectF(corner, QSizeF(boxWidth, boxHeight)), kLines);
                              boxes[i].paint(p, m, corner + QPointF(kBoxPadding, kBoxPadding),
                                             inner);
                          }
                      }});
    blocks.push_back(gap(12));

    // The lines.
    std::vector<Text> headers;
    for (const TableColumn &c : kTable)
        headers.push_back({QString::fromUtf8(c.header), font(8, true)});
    tableHeader = tableRow(m, headers, true);
    blocks.push_back(tableHeader);
    blocks.back().tableRow = false;
    if (lines.is_array())
        for (const Core::Json &line : lines) {
            const double quantity = Core::number(line, "cantidad"),
                         price = Core::number(line, "precio_unitario");
            const double discount = Core::number(line, "descuento");
            QString description = Core::text(line, "descripcion");
            if (!present(line, "nota").isEmpty())
                description += u'\n' + Core::text(line, "nota");
            const std::optional<double> listPrice = Core::maybeNumber(line, "precio_lista");
            const QString priceText =
                listPrice && *listPrice != price
                    ? u"Antes "_s + d.money(*listPrice) + u'\n' + d.money(price)
                    : d.money(price);
            const QFont body = font(9.5);
            blocks.push_back(tableRow(m,
                                      {{quantityText(quantity), body},
                                       {description, body},
                                       {priceText, body},
                                       {discount > 0 ? d.money(discount) : u"-"_s, body},
                                       {d.money(quantity * price - discount), body}},
                                      false));
        }
    blocks.push_back(gap(10));

    // The totals, a column at the right edge.
    std::vector<Totals> totals = {{u"Subtotal"_s, d.money(Core::number(h, "subtotal"))}};
    if (Core::number(h, "descuento") > 0)
        totals.push_back({u"Descuento"_s, u"-"_s + d.money(Core::number(h, "descuento"))});
    if (Core::flag(h, "con_iva"))
        totals.push_back({u"IVA 16 %"_s, d.money(Core::number(h, "iva"))});
    constexpr qreal kTotalsWidth = 230;
    const QPointF totalsAt(kContentWidth - kTotalsWidth, 0);
    for (const Totals &t : totals) {
        const Text label{t.label, font(12)},
            value{t.value, monoFont(9.5), Qt::black, Qt::AlignRight | Qt::AlignVCenter};
        const qreal rowHeight =
            std::max(m.size(label, kTotalsWidth).height(), m.size(value, kTotalsWidth).height()) +
            6;
        blocks.push_back({rowHeight, [=](QPainter &p, QPointF at) {
                              const QRectF band(at + totalsAt + QPointF(0, 3),
                                                QSizeF(kTotalsWidth, rowHeight - 6));
                              Painter::draw(p,
                                            {label.text, label.font, label.color,
                                             Qt::AlignLeft | Qt::AlignVCenter},
                                            band);
                              Painter::draw(p, value, band);
                          }});
    }
    blocks.push_back({16, [=](QPainter &p, QPointF at) {
                          p.fillRect(
                              QRectF(at + totalsAt + QPointF(0, 7.5), QSizeF(kTotalsWidth, 1)),
                              Qt::black);
                      }});
    {
        const Text label{u"Total"_s, font(13, true), Qt::black, Qt::AlignLeft | Qt::AlignVCenter};
        const Text value{d.money(Core::number(h, "total")), monoFont(13, true), Qt::black,
                         Qt::AlignRight | Qt::AlignVCenter};
        const qreal rowHeight =
            std::max(m.size(label, kTotalsWidth).height(), m.size(value, kTotalsWidth).height()) +
            6;
        blocks.push_back({rowHeight, [=](QPainter &p, QPointF at) {
                              const QRectF band(at + totalsAt + QPointF(0, 3),
                                                QSizeF(kTotalsWidth, rowHeight - 6));
                              Painter::draw(p, label, band);
                              Painter::draw(p, value, band);
                          }});
    }
    blocks.push_back(gap(12));

    // Validity notice.
    const QString days = Core::has(h, "dias_vigencia") && !Core::text(h, "dias_vigencia").isEmpty()
                             ? QString::number(qint64(Core::number(h, "dias_vigencia")))
                             : u"30"_s;
    const Text validity{u"Esta cotización es válida por "_s + days + u" días, hasta el "_s +
                            d.expires + u". Después de esa fecha los precios pueden cambiar."_s,
                        font(9)};
    const qreal validityHeight =
        m.size(validity, kContentWidth - 2 * kBoxPadding).height() + 2 * kBoxPadding;
    blocks.push_back({validityHeight, [=](QPainter &p, QPointF at) {
                          roundedBox(p, QRectF(at, QSizeF(kContentWidth, validityHeight)),
                                     kValidityBorder, kValidityFill);
                          Painter::draw(p, validity,
                                        QRectF(at + QPointF(kBoxPadding, kBoxPadding),
                                               QSizeF(kContentWidth - 2 * kBoxPadding, 1e4)));
                      }});

    // Conditions: a bold lead-in and the text, in the small-note style.
    if (!present(h, "condiciones").isEmpty()) {
        blocks.push_back(gap(10));
        const Text lead{u"Condiciones: "_s, font(8.5, true), kMuted};
        const Text rest = note(Core::text(h, "condiciones"));
        const qreal leadWidth = m.naturalWidth(lead);
        const qreal height = m.size(rest, kContentWidth - leadWidth).height();
        blocks.push_back({height, [=](QPainter &p, QPointF at) {
                              Painter::draw(p, lead, QRectF(at, QSizeF(leadWidth, height)));
                              Painter::draw(p, rest,
                                            QRectF(at + QPointF(leadWidth, 0),
                                                   QSizeF(kContentWidth - leadWidth, height)));
                          }});
    }
    return blocks;
}

// Blocks of one page, in order; `withTableHeader` when the table's header is repeated on top.
struct Page
{
    std::vector<int> blocks;
    bool withTableHeader = false;
};

std::vector<Page> paginate(const std::vector<Block> &blocks, qreal room, qreal tableHeaderHeight)
{
    std::vector<Page> pages(1);
    qreal y = 0;
    for (int i = 0; i < int(blocks.size()); ++i) {
        if (y + blocks[i].height > room && !pages.back().blocks.empty()) {
            pages.emplace_back();
            pages.back().withTableHeader = blocks[i].tableRow;
            y = blocks[i].tableRow ? tableHeaderHeight : 0;
        }
        pages.back().blocks.push_back(i);
        y += blocks[i].height;
    }
    return pages;
}

} // namespace

void loadQuotationFonts(const QString &folder)
{
    Fonts &f = fonts();
    if (f.regular && f.bold)
        return;
    const std::optional<QString> regular = loadFamily(folder + u"/Manrope-Regular.ttf"_s);
    const std::optional<QString> bold = loadFamily(folder + u"/Manrope-Bold.ttf"_s);
    if (!regular || !bold)
        return;
    f.regular = regular;
    f.bold = bold;
    f.mono = loadFamily(folder + u"/JetBrainsMono-Regular.ttf"_s);
}

QString quotationPdfFileName(const Core::Json &header)
{
    return quotationFolio(qint64(Core::number(header, "folio"))) + u".pdf"_s;
}

QByteArray buildQuotationPdf(const Core::Json &header, const Core::Json &detailRows,
                             const QString &businessName)
{
    loadQuotationFonts();
    Document d;
    d.currency = Core::maybeText(header, "moneda").value_or(QString::fromLatin1(kPesos));
    if (d.currency.isEmpty())
        d.currency = QString::fromLatin1(kPesos);
    const double rate = Core::number(header, "tipo_cambio");
    d.rate = rate > 0 ? rate : 1;
    d.folio = quotationFolio(qint64(Core::number(header, "folio")));
    d.created = quotationDate(header, "creado_en");
    d.expires = quotationDate(header, "vence_en");
    d.businessName = businessName;

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setTitle(d.folio);
    writer.setCreator(u"Vendalia POS"_s);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));

    // First pass: measure everything on the writer and split it into pages.
    const Painter m(&writer);
    const QString seller =
        present(header, "emisor_rfc").isEmpty()
            ? u"Vendedor: "_s + businessName
            : u"RFC del vendedor: "_s + Core::text(header, "emisor_rfc") + u" · "_s + businessName;
    const Text footerLeft = note(seller);
    const Text footerRightSample{d.folio + u" · Página 999 de 999"_s, monoFont(8), kMuted};
    const qreal footerRightWidth = m.naturalWidth(footerRightSample);
    const qreal footerRowHeight =
        std::max(m.size(footerLeft, kContentWidth - footerRightWidth - 8).height(),
                 m.size(footerRightSample, footerRightWidth).height());
    const qreal footerHeight = 16 + footerRowHeight;

    Block tableHeader;
    const std::vector<Block> blocks = content(m, header, detailRows, d, tableHeader);
    const std::vector<Page> pages =
        paginate(blocks, kContentHeight - footerHeight, tableHeader.height);
    const int pageCount = int(pages.size());

    // Second pass: paint, now that the number of pages is known.
    QPainter painter(&writer);
    for (int n = 0; n < pageCount; ++n) {
        if (n > 0)
            writer.newPage();
        QPointF at(kLeft, kTop);
        if (pages[n].withTableHeader) {
            tableHeader.paint(painter, at);
            at.ry() += tableHeader.height;
        }
        for (int i : pages[n].blocks) {
            blocks[i].paint(painter, at);
            at.ry() += blocks[i].height;
        }
        const qreal footerTop = kTop + kContentHeight - footerHeight;
        painter.fillRect(QRectF(kLeft, footerTop + 7.5, kContentWidth, 1), kLines);
        const QRectF row(kLeft, footerTop + 16, kContentWidth, footerRowHeight);
        Painter::draw(
            painter,
            {footerLeft.text, footerLeft.font, footerLeft.color, Qt::AlignLeft | Qt::AlignVCenter},
            row.adjusted(0, 0, -footerRightWidth - 8, 0));
        Painter::draw(painter,
                      {d.folio + u" · "_s + Core::Pdf::pageNumberText(n + 1, pageCount),
                       monoFont(8), kMuted, Qt::AlignRight | Qt::AlignVCenter},
                      row);
    }
    painter.end();
    buffer.close();
    return pdf;
}

QCoro::Task<> shareQuotationPdf(QuotationBackend quotations, QuotationPdfSharer &sharer,
                                Core::Json header, QString quotationId, QString businessName)
{
    auto reading = quotations.loadDetailRows(quotationId);
    const Core::Json lines = co_await reading;
    QByteArray pdf = buildQuotationPdf(header, lines, businessName);
    auto sharing = sharer.share(std::move(pdf), quotationPdfFileName(header));
    co_await sharing;
}

} // namespace Customers
