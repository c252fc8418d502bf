/*
 * Lays widgets out from left to right and starts a new line when the next one no longer fits.
 * Places wait in m_places, which Qt sees through count, itemAt and takeAt as one flat list of
 * items. basisWidth says how wide a place wants to be, and arrange turns those widths into lines.
 * heightForWidth runs arrange to measure only and setGeometry runs it to position the items, so
 * the reserved height and the drawn one come from the same calculation.
 */
#include "customers/ui/quotations/wrappingrow.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace Customers::Ui {

WrappingRow::WrappingRow(int minFieldWidth, QWidget *parent)
    : QLayout(parent), m_minFieldWidth(minFieldWidth)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(8);
}

WrappingRow::~WrappingRow()
{
    // A QLayout subclass must delete its own items. This works because takeAt(0) removes exactly
    // one item per call until none is left; the widgets belong to their parent widget, not to the
    // items.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRow::addPlace(QWidget *main, QWidget *under, int stretch, bool centred)
{
    addChildWidget(main);
    // A negative stretch becomes 0, so the sum of stretches in arrange cannot be reduced by it.
    Place place{new QWidgetItem(main), nullptr, std::max(0, stretch), centred};
    if (under) {
        addChildWidget(under);
        place.under = new QWidgetItem(under);
    }
    m_places << place;
    invalidate();
}

void WrappingRow::addItem(QLayoutItem *item)
{
    // Items that arrive through the generic QLayout calls get the Place defaults: stretch 1,
    // nothing under them, not centred.
    m_places << Place{item};
    invalidate();
}

// The items are counted place by place: the main item, then the one under it.
QLayoutItem *WrappingRow::itemAt(int index) const
{
    for (const Place &place : m_places) {
        if (index == 0)
            return place.main;
        --index;
        if (place.under) {
            if (index == 0)
                return place.under;
            --index;
        }
    }
    // QLayout expects a null pointer past the end; that is how callers iterating over the items
    // know where to stop.
    return nullptr;
}

QLayoutItem *WrappingRow::takeAt(int index)
{
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        Place &place = m_places[i];
        if (index == 0) {
            // The text under a field goes with it.
            QLayoutItem *main = place.main;
            if (place.under) {
                // The lower item moves up to become the main one, so the place survives and the
                // flat index shifts by one only. With a field and its text, takeAt(0) gives the
                // field and the next takeAt(0) gives the text.
                place.main = place.under;
                place.under = nullptr;
            } else {
                m_places.removeAt(i);
            }
            invalidate();
            return main;
        }
        --index;
        if (place.under) {
            if (index == 0) {
                QLayoutItem *under = place.under;
                place.under = nullptr;
                invalidate();
                return under;
            }
            --index;
        }
    }
    return nullptr;
}

int WrappingRow::count() const
{
    int n = 0;
    for (const Place &place : m_places)
        n += place.under ? 2 : 1;
    return n;
}

// A stretching place asks for the row's field width, or its main item's minimum if larger: with
// 200 and a minimum of 240 it asks for 240. The item under it has no say there, since it can wrap.
// A place with stretch 0 asks for its own hint, widened to the minimum of what lies under it.
int WrappingRow::basisWidth(const Place &place) const
{
    const int own = place.main->sizeHint().width();
    const int under = place.under ? place.under->minimumSize().width() : 0;
    const int natural = std::max(own, under);
    return place.stretch > 0 ? std::max(m_minFieldWidth, place.main->minimumSize().width())
                             : natural;
}

