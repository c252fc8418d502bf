/*
 * Draws a catalog tile from its model row: a cached card pixmap, the photo if its thumbnail
 * already has a picture, then price, name and stock. paint() asks for the thumbnail first, because
 * the answer decides whether the card must carry a placeholder. A thumbnail that settles later
 * updates the viewport, which brings the tile back through paint(). Both caches fill while
 * painting, and a later addition may drop what they handed out, so paint() uses it within the same
 * tile.
 */
#include "sale/ui/sale/catalogitemdelegate.h"

#include "core/format/money.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "sale/selling/sellablecatalog.h"
#include "sale/ui/sale/catalogitemmodel.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

constexpr int kPicture = 72;
constexpr int kPad = 8;

// A plain shape per kind when the item has no photo: scissors for services, a card for
// memberships, a basket otherwise.
void paintPlaceholder(QPainter *p, const QRect &r, LineKind kind, const QColor &fill,
                      const QColor &line)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(r), 12, 12);
    p->fillPath(square, fill);
    p->setPen(QPen(line, 2.5, Qt::SolidLine, Qt::RoundCap));
    p->setBrush(Qt::NoBrush);
    const QPointF c = QRectF(r).center();
    if (kind == LineKind::Service) {
        p->drawEllipse(c + QPointF(-9, 10), 5, 5);
        p->drawEllipse(c + QPointF(9, 10), 5, 5);
        p->drawLine(c + QPointF(-6, 6), c + QPointF(10, -14));
        p->drawLine(c + QPointF(6, 6), c + QPointF(-10, -14));
    } else if (kind == LineKind::Membership) {
        p->drawRoundedRect(QRectF(c.x() - 16, c.y() - 11, 32, 22), 3, 3);
        p->drawLine(c + QPointF(-16, -4), c + QPointF(16, -4));
    } else {
        QPainterPath basket;
        basket.moveTo(c + QPointF(-16, -4));
        basket.lineTo(c + QPointF(16, -4));
        basket.lineTo(c + QPointF(11, 12));
        basket.lineTo(c + QPointF(-11, 12));
        basket.closeSubpath();
        p->drawPath(basket);
        // Angles count in sixteenths of a degree, counterclockwise from three o'clock: this is the
        // upper half of the ellipse, the basket's handle.
        p->drawArc(QRectF(c.x() - 9, c.y() - 16, 18, 20), 0, 180 * 16);
    }
}

// Where the picture stands inside a tile.
QRect pictureIn(const QRect &tile)
{
    // Called with a tile at the origin for the cached card and with the tile's real place for the
    // photo, so both land on the same spot. A tile 80 high leaves (80 - 72) / 2 = 4 above and
    // below the picture.
    return {tile.left() + kPad, tile.top() + (tile.height() - kPicture) / 2, kPicture, kPicture};
}

} // namespace

CatalogItemDelegate::CatalogItemDelegate(QAbstractItemView *view, const Core::LocalStore *store)
    : QStyledItemDelegate(view), m_view(view), m_store(store)
{
}

CatalogItemDelegate::~CatalogItemDelegate() = default;

// The slot owns its widget, so eviction from the cache destroys the thumbnail too. Defined here
// because the header only forward-declares the widget's type, and deleting it needs the full one.
CatalogItemDelegate::Slot::~Slot()
{
    delete widget;
}

QSize CatalogItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // A tile fills its grid cell.
    if (const auto *list = qobject_cast<const QListView *>(m_view);
        list && list->gridSize().isValid())
        return list->gridSize();
    return {240, TileHeight};
}

Core::Ui::ItemPhotoThumbnail *CatalogItemDelegate::thumbnailFor(const QString &reference) const
{
    if (Slot *kept = m_thumbnails.object(reference))
        return kept->widget;
    auto *thumbnail =
        new Core::Ui::ItemPhotoThumbnail(reference, kPicture, Core::Ui::PhotoFit::Cover, m_store);
    thumbnail->setAttribute(Qt::WA_DontShowOnScreen);
    QPointer<QAbstractItemView> view(m_view);
    // The whole viewport is updated, since a photo reference does not tell which tiles show it.
    connect(thumbnail, &Core::Ui::ItemPhotoThumbnail::settled, m_view, [view] {
        if (view)
            view->viewport()->update();
    });
    // Each slot costs 1 of the cache's 160, so the new one always fits and the pointer returned
    // below is still alive, but the least recently used thumbnail may be deleted to make room.
    m_thumbnails.insert(reference, new Slot{thumbnail});
    return thumbnail;
}

