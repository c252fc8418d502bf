#include "contrast.h"
#include "core/ui/kit/theme/theme.h"
#include "sale/ui/sale/catalogitemdelegate.h"
#include "sale/ui/sale/catalogitemmodel.h"
#include "support.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// One tile of the sale screen's grid as it is painted, for a product that shows its stock or not.
QImage paintedTile(bool showsStock)
{
    const Core::Json products = *Core::parseJson(
        QByteArray(
            R"([{"id":"carne","nombre":"Carne molida","precio":120,"unidad":"kg","inventariable":)") +
        (showsStock ? "true" : "false") + R"(,"inventario":[{"existencia":5}]}])");
    auto catalog =
        std::make_shared<Sale::SellableCatalog>(products, Core::Json::array(), Core::Json::array());
    QListView view;
    Sale::CatalogItemModel model;
    model.setCatalog(catalog, {0});
    view.setModel(&model);
    view.setItemDelegate(new Sale::CatalogItemDelegate(&view, nullptr));
    view.setFrameShape(QFrame::NoFrame);
    view.resize(380, Sale::CatalogItemDelegate::TileHeight + 8);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The stock line under a product's name is text: 4.5:1 against its tile in both schemes. The
// pixels the stock line adds to the tile are measured against what the tile shows there without.
TEST(CatalogTile, TheStockLineIsReadableInBothSchemes)
{
    Core::Ui::installTheme();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Core::Ui::setColorSchemeOverride(dark);
        const QImage with = paintedTile(true);
        const QImage without = paintedTile(false);
        ASSERT_EQ(with.size(), without.size());
        double best = 1;
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++changed;
                    best =
                        std::max(best, contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
                }
        EXPECT_GT(changed, 20); // the line was painted
        EXPECT_GE(best, 4.5);
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

// The tiles' cards and placeholders are drawn once and then copied: the same grid, switched to the
// other scheme, paints them in that scheme's colours, not in the ones it drew first.
TEST(CatalogTile, FollowsTheSchemeAfterItWasPainted)
{
    Core::Ui::installTheme();
    const Core::Json products = *Core::parseJson(QByteArray(
        R"([{"id":"a","nombre":"Agua","precio":10},{"id":"b","nombre":"Pan","precio":5}])"));
    auto catalog =
        std::make_shared<Sale::SellableCatalog>(products, Core::Json::array(), Core::Json::array());
    QListView view;
    Sale::CatalogItemModel model;
    model.setCatalog(catalog, {0, 1});
    view.setModel(&model);
    view.setItemDelegate(new Sale::CatalogItemDelegate(&view, nullptr));
    view.setFrameShape(QFrame::NoFrame);
    view.resize(380, 2 * (Sale::CatalogItemDelegate::TileHeight + 8));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Core::Ui::setColorSchemeOverride(dark);
        settle();
        const QImage painted = view.viewport()->grab().toImage();
        const QPalette palette = Core::Ui::schemePalette(dark);
        // Between the picture and the name: the card's own colour. Inside the picture's square
        // and off its basket: the placeholder's.
        for (const int row : {0, 1}) {
            const QPoint tile = view.visualRect(model.index(row)).topLeft();
            EXPECT_EQ(painted.pixelColor(tile + QPoint(90, 40)).rgb(),
                      palette.color(QPalette::Base).rgb());
            EXPECT_EQ(painted.pixelColor(tile + QPoint(20, 14)).rgb(),
                      palette.color(QPalette::AlternateBase).rgb());
        }
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

} // namespace
