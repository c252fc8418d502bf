#include "business/panels/balancecards.h"
#include "business/panels/donutchart.h"
#include "business/panels/monthlynetstate.h"
#include "business/panels/monthnet.h"
#include "business/panels/panelgrid.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Business::Panels::BalanceCards;
using Business::Panels::DonutChart;
using Business::Panels::MonthlyNetState;
using Business::Panels::MonthNet;
using Business::Panels::PanelGrid;
using Core::Json;

namespace {

TEST(DonutChart, ChartSideAndGapFollowTheCardWidth)
{
    struct Case
    {
        double width, side, gap;
    };
    for (const Case c : {Case{300, 104, 12}, Case{190, 90, 12}, Case{600, 160, 20},
                         Case{419, 151.6, 12}, Case{420, 152, 20}, Case{0, 90, 12}}) {
        SCOPED_TRACE(c.width);
        const DonutChart chart({}, {}, c.width);
        EXPECT_DOUBLE_EQ(chart.chartSide(), c.side);
        EXPECT_EQ(chart.gap(), c.gap);
    }
    EXPECT_EQ(DonutChart({}, {}, std::numeric_limits<double>::quiet_NaN()).gap(), 20);
}

TEST(DonutChart, PercentagesRoundHalvesUpAndNeedNotAddUpToAHundred)
{
    struct Case
    {
        const char *name;
        std::vector<double> values;
        std::vector<int> percentages;
    };
    for (const Case &c :
         {Case{"thirds", {1, 1, 1}, {33, 33, 33}},
          Case{"halves round away from zero", {1, 7}, {13, 88}}, Case{"one share", {250}, {100}},
          Case{"a refund keeps its own share", {150, -50}, {150, -50}},
          Case{"nothing", {0, 0}, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        const DonutChart chart({u"a"_s, u"b"_s, u"c"_s}, c.values, 300);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(chart.percentage(int(i)), c.percentages[i]) << i;
    }
}

TEST(DonutChart, HeadingAndLegendLines)
{
    const DonutChart sum({u"Centro"_s, u"Norte"_s}, {100, 50}, 300);
    EXPECT_EQ(sum.heading(u"Ingresos brutos"_s), u"Ingresos brutos · $150.00"_s);
    EXPECT_EQ(sum.legendLine(0), u"Centro [67%] $100.00"_s);
    EXPECT_EQ(sum.legendLine(1), u"Norte [33%] $50.00"_s);

    const DonutChart net({u"Ingresos"_s, u"Egresos"_s}, {2000, 500}, 300, 1500, u"neto"_s);
    EXPECT_EQ(net.heading(u"Dinero en general"_s), u"Dinero en general · neto $1,500.00"_s);

    const DonutChart empty({u"Centro"_s}, {0}, 300);
    EXPECT_FALSE(empty.hasData());
    EXPECT_EQ(empty.legendLine(0), u"Centro [0%] $0.00"_s);
    EXPECT_FALSE(DonutChart({}, {}, 300).hasData());
}

// A refund is a negative share: the pie leaves it out and the others fill the whole circle, so no
// slice runs backwards over its neighbour.
TEST(DonutChart, SlicesSkipSharesNotAboveZeroAndFillTheCircle)
{
    const auto slices = DonutChart::slicesOf({300, -100, 0, 100});
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].share, 0);
    EXPECT_DOUBLE_EQ(slices[0].startDegrees, 0);
    EXPECT_DOUBLE_EQ(slices[0].sweepDegrees, 270);
    EXPECT_EQ(slices[1].share, 3);
    EXPECT_DOUBLE_EQ(slices[1].startDegrees, 270);
    EXPECT_DOUBLE_EQ(slices[1].sweepDegrees, 90);
    EXPECT_TRUE(DonutChart::slicesOf({-5, 0}).empty());
}

TEST(BalanceCards, ThreeCardsFromTheRowsInTheirOrder)
{
    Json rows = Json::array();
    for (int i = 0; i < 9; ++i)
        rows.push_back({{"tenant_id", "t" + std::to_string(i)},
                        {"nombre", "Negocio " + std::to_string(i)},
                        {"ingresos", 100},
                        {"egresos", 50}});
    rows[1].erase("ingresos"); // counts 0
    rows[2]["nombre"] = 42;    // shown in its text form
    rows[8]["egresos"] = 1100;
    const auto cards = BalanceCards(rows).cards();
    ASSERT_EQ(cards.size(), 3u);

    EXPECT_EQ(cards[0].title, u"Ingresos brutos"_s);
    EXPECT_EQ(cards[0].labels.value(2), u"42"_s);
    EXPECT_EQ(cards[0].values[1], 0);
    EXPECT_FALSE(cards[0].headline);
    EXPECT_EQ(cards[1].title, u"Egresos brutos"_s);
    EXPECT_EQ(cards[1].values[8], 1100);
    // The ninth business takes the first one's colour again, in both cards.
    EXPECT_EQ(cards[0].colours[0], 0x1E88E5u);
    EXPECT_EQ(cards[0].colours[7], 0x26C6DAu);
    EXPECT_EQ(cards[0].colours[8], 0x1E88E5u);
    EXPECT_EQ(cards[1].colours, cards[0].colours);

    EXPECT_EQ(cards[2].title, u"Dinero en general"_s);
    EXPECT_EQ(cards[2].labels, (QStringList{u"Ingresos"_s, u"Egresos"_s}));
    EXPECT_EQ(cards[2].values, (std::vector<double>{800, 1500}));
    EXPECT_EQ(cards[2].colours, (std::vector<unsigned>{0x43A047, 0xE53935}));
    EXPECT_EQ(cards[2].headline, -700);
    const DonutChart overall(cards[2].labels, cards[2].values, 300, cards[2].headline,
                             cards[2].headlineWord);
    EXPECT_EQ(overall.heading(cards[2].title), u"Dinero en general · neto -$700.00"_s);
}

TEST(BalanceCards, NoRowsNoCards)
{
    for (const Json &rows : {Json::array(), Json(nullptr), Json::object(), Json::array({1, "x"})})
        EXPECT_TRUE(BalanceCards(rows).isEmpty()) << rows.dump();
}

TEST(PanelGrid, ColumnsAndItemWidthByTheWidthAvailable)
{
    struct Case
    {
        double width;
        int balance, months;
    };
    for (const Case c : {Case{899, 1, 4}, Case{900, 3, 7}, Case{1400, 3, 7}, Case{560, 1, 4},
                         Case{559, 1, 3}, Case{300, 1, 3}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(PanelGrid::balanceColumns(c.width), c.balance);
        EXPECT_EQ(PanelGrid::monthColumns(c.width), c.months);
    }
    EXPECT_DOUBLE_EQ(PanelGrid::itemWidth(900, 3), 292);
    EXPECT_DOUBLE_EQ(PanelGrid::itemWidth(899, 1), 899);
    EXPECT_DOUBLE_EQ(PanelGrid::itemWidth(900, 7), (900 - 72) / 7.0);
}

TEST(MonthNet, MarginNetTextAndTooltip)
{
    struct Case
    {
        double income, expenses, net;
        int margin;
        const char *netText;
        bool empty;
    };
    for (const Case c : {Case{200, 150, 50, 25, "$50.00", false},
                         Case{300, 299, 1, 0, "$1.00", false}, Case{8, 9, -1, -13, "-$1.00", false},
                         Case{0, 40, -40, 0, "-$40.00", false}, Case{0, 0, 0, 0, "$0.00", true}}) {
        SCOPED_TRACE(c.netText);
        const MonthNet m(
            Json{{"mes", 3}, {"ingresos", c.income}, {"egresos", c.expenses}, {"neto", c.net}});
        EXPECT_EQ(m.margin(), c.margin);
        EXPECT_EQ(m.netText(), QString::fromUtf8(c.netText));
        EXPECT_EQ(m.isEmpty(), c.empty);
    }
    EXPECT_EQ(MonthNet(Json{{"ingresos", 1250.5}, {"egresos", 80}}).tooltip(),
              u"Entró $1,250.50 · Salió $80.00"_s);
    EXPECT_TRUE(MonthNet().isEmpty());
    EXPECT_EQ(MonthNet::monthName(1), u"Enero"_s);
    EXPECT_EQ(MonthNet::monthName(9), u"Septiembre"_s);
}

TEST(MonthlyNetState, FutureAndCurrentMonthsAndTheRowOfEach)
{
    const QDate today(2026, 3, 14);
    MonthlyNetState state(2026);
    EXPECT_TRUE(state.month(1, today).loading);
    ASSERT_TRUE(state.accept(2026, std::nullopt,
                             Json::array({{{"mes", 2}, {"neto", 120}},
                                          {{"mes", 3}, {"neto", -20}},
                                          {{"mes", 2}, {"neto", 999}}})));
    struct Case
    {
        int year, month;
        bool future, current;
    };
    for (const Case c :
         {Case{2026, 2, false, false}, Case{2026, 3, false, true}, Case{2026, 4, true, false},
          Case{2025, 12, false, false}, Case{2027, 1, true, false}}) {
        SCOPED_TRACE(c.year * 100 + c.month);
        MonthlyNetState s(c.year);
        const auto m = s.month(c.month, today);
        EXPECT_EQ(m.future, c.future);
        EXPECT_EQ(m.current, c.current);
    }
    EXPECT_FALSE(state.month(2, today).loading);
    EXPECT_EQ(state.month(2, today).row["neto"], 120); // the first row of the month
    EXPECT_EQ(state.month(5, today).row, Json::object());
    EXPECT_DOUBLE_EQ(state.yearTotal(), 1099);
    EXPECT_FALSE(state.canStepForward(today));
    EXPECT_TRUE(MonthlyNetState(2025).canStepForward(today));
}

// The user stepped back a year (or picked one business) while the read for the earlier choice was
// still running: its late answer or failure belongs to a choice left behind and must not show.
TEST(MonthlyNetState, AnswersForAChoiceLeftBehindAreDropped)
{
    MonthlyNetState state(2026);
    state.choose(2025, std::nullopt);
    EXPECT_FALSE(state.accept(2026, std::nullopt, Json::array({{{"mes", 1}, {"neto", 5}}})));
    EXPECT_FALSE(state.fail(2026, std::nullopt, u"Sin conexión"_s));
    EXPECT_FALSE(state.rows());
    EXPECT_FALSE(state.error());

    state.choose(std::nullopt, u"t2"_s);
    EXPECT_EQ(state.year(), 2025);
    EXPECT_FALSE(state.accept(2025, std::nullopt, Json::array()));
    EXPECT_TRUE(state.accept(2025, u"t2"_s, Json::array()));

    // Data on screen stays when a later read fails; a new choice loads again.
    EXPECT_FALSE(state.fail(2025, u"t2"_s, u"Sin conexión"_s));
    EXPECT_TRUE(state.rows());
    state.choose(std::nullopt, std::nullopt, true);
    EXPECT_FALSE(state.selected());
    EXPECT_FALSE(state.rows());
    EXPECT_TRUE(state.fail(2025, std::nullopt, u"Sin conexión"_s));
    EXPECT_EQ(state.error(), u"Sin conexión"_s);
    EXPECT_TRUE(state.accept(2025, std::nullopt, Json::array()));
    EXPECT_FALSE(state.error());
}

} // namespace