const QPixmap &CatalogItemDelegate::chrome(const Chrome &key) const
{
    for (const auto &[kept, pixmap] : m_chrome)
        if (kept == key)
            return pixmap;
    // Clearing happens before the new entry is added, so the reference returned is good until the
    // next call that misses.
    if (m_chrome.size() >= 16) // the window was resized often, or the scheme changed
        m_chrome.clear();
    // The pixmap is allocated in device pixels and drawn in logical ones: a tile of 232 x 80 at a
    // ratio of 1.5 takes 348 x 120 pixels.
    QPixmap pixmap(key.size * key.pixelRatio);
    pixmap.setDevicePixelRatio(key.pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect tile(QPoint(0, 0), key.size);
    QPainterPath card;
    card.addRoundedRect(QRectF(tile), 12, 12);
    p.fillPath(card, QColor::fromRgba(key.card));
    if (key.placeholder)
        paintPlaceholder(&p, pictureIn(tile), *key.placeholder,
                         QColor::fromRgba(key.placeholderFill),
                         QColor::fromRgba(key.placeholderLine));
    // The painter has to finish before the pixmap it draws on is moved into the cache.
    p.end();
    m_chrome.emplace_back(key, std::move(pixmap));
    return m_chrome.back().second;
}

void CatalogItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CatalogItemModel *>(index.model());
    const SellableRow *row = model ? model->rowAt(index.row()) : nullptr;
    // Leaves before save(), so the painter's state stack stays balanced.
    if (!row)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Four pixels off each side put a gap of eight between neighbouring cards.
    const QRect tile = option.rect.adjusted(4, 4, -4, -4);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect picture = pictureIn(tile);
    Core::Ui::ItemPhotoThumbnail *thumbnail = nullptr;
    if (const auto photo = model->photoFor(*row)) {
        thumbnail = thumbnailFor(*photo);
        // Until the picture is there the tile is painted as if it had no photo.
        if (!thumbnail->showsPicture())
            thumbnail = nullptr;
    }
    Chrome key;
    key.size = tile.size();
    key.pixelRatio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    key.card = option.palette.color(hovered ? QPalette::Midlight : QPalette::Base).rgba();
    // With a photo the placeholder fields keep their defaults, so tiles of every kind share one
    // card pixmap per size, ratio and card colour.
    if (!thumbnail) {
        key.placeholder = row->kind;
        key.placeholderFill = option.palette.color(QPalette::AlternateBase).rgba();
        key.placeholderLine = option.palette.color(QPalette::PlaceholderText).rgba();
    }
    p->drawPixmap(tile.topLeft(), chrome(key));
    if (thumbnail) {
        thumbnail->resize(kPicture, kPicture);
        p->save();
        p->translate(picture.topLeft());
        // DrawChildren alone leaves out the window background, so the card shows through wherever
        // the thumbnail paints nothing.
        thumbnail->render(p, QPoint(), QRegion(), QWidget::DrawChildren);
        p->restore();
    }

    QFont bold = option.font;
    bold.setBold(true);
    const QString price = Core::formatMoney(row->price);
    const QFontMetrics boldMetrics(bold);
    const int priceWidth = boldMetrics.horizontalAdvance(price);
    // The price takes the width it needs and the name gets the rest. For a cell 240 wide at x = 0,
    // the tile's right edge is 235 and the text starts at 95; a price 60 wide starts at 167, which
    // leaves the name 167 - 8 - 95 = 64.
    const QRect priceRect(tile.right() - kPad - priceWidth, tile.top(), priceWidth, tile.height());
    const int textLeft = picture.right() + 12;
    const QRect text(textLeft, tile.top() + 10, priceRect.left() - 8 - textLeft,
                     tile.height() - 20);

    p->setPen(option.palette.color(QPalette::Text));
    p->setFont(bold);
    p->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);

    const int lineHeight = boldMetrics.lineSpacing();
    QString first = row->name;
    QString second;
    // Two lines at most, the second elided.
    // Most names fit on the first line: one measure, not one per character.
    const int fit = [&] {
        if (boldMetrics.horizontalAdvance(first) <= text.width())
            return int(first.size());
        // Counts the longest prefix that fits, one character more at a time. It can be 0 when the
        // column is very narrow.
        int n = 0;
        while (n < first.size() && boldMetrics.horizontalAdvance(first.left(n + 1)) <= text.width())
            ++n;
        return n;
    }();
    if (fit < first.size()) {
        // Breaks at the last space at or before the fit: "Shampoo Hidratante" with a fit of 10 is
        // cut at 7, giving "Shampoo" and "Hidratante". With no space, or only a leading one, the
        // word itself is split at the fit.
        int cut = first.lastIndexOf(u' ', fit);
        if (cut <= 0)
            cut = fit;
        second = boldMetrics.elidedText(first.mid(cut).trimmed(), Qt::ElideRight, text.width());
        first = first.left(cut);
    }
    int y = text.top();
    p->drawText(QRect(text.left(), y, text.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                first);
    y += lineHeight;
    if (!second.isEmpty()) {
        p->drawText(QRect(text.left(), y, text.width(), lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, second);
        // Only a second name line moves y further, so the stock line rises under a name of one
        // line.
        y += lineHeight;
    }
    if (row->showsStock) {
        QFont small = option.font;
        // A font sized in pixels reports a point size of -1, which cannot be scaled, so its pixel
        // size is scaled instead.
        if (option.font.pointSizeF() > 0)
            small.setPointSizeF(option.font.pointSizeF() * 0.85);
        else
            small.setPixelSize(std::max(1, int(option.font.pixelSize() * 0.85)));
        p->setFont(small);
        // The scheme's secondary text colour: the palette's placeholder colour is a faded one that
        // small text cannot be read in.
        p->setPen(Core::Ui::currentScheme().onSurfaceVariant);
        const QFontMetrics smallMetrics(small);
        p->drawText(QRect(text.left(), y + 2, text.width(), smallMetrics.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    smallMetrics.elidedText(u"Existencia: "_s + decimalText(row->stock),
                                            Qt::ElideRight, text.width()));
    }
    p->restore();
}

} // namespace Sale
