/*
 * Draws inventory rows straight onto the list's viewport and turns a released left click into one
 * of three signals, so no row needs a widget of its own. paint() and editorEvent() both take their
 * geometry from pictureRect() and removeRect(), which keeps what is drawn and what reacts to a tap
 * in the same place. Pictures come from off-screen thumbnail widgets, cached by reference and
 * shared by the rows that show the same one.
 */
#include "catalog/ui/equipment/equipmentarticledelegate.h"

#include "catalog/ui/equipment/equipmentlistmodel.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include <QAbstractItemView>
#include <QPainter>

namespace Catalog::Ui {

namespace {

constexpr int kPicture = 48;
constexpr int kMark = 36; // the remove mark's square, its icon 18
constexpr int kGap = 12;
constexpr QMargins kPadding(12, 8, 12, 8);

// Takes the font by value, so the caller's option.font keeps its own size and weight.
QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

EquipmentArticleDelegate::EquipmentArticleDelegate(QAbstractItemView *view,
                                                   const Core::LocalStore *store)
    : QStyledItemDelegate(view), m_view(view), m_store(store)
{
}

EquipmentArticleDelegate::~EquipmentArticleDelegate()
{
    // The thumbnails are created without a parent, so this hash is their only owner.
    qDeleteAll(m_thumbnails);
}

// QRect::center() rounds down, hence the + 1: in a 64 px row starting at 0 the inner rect spans 8
// to 55, its centre is 31, and 31 - 24 + 1 = 8 puts the picture exactly inside the padding.
QRect EquipmentArticleDelegate::pictureRect(const QRect &rect)
{
    const QRect inner = rect.marginsRemoved(kPadding);
    return QRect(inner.left(), inner.center().y() - kPicture / 2 + 1, kPicture, kPicture);
}

QRect EquipmentArticleDelegate::removeRect(const QRect &rect)
{
    const QRect inner = rect.marginsRemoved(kPadding);
    // QRect::right() is the last pixel inside, so + 1 keeps the square flush with the padding: in
    // a 400 px wide row inner.right() is 387 and the mark covers 352 to 387.
    return QRect(inner.right() - kMark + 1, inner.center().y() - kMark / 2 + 1, kMark, kMark);
}

Core::Ui::ItemPhotoThumbnail *EquipmentArticleDelegate::thumbnail(const QString &reference) const
{
    // Articles without a picture share the entry under the empty reference. Entries stay until the
    // delegate is destroyed.
    if (auto *known = m_thumbnails.value(reference))
        return known;
    auto *made = new Core::Ui::ItemPhotoThumbnail(
        reference.isEmpty() ? std::nullopt : std::optional<QString>(reference), kPicture,
        Core::Ui::PhotoFit::Cover, m_store);
    made->resize(kPicture, kPicture);
    QPointer<QAbstractItemView> view = m_view;
    // The whole viewport is updated because several rows may share this reference. The QPointer
    // guards against a view that is already gone when the picture settles.
    connect(made, &Core::Ui::ItemPhotoThumbnail::settled, this, [view] {
        if (view)
            view->viewport()->update();
    });
    m_thumbnails.insert(reference, made);
    return made;
}

void EquipmentArticleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &c = Core::Ui::currentScheme();
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Core::Ui::withAlpha(c.primary, 0.08));
        painter->drawRoundedRect(r, 20, 20);
    }

    const QRect picture = pictureRect(r);
    const QVariant reference = index.data(EquipmentListModel::PictureRole);
    Core::Ui::ItemPhotoThumbnail *square =
        thumbnail(reference.isValid() ? reference.toString() : QString());
    painter->save();
    painter->translate(picture.topLeft());
    // DrawChildren without DrawWindowBackground leaves the widget's background out, so the hover
    // tint stays visible around the picture.
    square->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();

    const QRect mark = removeRect(r);
    Core::Ui::icon(Core::Ui::Icon::Close, &Core::Ui::ColorScheme::onSurface, 18)
        .paint(painter, mark.adjusted(9, 9, -9, -9));

    const QFont priceFont = sized(option.font, 14, QFont::Normal);
    const QString price = index.data(EquipmentListModel::PriceRole).toString();
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
    const int priceRight = mark.left() - kGap;
    painter->setFont(priceFont);
    painter->setPen(c.onSurface);
    painter->drawText(QRect(priceRight - priceWidth, r.top(), priceWidth, r.height()),
                      Qt::AlignVCenter | Qt::AlignRight, price);

    // The name and subtitle get what the cost leaves over. In a 400 px row with a 50 px cost, left
    // is 72, priceRight is 340 and width is 340 - 50 - 12 - 72 = 206; longer text is elided.
    const int left = picture.right() + 1 + kGap;
    const int width = priceRight - priceWidth - kGap - left;
    const QFont titleFont = sized(option.font, 16, QFont::DemiBold);
    const QFont subtitleFont = sized(option.font, 12, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
    const QString subtitle = index.data(EquipmentListModel::SubtitleRole).toString();
    const int height = titleMetrics.height() + 4 + subtitleMetrics.height();
    int y = r.center().y() - height / 2 - 1;
    // The name is drawn with the onSurface pen still set for the cost; the subtitle changes it
    // afterwards.
    painter->setFont(titleFont);
    painter->drawText(QRect(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + 4;
    painter->setFont(subtitleFont);
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(QRect(left, y, width, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
    painter->restore();
}

QSize EquipmentArticleDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // 8 + 48 + 8 = 64 px for every row, whatever its text; no width is asked for.
    return QSize(0, kPadding.top() + kPicture + kPadding.bottom());
}

bool EquipmentArticleDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                           const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    const std::optional<QPoint> released = Core::Ui::leftReleaseAt(event);
    if (!released)
        return false;
    const QPoint at = *released;
    // The order decides: the mark comes first, and a tap on the square of an article without a
    // picture falls through to editing.
    if (removeRect(option.rect).contains(at))
        emit removeRequested(index);
    else if (pictureRect(option.rect).contains(at) &&
             index.data(EquipmentListModel::PictureRole).isValid())
        emit pictureRequested(index);
    else
        emit editRequested(index);
    return true;
}

} // namespace Catalog::Ui
