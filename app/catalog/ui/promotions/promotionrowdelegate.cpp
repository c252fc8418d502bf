/*
 * Draws a promotion row and turns taps on it into signals. The same rectangle and font helpers
 * serve painting, measuring and hit testing, which keeps the drawn marks, the row's height and the
 * tap areas in agreement; a change of size belongs in the constants or helpers. Painting reads the
 * model's roles, and a tap changes nothing in the model: the listener acts on the signal, and the
 * row looks the same until the model does.
 */
#include "catalog/ui/promotions/promotionrowdelegate.h"

#include "catalog/ui/promotions/promotionlistmodel.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace Catalog::Ui {

namespace {

constexpr int kPadding = 8;
constexpr int kMark = 24;
constexpr int kControl = 36; // the menu mark's and the switch's squares
constexpr int kGap = 6;
constexpr int kBetween = 4; // the room under each line

// The part of the item's rectangle the line is drawn in.
QRect lineRect(const QRect &rect)
{
    return rect.adjusted(0, 0, 0, -kBetween);
}

QFont titleFont(QFont font)
{
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont subtitleFont(QFont font)
{
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

void paintTag(QPainter *painter, QPoint at, const QColor &color)
{
    // The points below lie in a square of kMark pixels whose corner is `at`; save and restore keep
    // the shift out of the row's later drawing.
    painter->save();
    painter->translate(at);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPolygon(QPolygonF({{3, 3}, {13, 3}, {21, 11}, {13, 21}, {3, 11}}));
    painter->setBrush(Qt::white);
    painter->drawEllipse(QPointF(8, 8), 2, 2);
    painter->restore();
}

} // namespace

PromotionRowDelegate::PromotionRowDelegate(QAbstractItemView *view, bool withSwitch)
    : QStyledItemDelegate(view), m_view(view), m_withSwitch(withSwitch)
{
}

QRect PromotionRowDelegate::menuRect(const QRect &item)
{
    const QRect rect = lineRect(item);
    return QRect(rect.right() - kPadding - kControl + 1, rect.center().y() - kControl / 2 + 1,
                 kControl, kControl);
}

QRect PromotionRowDelegate::switchRect(const QRect &rect)
{
    // Takes the whole item rectangle, since menuRect trims it; passing a trimmed one would move
    // the square up.
    return menuRect(rect).translated(-kControl - kGap, 0);
}

int PromotionRowDelegate::textWidth(int lineWidth) const
{
    const int controls = kControl + (m_withSwitch ? kControl + kGap : 0);
    return lineWidth - 2 * kPadding - kMark - 2 * kGap - controls;
}

void PromotionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &c = Core::Ui::currentScheme();
    const QRect r = lineRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool inForce = index.data(PromotionListModel::InForceRole).toBool();
    paintTag(painter, QPoint(r.left() + kPadding, r.center().y() - kMark / 2 + 1),
             inForce ? QColor(76, 175, 80) : QColor(158, 158, 158));

    const int left = r.left() + kPadding + kMark + kGap;
    const int width = textWidth(r.width());
    const QFont title = titleFont(option.font), subtitle = subtitleFont(option.font);
    const QFontMetrics titleMetrics(title), subtitleMetrics(subtitle);
    const QString subtitleText = index.data(PromotionListModel::SubtitleRole).toString();
    // The tall rectangle leaves the height free, so the text wraps on width alone and its real
    // height can be used to centre name and subtitle as one block.
    const QRect wrapped =
        subtitleMetrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, subtitleText);
    const int height = titleMetrics.height() + 6 + wrapped.height();
    int y = r.center().y() - height / 2 + 1;
    painter->setFont(title);
    painter->setPen(c.onSurface);
    painter->drawText(QRect(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + 6;
    painter->setFont(subtitle);
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(QRect(left, y, width, wrapped.height()), Qt::AlignLeft | Qt::TextWordWrap,
                      subtitleText);

    if (m_withSwitch) {
        QStyleOptionButton box;
        box.initFrom(m_view ? static_cast<QWidget *>(m_view->viewport()) : nullptr);
        const QRect square = switchRect(option.rect);
        const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect =
            QRect(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
        // Assigned rather than added, which drops the state initFrom took from the viewport; the
        // list's own focus or hover would otherwise reach every switch.
        box.state = QStyle::State_Enabled |
                    (index.data(PromotionListModel::ActiveRole).toBool() ? QStyle::State_On
                                                                         : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter,
                                             m_view ? m_view->viewport() : nullptr);
    }
    Core::Ui::icon(Core::Ui::Icon::MoreVert, &Core::Ui::ColorScheme::onSurface, 20)
        .paint(painter, menuRect(option.rect).adjusted(8, 8, -8, -8));
    painter->restore();
}

QSize PromotionRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The subtitle wraps to the width of the list.
    const int lineWidth = m_view ? m_view->viewport()->width() : 600;
    const QFontMetrics titleMetrics(titleFont(option.font)),
        subtitleMetrics(subtitleFont(option.font));
    // A very narrow list would give a negative width, as 100 - 130 = -30 with the switch; the
    // minimum of 40 keeps the wrap usable.
    const QRect wrapped = subtitleMetrics.boundingRect(
        QRect(0, 0, std::max(40, textWidth(lineWidth)), 10000), Qt::TextWordWrap,
        index.data(PromotionListModel::SubtitleRole).toString());
    const int texts = titleMetrics.height() + 6 + wrapped.height();
    // Short texts still leave room for the controls: the least height is 16 + 36 + 4 = 56.
    return QSize(0, 2 * kPadding + std::max(kControl, texts) + kBetween);
}

bool PromotionRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const std::optional<QPoint> released = Core::Ui::leftReleaseAt(event);
    if (!released)
        return false;
    const QPoint at = *released;
    if (menuRect(option.rect).contains(at)) {
        const QPoint below = menuRect(option.rect).bottomLeft();
        emit menuRequested(index, m_view ? m_view->viewport()->mapToGlobal(below) : below);
    } else if (m_withSwitch && switchRect(option.rect).contains(at)) {
        // Sends the state wanted, not the present one. Without a switch, a tap in its place opens
        // the promotion.
        emit switchToggled(index, !index.data(PromotionListModel::ActiveRole).toBool());
    } else {
        emit openRequested(index);
    }
    return true;
}

} // namespace Catalog::Ui
