// The money panels of the businesses screen over a scripted backend: the pie as painted, the
// cards' layout by width, the quiet period before a reload, and the monthly tiles and choices.
#include "business/panels/moneypanelsbackend.h"
#include "business/ui/panels/businessesbalancepanel.h"
#include "business/ui/panels/donutchartcard.h"
#include "business/ui/panels/donutchartpainter.h"
#include "business/ui/panels/monthlynetpanel.h"
#include "business/ui/panels/monthnettile.h"

#include "clientfixture.h"
#include "support.h"
#include "uitest.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Business::Panels::MoneyPanelsBackend;
using Business::Ui::BusinessesBalancePanel;
using Business::Ui::DonutChartCard;
using Business::Ui::DonutChartPainter;
using Business::Ui::MonthlyNetPanel;
using Business::Ui::MonthNetTile;
using Core::Json;
using TestSupport::RecordedRequest;
using TestSupport::ScriptedReply;
using TestSupport::waitUntil;

namespace {

// A pie of `values` in red, green and blue over black, 201 × 201 pixels.
QImage paintedPie(std::vector<double> values)
{
    // An odd size puts the centre on a whole pixel, (100, 100), so the points checked by the tests
    // lie exactly above, below or beside it.
    QImage image(201, 201, QImage::Format_ARGB32);
    // Black is neither a slice colour nor the white of the radii, so a pixel that was not painted
    // can be told apart.
    image.fill(Qt::black);
    QPainter p(&image);
    DonutChartPainter(std::make_shared<const std::vector<double>>(std::move(values)),
                      std::make_shared<const std::vector<QColor>>(
                          std::vector<QColor>{Qt::red, Qt::green, Qt::blue}))
        .paint(p, QSizeF(201, 201));
    p.end();
    return image;
}

bool isWhitish(QColor c)
{
    // The limit of 200 accepts a radius softened by smoothing, while pure red, green and blue fail
    // on their other two channels.
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// One share is the whole disc, parted only by one white radius at twelve o'clock; two equal
// shares meet at twelve and at six.
TEST(DonutChartPainter, SlicesStartAtTwelveAndRunClockwise)
{
    // The size of a single value makes no difference, as its share is the whole. The points at x =
    // 90 and x = 110 stand ten pixels to either side of the radius.
    const QImage one = paintedPie({250});
    EXPECT_TRUE(isWhitish(one.pixelColor(100, 30))) << "the radius at twelve o'clock";
    EXPECT_EQ(one.pixelColor(90, 30), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(110, 30), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(100, 170), QColor(Qt::red)) << "no radius at six o'clock";
    EXPECT_EQ(one.pixelColor(30, 100), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(2, 2), QColor(Qt::black)) << "a disc, not a square";

    // Half each: the first runs from twelve clockwise to six and so covers the right side, the
    // second comes back up on the left.
    const QImage two = paintedPie({1, 1});
    EXPECT_EQ(two.pixelColor(160, 100), QColor(Qt::red)) << "the first share on the right";
    EXPECT_EQ(two.pixelColor(40, 100), QColor(Qt::green));
    EXPECT_TRUE(isWhitish(two.pixelColor(100, 170)));

    // A refund paints nothing and leaves the other share the whole disc.
    const QImage refund = paintedPie({-40, 90});
    // Green is the second colour: the share keeps the colour of its position even though the one
    // before it is not drawn.
    EXPECT_EQ(refund.pixelColor(40, 100), QColor(Qt::green));
    EXPECT_EQ(refund.pixelColor(160, 100), QColor(Qt::green));
}

class MoneyPanelsTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        client = std::make_unique<BackendTests::ClientFixture>();
    }
    void TearDown() override
    {
        // The panels go first, then the server closes, and the client is released once its open
        // requests have ended, so none of them outlives it.
        UiTest::TearDown();
        client->server.close();
        TestSupport::settleWhile([&] { return client->backend->requestsInFlight() > 0; });
        client.reset();
    }
    // Matching the end of the path from "/rpc/" on compares the whole function name, so a longer
    // name with the same ending is not counted.
    int calls(const char *function) const
    {
        int n = 0;
        for (const RecordedRequest &r : client->server.requests())
            n += r.path.endsWith(QByteArray("/rpc/") + function) ? 1 : 0;
        return n;
    }
    MoneyPanelsBackend backend() const { return MoneyPanelsBackend(*client->backend); }
    template <typename T>
    T *show(T *panel)
    {
        // The event turns run here lay the panel out and may already bring an answer; a test that
        // needs the state before that must look at the panel before showing it.
        navigator()->setHome(panel);
        TestSupport::settle();
        return panel;
    }
    // The search goes through nested widgets as well, and its order says nothing about the places
    // on the screen.
    QList<DonutChartCard *> cards(QWidget *panel) const
    {
        return panel->findChildren<DonutChartCard *>();
    }

