/*
 * Renders a made-up receipt with the given ticket settings into an image and shows it scaled on a
 * grey ground. The layout and scaling happen in setTicket, which keeps the finished picture;
 * painting just copies it. The receipt's time is taken once at construction, so it stays the same
 * from one refresh to the next.
 */
#include "business/ui/settings/receiptpreview.h"

#include "sale/receipt/receiptdocument.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

Sale::ReceiptDocument sampleReceipt(const QString &businessName, const QDateTime &at,
                                    const Core::Json &ticket)
{
    // The sample's sums agree: 50 + 120 = 170 in total, paid with 200, which leaves the 30 passed
    // below.
    const Core::Json lines = Core::Json::array(
        {{{"descripcion", "Producto de ejemplo"}, {"cantidad", 2}, {"importe", 50.0}},
         {{"descripcion", "Servicio de ejemplo"}, {"cantidad", 1}, {"importe", 120.0}}});
    const Core::Json payments = Core::Json::array({{{"metodo", "efectivo"}, {"monto", 200.0}}});
    return Sale::buildReceiptPdf(u"Cliente de ejemplo"_s, at, u"a1b2c3d4-ejemplo"_s, ticket, lines,
                                 businessName, 30.0, 170.0, payments);
}

} // namespace

ReceiptPreview::ReceiptPreview(QString businessName, QWidget *parent)
    : QWidget(parent), m_businessName(std::move(businessName)),
      m_shownAt(QDateTime::currentDateTime())
{
    setObjectName(u"receiptPreview"_s);
    setFixedSize(300, 460);
}

void ReceiptPreview::setTicket(Core::Json ticket)
{
    m_ticket = std::move(ticket);
    const Sale::ReceiptDocument document = sampleReceipt(m_businessName, m_shownAt, m_ticket);
    // Laid out on an image at the receipt's own scale (one unit a point).
    QImage page(document.pageSize.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    // 72 / 0.0254 = 2834.6, rounded up.
    page.setDotsPerMeterX(2835); // 72 dpi
    page.setDotsPerMeterY(2835);
    page.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the page before the page
        // is scaled.
        QPainter pagePainter(&page);
        Sale::paintReceipt(document, pagePainter, &page);
    }
    // The page must fit 284 × 444, which leaves 8 on each side of the area.
    m_page = page.scaled(size() - QSize(16, 16), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    update();
}

void ReceiptPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.drawImage(QPoint((width() - m_page.width()) / 2, 8), m_page);
}

} // namespace Business::Ui
