#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <optional>

class QListWidgetItem;

namespace Core::Ui {

// What one line of a list shows: an icon, a title over an optional subtitle, and an optional text
// at the end (a price, a total, a debt).
struct ListRowTexts
{
    QString title;
    QString subtitle;
    QString trailing;
    QColor trailingColor; // invalid: the scheme's text colour
};

// Paints `row` with `icon` into `option.rect`, in the colours of the scheme in use.
void paintListRow(QPainter *painter, const QStyleOptionViewItem &option, const QIcon &icon,
                  const ListRowTexts &row);

// The height of such a line.
inline constexpr int kListRowHeight = 64;

// Paints the lines of a list whose model gives the title (display role), the icon (decoration
// role), the subtitle and the text at the end; a picker's QListWidget lines come from
// listRowItem().
class ListRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, TrailingRole };
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Where a delegate's editor event let go of the left button (the point in the view's viewport);
// nothing for any other event. Lines with parts of their own (a switch, a mark) answer on it.
std::optional<QPoint> leftReleaseAt(const QEvent *event);

// A list line for ListRowDelegate.
QListWidgetItem *listRowItem(const QIcon &icon, const QString &title, const QString &subtitle,
                             const QString &trailing);

} // namespace Core::Ui