    std::unique_ptr<BackendTests::ClientFixture> client;
};

// Norte has no income field at all, which has to count as zero: income 1000, expenses 400 + 1100 =
// 1500, net −500.
const QByteArray twoBusinesses =
    R"([{"tenant_id":"t1","nombre":"Centro","ingresos":1000,"egresos":400},)"
    R"({"tenant_id":"t2","nombre":"Norte","egresos":1100}])";

TEST_F(MoneyPanelsTest, NothingShowsUntilAnAnswerHasRows)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
    };
    for (const Case &c : {Case{"no rows", ScriptedReply::json(200, "[]")},
                          Case{"a missing function",
                               ScriptedReply::json(404, R"({"code":"PGRST202","message":"x"})")},
                          Case{"no answer", ScriptedReply{.closeWithoutReply = true}}}) {
        SCOPED_TRACE(c.name);
        client->server.setHandler([&](const RecordedRequest &) { return c.reply; });
        auto *panel = show(new BusinessesBalancePanel(backend(), client->clock));
        // The failed reads count as completed too, so one wait serves the three cases.
        ASSERT_TRUE(waitUntil([&] { return panel->completedLoads() == 1; }));
        EXPECT_TRUE(panel->isHidden());
        EXPECT_TRUE(cards(panel).isEmpty());
    }
}

TEST_F(MoneyPanelsTest, ThreeCardsInOneRowFrom900AndOneUnderTheOtherBelow)
{
    client->server.setHandler(
        [](const RecordedRequest &) { return ScriptedReply::json(200, twoBusinesses); });
    auto *panel = show(new BusinessesBalancePanel(backend(), client->clock));
    ASSERT_TRUE(waitUntil([&] { return cards(panel).size() == 3; }));
    // The panel keeps a margin of 12 inside: W = width − 24.
    struct Case
    {
        int width, cardWidth;
        bool oneRow;
    };
    // At 924, W is 900: three cards of 292 make 876 and leave 24 for the two gaps. One pixel less
    // gives W = 899, and a card takes that full width.
    for (const Case c : {Case{924, 292, true}, Case{923, 899, false}}) {
        SCOPED_TRACE(c.width);
        // The window is kept wider than the panel, so the panel's fixed width decides the layout
        // and not the space around it.
        frame->resize(c.width + 200, 900);
        panel->setFixedWidth(c.width);
        ASSERT_TRUE(waitUntil([&] {
            // Looked up again on each turn, as the widgets found earlier need not be the ones
            // shown after the change of width.
            const auto now = cards(panel);
            return now.size() == 3 && now[0]->width() == c.cardWidth;
        }));
        TestSupport::settle();
        QList<DonutChartCard *> shown = cards(panel);
        // Sorts by x + y of the top left corner, which grows along a row and down a column alike,
        // so one rule orders both layouts.
        std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) {
            return a->geometry().topLeft().manhattanLength() <
                   b->geometry().topLeft().manhattanLength();
        });
        EXPECT_EQ(shown[0]->x(), 12);
        EXPECT_EQ(shown[1]->y() == shown[0]->y(), c.oneRow);
        EXPECT_EQ(shown[1]->x() == shown[0]->x(), !c.oneRow);
    }
    // Sorted by text, since the order in which the cards are found is not the point here.
    const QStringList headings = [&] {
        QStringList h;
        for (DonutChartCard *card : cards(panel))
            h.append(card->heading());
        h.sort();
        return h;
    }();
    EXPECT_EQ(headings,
              (QStringList{u"Dinero en general · neto -$500.00"_s, u"Egresos brutos · $1,500.00"_s,
                           u"Ingresos brutos · $1,000.00"_s}));
}

