/*
 * Draws a list line straight onto a painter, with no child widgets. The delegate reads the icon
 * and texts from the model's roles and hands them to paintListRow(), which can also be called
 * directly with an end colour of its own. listRowItem() fills the roles the delegate reads, so the
 * two must change together. leftReleaseAt() stands apart and only examines an event.
 */
#include "core/ui/kit/page/listrow.h"

#include "core/ui/kit/theme/theme.h"

#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPainter>

namespace Core::Ui {

namespace {

constexpr int kIconSize = 24;
// The same gap stands before the icon, after it, at the right edge and before the end text, so the
// titles start 16 + 24 + 16 = 56 pixels from the row's left.
constexpr int kPadding = 16;

} // namespace

void paintListRow(QPainter *painter, const QStyleOptionViewItem &option, const QIcon &icon,
                  const ListRowTexts &row)
{
    const ColorScheme &colors = currentScheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.surfaceContainerHigh);
        painter->drawRoundedRect(r.adjusted(4, 2, -4, -2), 12, 12);
    }
    // The + 1 makes up for QRect::center() rounding down: in a row from 0 to 63 the centre is 31,
    // so the icon starts at 31 - 12 + 1 = 20 and has 20 pixels above and below.
    icon.paint(painter, QRect(r.left() + kPadding, r.center().y() - kIconSize / 2 + 1, kIconSize,
                              kIconSize));

    int right = r.right() - kPadding;
    const QFont base = option.font;
    // The end text is drawn first at its full width; `right` then moves left past it, and the
    // titles are elided to what remains.
    if (!row.trailing.isEmpty()) {
        QFont bold = base;
        bold.setBold(true);
        painter->setFont(bold);
        const int width = QFontMetrics(bold).horizontalAdvance(row.trailing);
        painter->setPen(row.trailingColor.isValid() ? row.trailingColor : colors.onSurface);
        painter->drawText(QRect(right - width, r.top(), width, r.height()),
                          Qt::AlignVCenter | Qt::AlignRight, row.trailing);
        right -= width + kPadding;
    }

    const int left = r.left() + kPadding + kIconSize + kPadding;
    QFont title = base;
    // pointSizeF() is -1 for a font set in pixels; such a font is scaled by its pixel size
    // instead.
    if (base.pointSizeF() > 0)
        title.setPointSizeF(base.pointSizeF() * 1.1);
    else
        title.setPixelSize(qRound(base.pixelSize() * 1.1));
    title.setBold(true);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics subtitleMetrics(base);
    // Title and subtitle are centred as one block, 2 pixels apart; without a subtitle the title is
    // centred alone.
    const int textHeight =
        titleMetrics.height() + (row.subtitle.isEmpty() ? 0 : 2 + subtitleMetrics.height());
    int y = r.center().y() - textHeight / 2;
    painter->setFont(title);
    painter->setPen(colors.onSurface);
    painter->drawText(QRect(left, y, right - left, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, right - left));
    if (!row.subtitle.isEmpty()) {
        y += titleMetrics.height() + 2;
        painter->setFont(base);
        painter->setPen(colors.onSurfaceVariant);
        painter->drawText(QRect(left, y, right - left, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(row.subtitle, Qt::ElideRight, right - left));
    }
    painter->restore();
}

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    paintListRow(painter, option, index.data(Qt::DecorationRole).value<QIcon>(),
                 {.title = index.data(Qt::DisplayRole).toString(),
                  .subtitle = index.data(SubtitleRole).toString(),
                  .trailing = index.data(TrailingRole).toString(),
                  .trailingColor = QColor()});
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // As wide as the list: the texts are elided to it.
    return QSize(0, kListRowHeight);
}

std::optional<QPoint> leftReleaseAt(const QEvent *event)
{
    // The type is checked first because the cast below holds only for a mouse event.
    if (event->type() != QEvent::MouseButtonRelease)
        return std::nullopt;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return std::nullopt;
    return mouse->position().toPoint();
}

QListWidgetItem *listRowItem(const QIcon &icon, const QString &title, const QString &subtitle,
                             const QString &trailing)
{
    auto *item = new QListWidgetItem(icon, title);
    item->setData(ListRowDelegate::SubtitleRole, subtitle);
    item->setData(ListRowDelegate::TrailingRole, trailing);
    return item;
}

} // namespace Core::Ui
