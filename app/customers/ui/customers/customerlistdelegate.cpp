#include "customers/ui/customers/customerlistdelegate.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerlistmodel.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

constexpr int kRowHeight = 64;
constexpr int kIconSize = 24;
constexpr int kPadding = 16;

} // namespace

void CustomerListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.surfaceContainerHigh);
        painter->drawRoundedRect(r.adjusted(4, 2, -4, -2), 12, 12);
    }

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap icon =
        Core::Ui::namedIconPixmap(u"person"_s, kIconSize, colors.onSurfaceVariant, ratio);
    painter->drawPixmap(r.left() + kPadding, r.center().y() - kIconSize / 2, icon);

    int right = r.right() - kPadding;
    const QString debt = index.data(CustomerListModel::DebtRole).toString();
    QFont base = option.font;
    if (!debt.isEmpty()) {
        QFont bold = base;
        bold.setBold(true);
        painter->setFont(bold);
        const int width = QFontMetrics(bold).horizontalAdvance(debt);
        painter->setPen(colors.error);
        painter->drawText(QRect(right - width, r.top(), width, r.height()),
                          Qt::AlignVCenter | Qt::AlignRight, debt);
        right -= width + kPadding;
    }

    const int left = r.left() + kPadding + kIconSize + kPadding;
    const QString subtitle = index.data(CustomerListModel::SubtitleRole).toString();
    QFont title = base;
    if (base.pointSizeF() > 0)
        title.setPointSizeF(base.pointSizeF() * 1.1);
    else
        title.setPixelSize(qRound(base.pixelSize() * 1.1));
    title.setBold(true);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics subtitleMetrics(base);
    const int textHeight =
        titleMetrics.height() + (subtitle.isEmpty() ? 0 : 2 + subtitleMetrics.height());
    int y = r.center().y() - textHeight / 2;
    painter->setFont(title);
    painter->setPen(colors.onSurface);
    const QString name = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                 Qt::ElideRight, right - left);
    painter->drawText(QRect(left, y, right - left, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!subtitle.isEmpty()) {
        y += titleMetrics.height() + 2;
        painter->setFont(base);
        painter->setPen(colors.onSurfaceVariant);
        painter->drawText(QRect(left, y, right - left, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(subtitle, Qt::ElideRight, right - left));
    }
    painter->restore();
}

QSize CustomerListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kRowHeight);
}

} // namespace Customers::Ui