TEST_F(MoneyPanelsTest, ACardWithNothingToDivideSaysSo)
{
    // With a total of zero there is no share to compute: the legend must give 0% for both and not
    // the result of a division by zero.
    DonutChartCard card(
        u"Egresos brutos"_s, {u"Centro"_s, u"Norte"_s},
        std::make_shared<const std::vector<double>>(std::vector<double>{0, 0}),
        std::make_shared<const std::vector<QColor>>(std::vector<QColor>{Qt::red, Qt::blue}), 300);
    EXPECT_EQ(card.width(), 300);
    // The chart keeps its place even when there is no pie to draw.
    EXPECT_EQ(card.chartView()->size(), QSize(104, 104));
    EXPECT_EQ(card.heading(), u"Egresos brutos · $0.00"_s);
    EXPECT_EQ(card.legendLines(), (QStringList{u"Centro [0%] $0.00"_s, u"Norte [0%] $0.00"_s}));
    QImage image(card.chartView()->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    card.chartView()->render(&image);
    bool anyColour = false;
    // The middle row runs through the centre, where a pie would show its first share, the red one,
    // on the right.
    for (int x = 0; x < image.width(); ++x)
        anyColour = anyColour || image.pixelColor(x, image.height() / 2) == QColor(Qt::red);
    EXPECT_FALSE(anyColour) << "no pie";
}

// A register selling five things in two seconds must not send five reads: one, three seconds after
// the last change.
TEST_F(MoneyPanelsTest, ABurstOfChangesGivesOneReloadThreeSecondsAfterTheLast)
{
    client->server.setHandler(
        [](const RecordedRequest &) { return ScriptedReply::json(200, twoBusinesses); });
    auto *balance = show(new BusinessesBalancePanel(backend(), client->clock));
    ASSERT_TRUE(waitUntil([&] { return balance->completedLoads() == 1; }));
    // The changes come at 0, 0.5, 1, 1.5 and 2 s, and the loop leaves the clock at 2.5 s. Counted
    // from the first change the reload would be due at 3 s; as each change starts the wait again,
    // it is due at 5 s.
    for (int i = 0; i < 5; ++i) {
        balance->feed().noteChange();
        client->clock.advance(500ms);
    }
    client->clock.advance(2400ms); // 2.9 s after the fifth
    // The fake clock does not move the event loop. This short real wait gives a reload sent too
    // early the time to reach the server and be counted.
    TestSupport::spin(50ms);
    EXPECT_EQ(calls("balance_negocios"), 1);
    client->clock.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return balance->completedLoads() == 2; }));
    // Long enough for a second reload to show itself, had the other changes left one waiting.
    client->clock.advance(10s);
    TestSupport::spin(50ms);
    EXPECT_EQ(calls("balance_negocios"), 2);

    // Gone, the panel leaves nothing pending behind.
    balance->feed().noteChange();
    // Deleted with a change noted and its reload still due; five more seconds on the clock must
    // not send it.
    delete balance;
    client->clock.advance(5s);
    TestSupport::spin(50ms);
    EXPECT_EQ(calls("balance_negocios"), 2);
}

