#include "sale/ui/sale/cataloggridview.h"

#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A grid of many tiles at a few widths: every tile sits where the view says it does, the tile
// under a point is the one drawn there, and scrolling to the end brings the last tile into view
// (also after the result shrinks to a few tiles).
TEST(CatalogGridView, PlacesFindsAndScrollsToEveryTile)
{
    struct Case
    {
        int width;
        int tiles;
        int columns;
    };
    const Case cases[] = {{720, 1000, 3}, {1200, 100000, 5}, {250, 7, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        QStringList names;
        for (int i = 0; i < c.tiles; ++i)
            names << QString::number(i);
        QStringListModel model(names);
        Sale::CatalogGridView view;
        view.setFrameShape(QFrame::NoFrame);
        view.setModel(&model);
        view.resize(c.width, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // As the sale screen sizes its cells: the columns fill the viewport, a little room left.
        const int cell = (view.viewport()->width() - 24) / c.columns;
        view.setGridSize(QSize(cell, 90));
        QCoreApplication::processEvents();

        const QRect second = view.visualRect(model.index(1));
        if (c.columns > 1)
            EXPECT_EQ(second.topLeft(), QPoint(cell, 0));
        else
            EXPECT_EQ(second.topLeft(), QPoint(0, 90));
        EXPECT_EQ(view.indexAt(second.center()), model.index(1));
        EXPECT_FALSE(view.indexAt(QPoint(cell * c.columns + 1, 5)).isValid());

        const QModelIndex last = model.index(c.tiles - 1);
        view.scrollTo(last);
        const QRect shown = view.visualRect(last);
        EXPECT_TRUE(view.viewport()->rect().contains(shown)) << shown.y();
        EXPECT_EQ(view.indexAt(shown.center()), last);
        EXPECT_FALSE(view.indexAt(shown.center() + QPoint(0, 90)).isValid());

        // A shorter result: the scroll range follows and the first tile is back at the top.
        model.setStringList(names.mid(0, 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.visualRect(model.index(0)).topLeft(), QPoint(0, 0));
    }
}

} // namespace
