/*
 * Hands the texts that the list model gives for its roles to the shared list-row painter, so the
 * customers tab and the picker draw alike and differ only in what their model supplies.
 */
#include "customers/ui/customers/customerlistdelegate.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerlistmodel.h"

using namespace Qt::StringLiterals;

namespace Customers::Ui {

void CustomerListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
    Core::Ui::paintListRow(
        painter, option,
        Core::Ui::icon(Core::Ui::Icon::Person, &Core::Ui::ColorScheme::onSurfaceVariant),
        {.title = index.data(Qt::DisplayRole).toString(),
         .subtitle = index.data(CustomerListModel::SubtitleRole).toString(),
         .trailing = index.data(CustomerListModel::DebtRole).toString(),
         .trailingColor = colors.error});
}

QSize CustomerListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Asks for no width of its own; the height is the same for all rows, which the picker's
    // uniform item sizes rely on.
    return QSize(0, Core::Ui::kListRowHeight);
}

} // namespace Customers::Ui
