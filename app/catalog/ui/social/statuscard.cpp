/*
 * Draws the status card and turns it into a PNG. The widget's paint event and the PNG renderer
 * both go through paintStatusCard, which works in logical units, so screen and file share one
 * layout. The name is measured from the top and the description from the bottom, and the picture
 * or the storefront mark gets the height left between them. The widget just holds the three inputs
 * and repaints when its text changes.
 */
#include "catalog/ui/social/statuscard.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

// Logical units. The widget repeats 216 and 384 as literals in its fixed size and its size hint,
// so a change here has to be made there too.
constexpr qreal kWidth = 216;
constexpr qreal kHeight = 384;
constexpr qreal kMargin = 12;
constexpr qreal kGap = 8;

QFont cardFont(int pixelSize, bool bold)
{
    // Sized in pixels rather than points, so the text follows the painter's scale and not the
    // screen's DPI.
    QFont font(u"Manrope"_s);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The description laid out centred with a line height of 1.3.
std::unique_ptr<QTextDocument> descriptionLayout(const QString &text, qreal width)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(cardFont(12, false));
    // Without this the document's default margin would add to the measured height and push the
    // text inwards.
    document->setDocumentMargin(0);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setPlainText(text);
    QTextCursor cursor(document.get());
    // The block format reaches just the blocks that exist, so the text is set first and then
    // selected whole.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    document->setTextWidth(width);
    return document;
}

// Draws the mark at a fixed 72 units, centred in the box: with a box starting at 12 and 192 wide,
// the centre is 108 and the mark starts at 72.
void paintStorefront(QPainter &painter, const QRectF &box)
{
    const qreal s = 72;
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QColor white(255, 255, 255, 138);
    painter.setPen(QPen(white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(r.left() + 10, r.top() + 30, s - 20, s - 36)); // the shop
    painter.drawLine(QPointF(r.left() + 6, r.top() + 18),
                     QPointF(r.right() - 6, r.top() + 18)); // the awning
    painter.drawLine(QPointF(r.left() + 10, r.top() + 8), QPointF(r.right() - 10, r.top() + 8));
    painter.drawRect(QRectF(r.left() + 28, r.top() + 44, 16, s - 50)); // the door
}

} // namespace

void paintStatusCard(QPainter &painter, const QString &businessName, const QImage &picture,
                     const QString &text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 12, 12);
    painter.fillPath(card, QColor(16, 48, 43));
    const qreal inner = kWidth - 2 * kMargin;

    painter.setPen(Qt::white);
    painter.setFont(cardFont(15, true));
    // Measures the wrapped name with the same width, flags and font as the drawing below; a
    // difference would put the picture at the wrong height.
    const QRectF nameBox = painter.boundingRect(QRectF(kMargin, kMargin, inner, kHeight),
                                                Qt::AlignHCenter | Qt::TextWordWrap, businessName);
    painter.drawText(QRectF(kMargin, kMargin, inner, nameBox.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, businessName);

    auto description = descriptionLayout(text, inner);
    const qreal textHeight = description->size().height();
    const qreal pictureTop = kMargin + nameBox.height() + kGap;
    const qreal pictureBottom = kHeight - kMargin - textHeight - kGap;
    // With a name 20 high and a description 36 high, the box runs from 12 + 20 + 8 = 40 to 384 -
    // 12 - 36 - 8 = 328, so it is 288 high. Long texts can use up the space; the height then stops
    // at 0 and neither picture nor mark is drawn.
    const QRectF pictureBox(kMargin, pictureTop, inner,
                            std::max<qreal>(0, pictureBottom - pictureTop));
    if (!picture.isNull() && pictureBox.height() > 0) {
        // Cropped to fill the box, keeping the picture's proportions.
        const QSizeF scaled =
            QSizeF(picture.size()).scaled(pictureBox.size(), Qt::KeepAspectRatioByExpanding);
        // Maps the box back into the picture's own pixels, centred. A 400 x 300 picture for a 192
        // x 288 box scales to 384 x 288; the 192 too wide are halved to 96, which is 100 picture
        // pixels, so the source is 200 x 300 starting at x = 100.
        const QRectF source(
            (scaled.width() - pictureBox.width()) / 2 * picture.width() / scaled.width(),
            (scaled.height() - pictureBox.height()) / 2 * picture.height() / scaled.height(),
            pictureBox.width() * picture.width() / scaled.width(),
            pictureBox.height() * picture.height() / scaled.height());
        QPainterPath clip;
        clip.addRoundedRect(pictureBox, 8, 8);
        // The inner save and restore keep the rounded clip from cutting off the description drawn
        // later.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(pictureBox, picture, source);
        painter.restore();
    } else if (pictureBox.height() > 0) {
        paintStorefront(painter, pictureBox);
    }

    // The document draws itself from the origin, so the origin moves to the description's top left
    // corner; the final restore undoes it.
    painter.translate(kMargin, kHeight - kMargin - textHeight);
    QAbstractTextDocumentLayout::PaintContext context;
    // The document takes its text colour from this palette, not from the painter's pen.
    context.palette.setColor(QPalette::Text, Qt::white);
    description->documentLayout()->draw(&painter, context);
    painter.restore();
}

QByteArray renderStatusCard(const QString &businessName, const QImage &picture, const QString &text)
{
    constexpr int kScale = 5;
    QImage image(int(kWidth) * kScale, int(kHeight) * kScale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it leaves the corners outside the rounded card
    // transparent.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        paintStatusCard(painter, businessName, picture, text);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

StatusCard::StatusCard(QString businessName, QImage picture, QWidget *parent)
    : QWidget(parent), m_name(std::move(businessName)), m_picture(std::move(picture))
{
    setObjectName(u"statusCard"_s);
    setFixedSize(216, 384);
}

void StatusCard::setText(const QString &text)
{
    m_text = text;
    update();
}

void StatusCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintStatusCard(painter, m_name, m_picture, m_text);
}

} // namespace Catalog::Ui
