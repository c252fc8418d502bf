/*
 * Offers the catalogue in two forms: a pixmap drawn at once in a given colour, or a QIcon whose
 * SchemeIconEngine draws when asked. The engine comes back to iconPixmap() for its pixels, so both
 * forms share one drawing.
 */
#include "core/ui/kit/icons/icons.h"

#include "core/ui/kit/icons/icondrawings.h"
#include "core/ui/kit/icons/iconpainting.h"
#include "core/ui/kit/icons/schemeiconengine.h"

#include <QPainter>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QPixmap iconPixmap(Icon kind, int size, const QColor &color, qreal devicePixelRatio)
{
    // The lambda holds references to the arguments, so it must run before this function returns.
    return IconPainting::drawIcon(size, devicePixelRatio, color, IconPainting::strokeWidth(kind),
                                  [&](QPainter &p) { IconPainting::paintIcon(p, kind, color); });
}

QIcon icon(Icon kind, ColorRole role, int size)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new SchemeIconEngine(kind, role, size));
}

QIcon iconInColor(Icon kind, const QColor &color, int size)
{
    return QIcon(new SchemeIconEngine(kind, color, size));
}

std::optional<Icon> iconNamed(QStringView name)
{
    // The count must match the list: a larger one leaves blank entries, which an empty name would
    // match as Icon::Help.
    static const std::array<std::pair<QStringView, Icon>, 10> names = {{
        {u"point_of_sale", Icon::PointOfSale},
        {u"calendar_month", Icon::CalendarMonth},
        {u"inventory_2", Icon::Inventory},
        {u"chair", Icon::Chair},
        {u"people", Icon::People},
        {u"account_balance_wallet", Icon::Wallet},
        {u"insights", Icon::Insights},
        {u"request_quote", Icon::RequestQuote},
        {u"settings", Icon::Settings},
        {u"swap_horiz", Icon::SwapHoriz},
    }};
    // The comparison is exact and case-sensitive.
    for (const auto &[known, kind] : names)
        if (known == name)
            return kind;
    return std::nullopt;
}

} // namespace Core::Ui