// The businesses screen rebuilds its list (and so its panels) while their reads are still out; a
// late answer must find nothing of the closed panel to touch (ASan flags any access).
TEST_F(MoneyPanelsTest, AReadThatEndsAfterThePanelClosedTouchesNothing)
{
    client->server.setHandler([](const RecordedRequest &) {
        ScriptedReply slow = ScriptedReply::json(200, twoBusinesses);
        slow.delay = 150ms;
        return slow;
    });
    // Functions and not finished panels, so that each one is built, and starts its read, in its
    // own turn of the loop.
    const std::vector<std::function<QWidget *()>> panels = {
        [&] { return new BusinessesBalancePanel(backend(), client->clock); },
        [&] {
            return new MonthlyNetPanel(backend(), client->clock,
                                       Json::array({{{"tenant_id", "t1"}, {"nombre", "Centro"}}}));
        }};
    for (const auto &make : panels) {
        QWidget *panel = show(make());
        // The server's count runs on from one panel to the next, so the wait needs the number from
        // before this deletion.
        const int before = client->server.answered();
        delete panel;
        ASSERT_TRUE(waitUntil([&] {
            // Both conditions are needed: the server has sent the late answer, and the client has
            // finished handling it.
            return client->server.answered() > before && client->backend->requestsInFlight() == 0;
        }));
        TestSupport::settle();
    }
}

// The position in this array numbers the choices from zero, so netChip1 stands for Norte, t2.
const Json managedTwo =
    Json::array({{{"tenant_id", "t1"}, {"nombre", "Centro"}, {"rol", "admin"}},
                 {{"tenant_id", "t2"}, {"nombre", "Norte"}, {"rol", "gerente"}}});

// Twelve rows with figures in January alone, so the year's total equals the given net. The net is
// passed separately from the income of 200 and need not follow from it, which lets a test mark an
// answer with a number of its own.
QByteArray monthsOf(int net)
{
    Json rows = Json::array();
    for (int m = 1; m <= 12; ++m)
        rows.push_back({{"mes", m},
                        {"ingresos", m == 1 ? 200 : 0},
                        {"egresos", 0},
                        {"neto", m == 1 ? net : 0}});
    return QByteArray::fromStdString(rows.dump());
}

TEST_F(MoneyPanelsTest, TheCurrentMonthIsBorderedAndTheMonthsToComeAreFaded)
{
    // The fake clock stands on 2 March 2026.
    client->server.setHandler(
        [](const RecordedRequest &) { return ScriptedReply::json(200, monthsOf(50)); });
    // The months wait for their read from the start (checked before the first event turn, which
    // may already bring the answer).
    auto *panel = new MonthlyNetPanel(backend(), client->clock, managedTwo);
    ASSERT_EQ(panel->tiles().size(), 12);
    EXPECT_TRUE(panel->tiles()[0]->isLoading());
    show(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->state().rows().has_value(); }));
    const auto tiles = panel->tiles();
    ASSERT_EQ(tiles.size(), 12);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_FALSE(tiles[m - 1]->isLoading());
        // March is month 3, so April to December are faded and March itself is not.
        EXPECT_EQ(tiles[m - 1]->isFaded(), m > 3);
        EXPECT_EQ(tiles[m - 1]->graphicsEffect() != nullptr, m > 3);
        EXPECT_EQ(tiles[m - 1]->borderWidth(), m == 3 ? 1.5 : 1.0);
    }
    // The margin is net over income: 50 / 200 = 25%.
    EXPECT_EQ(tiles[0]->marginText(), u"25%"_s);
    EXPECT_EQ(tiles[0]->toolTip(), u"Entró $200.00 · Salió $0.00"_s);
    EXPECT_EQ(tiles[0]->netColour(), MonthNetTile::profitColour(false));
    EXPECT_TRUE(driver->isShown(u"monthlyNetTotal"_s));
    EXPECT_TRUE(
        driver->find(u"monthlyNetTotal"_s)->property("text").toString().contains(u"$50.00"_s));
    // The clock's own year is the last one that can be chosen.
    EXPECT_FALSE(driver->find<QToolButton>(u"nextYear"_s)->isEnabled());
    EXPECT_TRUE(driver->isShown(u"netChipAll"_s));
    EXPECT_TRUE(driver->isShown(u"netChip1"_s));

    // A year back: nothing is still to come, the way forward opens.
    driver->click(u"previousYear"_s);
    ASSERT_TRUE(waitUntil([&] { return panel->state().rows().has_value(); }));
    EXPECT_EQ(panel->state().year(), 2025);
    EXPECT_FALSE(panel->tiles()[11]->isFaded());
    // March has the plain border here, so the current month is recognised by its year as well as
    // its number.
    EXPECT_EQ(panel->tiles()[2]->borderWidth(), 1.0);
    EXPECT_TRUE(driver->find<QToolButton>(u"nextYear"_s)->isEnabled());
    const RecordedRequest &last = client->server.requests().back();
    // With the choice for all businesses, the request carries null in place of a business.
    EXPECT_EQ(last.body, R"({"p_anio":2025,"p_tenant":null})");
}

