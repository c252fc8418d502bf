#include "sale/ui/sale/catalogitemmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A keystroke hands the grid a new list of rows: the model tells the view which rows came and went
// (no reset, so the view keeps its state), and the tester checks every signal against the rows.
TEST(CatalogItemModel, ShowsEachFilteredListWithoutAReset)
{
    const auto catalog = std::make_shared<const Sale::SellableCatalog>(
        Core::Json::parse(R"([{"id":"p0","nombre":"Agua"},{"id":"p1","nombre":"Pan"},
                             {"id":"p2","nombre":"Leche"},{"id":"p3","nombre":"Queso"},
                             {"id":"p4","nombre":"Jabón"}])"),
        Core::Json::array(), Core::Json::array());
    Sale::CatalogItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setCatalog(catalog, {0, 1, 2, 3, 4});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    struct Step
    {
        std::vector<int> shown;
        bool changed;
        const char *names;
    };
    const Step steps[] = {
        {{1, 3}, true, "Pan,Queso"},
        {{1, 3}, false, "Pan,Queso"},
        {{0, 2, 3, 4}, true, "Agua,Leche,Queso,Jabón"},
        {{}, true, ""},
        {{4}, true, "Jabón"},
        {{0, 1, 2, 3, 4}, true, "Agua,Pan,Leche,Queso,Jabón"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.names);
        EXPECT_EQ(model.setShown(step.shown), step.changed);
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names << model.index(row).data().toString();
            EXPECT_EQ(model.index(row).data(Sale::CatalogItemModel::RowIndexRole).toInt(),
                      step.shown[size_t(row)]);
        }
        EXPECT_EQ(names.join(u','), QString::fromUtf8(step.names));
    }
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
