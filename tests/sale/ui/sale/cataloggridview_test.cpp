#include "sale/ui/sale/cataloggridview.h"
#include "sale/ui/sale/catalogitemmodel.h"
#include "support.h"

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
        if (c.columns > 1) {
            EXPECT_EQ(second.topLeft(), QPoint(cell, 0));
        } else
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

// Counts the paint events of one widget.
class Paints final : public QObject
{
public:
    explicit Paints(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Each keystroke's result is painted once: a grid that laid its items out again after the result
// came painted every result twice, the second time on a later turn of the event loop, so one
// keystroke's cost ran on into the next one. The tiles painted are the new result's, and a new
// catalog (a reset, as many rows as before) is painted too.
TEST(CatalogGridView, PaintsEachNewResultOnce)
{
    Core::Json products = Core::Json::array();
    for (int i = 0; i < 400; ++i)
        products.push_back({{"id", "p" + std::to_string(i)}, {"nombre", std::to_string(i)}});
    const auto catalog = std::make_shared<const Sale::SellableCatalog>(
        products, Core::Json::array(), Core::Json::array());
    const auto rows = [](int first, int count) {
        std::vector<int> shown(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            shown[size_t(i)] = first + i;
        return shown;
    };
    Sale::CatalogItemModel model;
    model.setCatalog(catalog, rows(0, 400));
    Sale::CatalogGridView view;
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the viewport keeps its width
    view.setModel(&model);
    view.resize(600, 400);
    view.setGridSize(QSize(190, 90));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TestSupport::settle();
    const Paints paints(view.viewport());

    struct Step
    {
        const char *name;
        int first;
        int count;
        int topLeftRow; // what the first tile shows
    };
    const Step steps[] = {
        {"fewer", 100, 60, 100}, {"more", 10, 300, 10}, {"as many, other rows", 50, 300, 50},
        {"a few", 3, 2, 3},      {"none", 0, 0, -1},    {"all", 0, 400, 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = paints.count;
        ASSERT_TRUE(model.setShown(rows(step.first, step.count)));
        TestSupport::settle();
        EXPECT_EQ(paints.count - before, 1);
        const QModelIndex first = view.indexAt(QPoint(5, 5));
        EXPECT_EQ(first.isValid() ? first.data(Sale::CatalogItemModel::RowIndexRole).toInt() : -1,
                  step.topLeftRow);
        EXPECT_EQ(view.verticalScrollBar()->maximum(),
                  std::max(0, (step.count + 2) / 3 * 90 - view.viewport()->height()));
    }

    const int before = paints.count;
    model.setCatalog(catalog, rows(1, 400 - 1));
    TestSupport::settle();
    EXPECT_GE(paints.count - before, 1);
}

} // namespace