// The user steps back a year while this year's read is slow: that late answer belongs to a year
// left behind and must not replace the months shown for the earlier one.
TEST_F(MoneyPanelsTest, ALateAnswerForAYearLeftBehindIsDropped)
{
    client->server.setHandler([](const RecordedRequest &r) {
        // The year in the request body picks the answer: this year's is slow and carries −999, a
        // total that would be noticed at once if it replaced the 70.
        if (r.body.contains("2026")) {
            ScriptedReply slow = ScriptedReply::json(200, monthsOf(-999));
            slow.delay = 400ms;
            return slow;
        }
        return ScriptedReply::json(200, monthsOf(70));
    });
    // Showing the panel sends the slow read for 2026 before the click asks for 2025.
    auto *panel = show(new MonthlyNetPanel(backend(), client->clock, Json::array({managedTwo[0]})));
    EXPECT_FALSE(driver->isShown(u"netChipAll"_s)) << "one business, no choice";
    driver->click(u"previousYear"_s);
    ASSERT_TRUE(waitUntil([&] { return panel->state().rows().has_value(); }));
    // Both answers are in, the slow one for the year left behind last.
    ASSERT_TRUE(waitUntil(
        [&] { return calls("neto_mensual") == 2 && client->backend->requestsInFlight() == 0; }));
    TestSupport::settle();
    EXPECT_EQ(panel->state().year(), 2025);
    EXPECT_DOUBLE_EQ(panel->state().yearTotal(), 70);
}

TEST_F(MoneyPanelsTest, TheFirstFailureOfAChoiceShowsInsteadOfTheMonths)
{
    // Counts the reads of the months alone, so a request for another function cannot use up the
    // one failure.
    int answered = 0;
    client->server.setHandler([&](const RecordedRequest &r) {
        if (!r.path.endsWith("/rpc/neto_mensual"))
            return ScriptedReply::json(404, "{}");
        return ++answered == 1
                   ? ScriptedReply::json(
                         400, R"({"code":"42501","message":"No tienes acceso a este negocio."})")
                   : ScriptedReply::json(200, monthsOf(10));
    });
    auto *panel = show(new MonthlyNetPanel(backend(), client->clock, managedTwo));
    ASSERT_TRUE(waitUntil([&] { return panel->state().error().has_value(); }));
    EXPECT_TRUE(driver->isShown(u"monthlyNetError"_s));
    // The error takes the place of the grid; the two are not shown together.
    EXPECT_FALSE(driver->isShown(u"monthlyNetGrid"_s));
    EXPECT_FALSE(driver->find(u"monthlyNetError"_s)->property("text").toString().isEmpty());

    // Tapping the chosen chip reads again; the months come back.
    driver->click(u"netChipAll"_s);
    ASSERT_TRUE(waitUntil([&] { return panel->state().rows().has_value(); }));
    EXPECT_FALSE(driver->isShown(u"monthlyNetError"_s));
    EXPECT_TRUE(driver->isShown(u"monthlyNetGrid"_s));
    driver->click(u"netChip1"_s);
    // The third call: the refused read, the repeated one, and now the one for a single business.
    ASSERT_TRUE(waitUntil([&] { return calls("neto_mensual") == 3; }));
    // The year stays as it was while the choice changes to the second business.
    EXPECT_EQ(client->server.requests().back().body, R"({"p_anio":2026,"p_tenant":"t2"})");
}

} // namespace
