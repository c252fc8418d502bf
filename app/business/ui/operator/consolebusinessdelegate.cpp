#include "business/ui/operator/consolebusinessdelegate.h"

#include "business/ui/operator/consolebusinessmodel.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

constexpr int kHeight = 118;
constexpr int kBetween = 8; // the room under each card
constexpr int kPadding = 16;
constexpr int kIcon = 28;
constexpr int kGap = 16;
constexpr int kButtonHeight = 36;
constexpr int kButtonWidth = 96;
constexpr QSize kSwitch(52, 32);

QRect cardRect(const QRect &rect)
{
    return rect.adjusted(0, 0, 0, -kBetween);
}

QFont titleFont(QFont font)
{
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont lineFont(QFont font)
{
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

QFont labelFont(QFont font)
{
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

// A switch of the scheme: the filled track with the thumb at the right when on, the outlined
// track with a small thumb at the left when off.
void paintSwitch(QPainter *painter, const QRect &rect, bool on, const Core::Ui::ColorScheme &c)
{
    const QRectF track = QRectF(rect).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter->setPen(on ? QPen(Qt::NoPen) : QPen(c.outline, 2));
    painter->setBrush(on ? c.primary : c.surfaceContainerHighest);
    painter->drawRoundedRect(track, radius, radius);
    const qreal thumb = on ? 24 : 16;
    const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? c.onPrimary : c.outline);
    painter->drawEllipse(centre, thumb / 2, thumb / 2);
}

} // namespace

QRect ConsoleBusinessDelegate::openButtonRect(const QRect &rect)
{
    const QRect card = cardRect(rect);
    return QRect(card.left() + kPadding + kIcon + kGap,
                 card.bottom() - kPadding - kButtonHeight + 1, kButtonWidth, kButtonHeight);
}

QRect ConsoleBusinessDelegate::switchRect(const QRect &rect)
{
    const QRect button = openButtonRect(rect);
    const QRect card = cardRect(rect);
    return QRect(QPoint(card.right() - kPadding - kSwitch.width() + 1,
                        button.center().y() - kSwitch.height() / 2 + 1),
                 kSwitch);
}

void ConsoleBusinessDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &c = Core::Ui::currentScheme();
    const QRect card = cardRect(option.rect);
    const bool active = index.data(ConsoleBusinessModel::ActiveRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_MouseOver ? c.surfaceContainerHigh
                                                             : c.surfaceContainerLow);
    painter->drawRoundedRect(card, 12, 12);

    Core::Ui::icon(Core::Ui::Icon::Shop,
                   active ? &Core::Ui::ColorScheme::primary : &Core::Ui::ColorScheme::outline,
                   kIcon)
        .paint(painter, QRect(card.left() + kPadding, card.top() + kPadding, kIcon, kIcon));

    const int left = card.left() + kPadding + kIcon + kGap;
    const int width = card.right() - kPadding - left;
    const QFont title = titleFont(option.font), line = lineFont(option.font);
    const QFontMetrics titleMetrics(title), lineMetrics(line);
    int y = card.top() + kPadding;
    painter->setFont(title);
    painter->setPen(c.onSurface);
    painter->drawText(QRect(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + 4;
    painter->setFont(line);
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(QRect(left, y, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(index.data(ConsoleBusinessModel::LineRole).toString(),
                                             Qt::ElideRight, width));

    // The tonal button.
    const QRect button = openButtonRect(option.rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.secondaryContainer);
    painter->drawRoundedRect(button, kButtonHeight / 2.0, kButtonHeight / 2.0);
    painter->setFont(labelFont(option.font));
    painter->setPen(c.onSecondaryContainer);
    painter->drawText(button, Qt::AlignCenter, u"Abrir"_s);

    // "Activo" and the switch at the right end.
    const QRect toggle = switchRect(option.rect);
    const QFontMetrics labelMetrics(labelFont(option.font));
    const QString label = u"Activo"_s;
    const int labelWidth = labelMetrics.horizontalAdvance(label);
    painter->setPen(c.onSurface);
    painter->drawText(
        QRect(toggle.left() - 12 - labelWidth, toggle.top(), labelWidth, toggle.height()),
        Qt::AlignRight | Qt::AlignVCenter, label);
    paintSwitch(painter, toggle, active, c);
    painter->restore();
}

QSize ConsoleBusinessDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // As wide as the list: the texts are elided to it. One height for all, so thousands of
    // entries lay out at once.
    return QSize(0, kHeight + kBetween);
}

bool ConsoleBusinessDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const std::optional<QPoint> released = Core::Ui::leftReleaseAt(event);
    if (!released || !cardRect(option.rect).contains(*released))
        return false;
    if (switchRect(option.rect).contains(*released))
        emit switchToggled(index, !index.data(ConsoleBusinessModel::ActiveRole).toBool());
    else
        emit openRequested(index);
    return true;
}

} // namespace Business::Ui
