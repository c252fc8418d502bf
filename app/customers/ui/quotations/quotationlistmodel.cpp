/*
 * Serves a JSON array of quotations as a flat list and paints each entry as an icon, two lines of
 * text and an amount. The model stores the raw rows with one moment in time and works out title,
 * subtitle, amount and status on every request. The delegate reads the quotation through the
 * model's roles alone and chooses icon and colours by comparing the status text, so "cobrada" and
 * "vigente" here must match what quotationStatus returns.
 */
#include "customers/ui/quotations/quotationlistmodel.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/quotations/quotationlist.h"
#include "customers/quotations/quotationtexts.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

const QColor kValid(0x38, 0x8E, 0x3C);
const QColor kGrey(0x9E, 0x9E, 0x9E);
// The painter takes 10 pixels off the top and bottom, so 64 leaves 44: 22 for the title and 22 for
// the subtitle.
constexpr int kRowHeight = 64;

} // namespace

void QuotationListModel::setRows(Core::Json rows, QDateTime now)
{
    beginResetModel();
    // Anything but an array becomes an empty one, so rowCount() and data() can rely on counting
    // and indexing by position.
    m_rows = rows.is_array() ? std::move(rows) : Core::Json::array();
    // Status and subtitle are judged against this moment until the next call, so a row does not
    // change status merely because time passes.
    m_now = std::move(now);
    endResetModel();
}

int QuotationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuotationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Core::Json &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return quotationFolio(qint64(Core::number(row, "folio"))) + u" · "_s +
               Core::text(row, "cliente_nombre");
    case SubtitleRole:
        return quotationRowSubtitle(row, m_now);
    case AmountRole:
        return quotationRowAmount(row);
    case StatusRole:
        return quotationStatus(row, m_now);
    default:
        return {};
    }
}

void QuotationListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
    const QString status = index.data(QuotationListModel::StatusRole).toString();
    const bool charged = status == u"cobrada"_s;
    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, colors.surfaceContainerHigh);
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    // Any status other than the two named gets the clock icon in grey, so a newly added status
    // would look expired.
    const Core::Ui::Icon kind = charged                  ? Core::Ui::Icon::CheckCircleOutline
                                : status == u"vigente"_s ? Core::Ui::Icon::RequestQuote
                                                         : Core::Ui::Icon::LockClock;
    Core::Ui::iconInColor(kind, status == u"vigente"_s ? kValid : kGrey)
        .paint(painter, QRect(r.left(), r.center().y() - 12, 24, 24));

    QFont amountFont = option.font;
    amountFont.setBold(true);
    const QString amount = index.data(QuotationListModel::AmountRole).toString();
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    // The amount is measured first, in bold, and the texts get what is left. In a row 400 wide
    // with an amount of 80, that is 368 - 40 - 80 - 16 = 232.
    const QRect texts(r.left() + 40, r.top() + 10, r.width() - 40 - amountWidth - 16,
                      r.height() - 20);
    const QColor main = charged ? kGrey : colors.onSurface;
    const QColor muted = charged ? kGrey : colors.onSurfaceVariant;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(main);
    painter->drawText(
        texts.adjusted(0, 0, 0, -texts.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, texts.width()));
    QFont small = option.font;
    // A font sized in pixels reports a point size of -1; the subtitle then keeps the full size.
    if (option.font.pointSizeF() > 0)
        small.setPointSizeF(option.font.pointSizeF() * 0.9);
    painter->setFont(small);
    painter->setPen(muted);
    const QString subtitle = index.data(QuotationListModel::SubtitleRole).toString();
    painter->drawText(texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      fittedSubtitle(subtitle, QFontMetrics(small), texts.width()));
    painter->setFont(amountFont);
    painter->setPen(main);
    painter->drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()),
                      Qt::AlignRight | Qt::AlignVCenter, amount);
    painter->setPen(colors.outlineVariant);
    // Starts at 16 + 40 = 56, level with the texts rather than the icon.
    painter->drawLine(option.rect.bottomLeft() + QPoint(56, 0), option.rect.bottomRight());
    painter->restore();
}

// Drops whole parts before cutting into words: "a · b · c" becomes "b · c", then "b", and only
// then is "b" elided. The separator must match the one in the subtitle, or the text counts as a
// single part and is just elided.
QString QuotationListDelegate::fittedSubtitle(const QString &subtitle, const QFontMetrics &metrics,
                                              int width)
{
    const QString separator = u" · "_s;
    QStringList parts = subtitle.split(separator);
    const auto tooWide = [&] { return metrics.horizontalAdvance(parts.join(separator)) > width; };
    if (parts.size() > 1 && tooWide())
        parts.removeFirst(); // when it was made
    while (parts.size() > 1 && tooWide())
        parts.removeLast(); // what follows the status and its date
    return metrics.elidedText(parts.join(separator), Qt::ElideRight, width);
}

QSize QuotationListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: the list gives each row the view's width, so a narrowed window never
    // scrolls sideways and the amount stays at the right edge.
    return {1, kRowHeight};
}

} // namespace Customers::Ui