QSize WrappingRow::sizeHint() const
{
    // Everything on one line.
    int width = 0, height = 0;
    for (const Place &place : m_places) {
        // A hidden widget makes its item empty; such a place takes neither width nor gap.
        if (place.main->isEmpty())
            continue;
        width += (width ? spacing() : 0) + basisWidth(place);
        height = std::max(height, place.main->sizeHint().height() +
                                      (place.under ? place.under->sizeHint().height() : 0));
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// Each place counts for at most m_minFieldWidth, so one wide button cannot force the whole row
// wider; arrange narrows it to the line instead. The height is the one needed at that narrow
// width.
QSize WrappingRow::minimumSize() const
{
    // One place a line, the widest deciding.
    int width = 0;
    for (const Place &place : m_places)
        if (!place.main->isEmpty())
            width = std::max(width, std::min(basisWidth(place), m_minFieldWidth));
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

Qt::Orientations WrappingRow::expandingDirections() const
{
    return Qt::Horizontal;
}

int WrappingRow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void WrappingRow::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Lays the places out in `rect` (placing them when `apply`) and gives the height they take.
int WrappingRow::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int gap = spacing();
    QList<const Place *> shown;
    for (const Place &place : m_places)
        if (!place.main->isEmpty())
            shown << &place;

    int y = area.top();
    qsizetype first = 0;
    while (first < shown.size()) {
        // As many places as fit, at least one.
        qsizetype end = first;
        int used = 0;
        while (end < shown.size()) {
            // A place wider than the row is cut to the row's width and gets a line of its own.
            const int basis = std::min(basisWidth(*shown[end]), area.width());
            const int needed = used + (end > first ? gap : 0) + basis;
            // The first place of a line is accepted whatever its width; without that `end` could
            // stay at `first` and the outer loop would never finish. With fields of 200, a gap of
            // 8 and a width of 500, two fit (408) and the third (616) wraps.
            if (end > first && needed > area.width())
                break;
            used = needed;
            ++end;
        }
        int stretches = 0;
        for (qsizetype i = first; i < end; ++i)
            stretches += shown[i]->stretch;
        // With no stretching place on the line, this room stays empty at the right.
        const int spare = std::max(0, area.width() - used);

        // The widths first: a text under a field may wrap to the field's width.
        QList<int> widths;
        int given = 0;
        for (qsizetype i = first; i < end; ++i) {
            const Place &place = *shown[i];
            int width = std::min(basisWidth(place), area.width());
            if (stretches > 0 && place.stretch > 0) {
                // The last stretching place takes what rounding left.
                const bool last = std::none_of(shown.begin() + i + 1, shown.begin() + end,
                                               [](const Place *p) { return p->stretch > 0; });
                // Integer division drops fractions, so a spare of 100 over three equal stretches
                // gives 33, 33 and then 34, and the line ends flush with the right edge.
                const int share = last ? spare - given : spare * place.stretch / stretches;
                given += share;
                width += share;
            }
            widths << width;
        }
        const auto underHeight = [](const Place &place, int width) {
            if (!place.under || place.under->isEmpty())
                return 0;
            return place.under->hasHeightForWidth() ? place.under->heightForWidth(width)
                                                    : place.under->sizeHint().height();
        };

        // mainHeight is the tallest main item that is not centred, and the centred ones are
        // aligned to it. The line height also counts taller centred items and, place by place, the
        // text below at its final width.
        int mainHeight = 0, lineHeight = 0;
        for (qsizetype i = first; i < end; ++i)
            if (!shown[i]->centred)
                mainHeight = std::max(mainHeight, shown[i]->main->sizeHint().height());
        for (qsizetype i = first; i < end; ++i) {
            const Place &place = *shown[i];
            const int own = place.centred ? place.main->sizeHint().height() : 0;
            lineHeight = std::max(lineHeight, std::max(own, mainHeight) +
                                                  underHeight(place, widths[i - first]));
        }

        int x = area.left();
        for (qsizetype i = first; i < end && apply; ++i) {
            const Place &place = *shown[i];
            const int width = widths[i - first];
            const int own = place.main->sizeHint().height();
            const int height = place.centred ? own : mainHeight;
            // A centred item of height 24 beside fields of 40 starts 8 lower. One taller than the
            // fields starts at the top of the line instead of rising above it.
            const int top = place.centred ? y + std::max(0, (mainHeight - own) / 2) : y;
            place.main->setGeometry(QRect(x, top, width, height));
            if (place.under)
                place.under->setGeometry(QRect(x, top + height, width, underHeight(place, width)));
            x += width + gap;
        }
        // The gap goes between lines only, so the returned height has no trailing space.
        y += lineHeight + (end < shown.size() ? gap : 0);
        first = end;
    }
    return y - area.top() + m.top() + m.bottom();
}

} // namespace Customers::Ui
