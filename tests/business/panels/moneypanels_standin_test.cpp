// The money panels' reads and their realtime channels through the program's own client, against
// the stand-in: which businesses they cover, what they add up, and whose changes they hear.
#include "business/panels/moneypanelfeed.h"
#include "business/panels/moneypanelsbackend.h"

#include "core/errors/failures.h"

#include "moneyfixture.h"
#include "standinworld.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace TestSupport;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Business::Panels::MoneyPanelFeed;
using Business::Panels::MoneyPanelsBackend;
using Core::Json;

namespace {

const QString kDemo = QString::fromLatin1(kDemoTenant);
const QString kOther = QString::fromLatin1(kOtherTenant);

int thisYear()
{
    return QDateTime::currentDateTimeUtc()
        .toTimeZone(QTimeZone("America/Mexico_City"))
        .date()
        .year();
}

int thisMonth()
{
    return QDateTime::currentDateTimeUtc()
        .toTimeZone(QTimeZone("America/Mexico_City"))
        .date()
        .month();
}

QString failureCode(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Core::BackendError &error) {
        return error.code();
    }
    return u"none"_s;
}

// The panels cover the businesses the user runs, through their own membership: a cashier's or a
// provider's place in another business stays out, and so does every business an operator can open
// without running it.
TEST(MoneyPanelsStandIn, OnlyTheBusinessesTheUserRunsThemselves)
{
    REQUIRE_DATABASE();
    struct Case
    {
        const char *role; // the demo account's role in the other business ("" none)
        bool operatorToo;
        bool included;
    };
    for (const Case c : {Case{"cajero", false, false}, Case{"proveedor_servicio", false, false},
                         Case{"gerente", false, true}, Case{"admin", false, true},
                         Case{"", true, false}, Case{"cajero", true, false}}) {
        SCOPED_TRACE(std::string(c.role) + (c.operatorToo ? " + operator" : ""));
        StandInWorld world;
        addOtherBusiness(world.server.db(), c.role);
        if (c.operatorToo)
            world.server.db().exec("INSERT INTO privado.operadores_saas (usuario_id) VALUES "
                                   "('d0000000-0000-4000-8000-000000000001')");
        addSales(world.server.db(), kDemoTenant, kDemoBranch, 3, 100);
        addSales(world.server.db(), kOtherTenant, kOtherBranch, 2, 55);
        addDayExpense(world.server.db(), kDemoTenant, 40);
        addDayExpense(world.server.db(), kOtherTenant, 7);
        world.device.signIn();
        MoneyPanelsBackend panels(*world.device.backend);

        const Json balance = runTask(panels.loadBalance());
        ASSERT_EQ(balance.size(), c.included ? 2u : 1u) << balance.dump();
        EXPECT_EQ(balance[0]["tenant_id"], Core::toStd(kDemo));
        EXPECT_EQ(balance[0]["nombre"], "Abarrotes Demo");
        EXPECT_EQ(balance[0]["ingresos"], 300);
        EXPECT_EQ(balance[0]["egresos"], 40);
        if (c.included) {
            EXPECT_EQ(balance[1]["ingresos"], 110);
        }

        const Json months = runTask(panels.loadMonthlyNet(thisYear(), std::nullopt));
        ASSERT_EQ(months.size(), 12u);
        const Json &now = months[size_t(thisMonth() - 1)];
        EXPECT_EQ(now["mes"], thisMonth());
        EXPECT_EQ(now["ingresos"], c.included ? 410 : 300);
        EXPECT_EQ(now["egresos"], c.included ? 47 : 40);
        EXPECT_EQ(now["neto"], c.included ? 363 : 260);

        const QString refusal =
            failureCode([&] { runTask(panels.loadMonthlyNet(thisYear(), kOther)); });
        EXPECT_EQ(refusal, c.included ? u"none"_s : u"42501"_s);
    }
}

// A month's net counts its monthly expenses whole and the months still to come stay at zero, even
// while a monthly expense is in force.
TEST(MoneyPanelsStandIn, MonthsOfAYearAddUpAndTheFutureIsZero)
{
    REQUIRE_DATABASE();
    StandInWorld world;
    world.server.db().exec(
        "INSERT INTO public.gastos_mensuales (tenant_id, concepto, monto, desde) VALUES ('" +
        std::string(kDemoTenant) + "', 'Renta', 1200, make_date(" + std::to_string(thisYear() - 1) +
        ", 1, 1))");
    addSales(world.server.db(), kDemoTenant, kDemoBranch, 2, 30.25);
    world.device.signIn();
    MoneyPanelsBackend panels(*world.device.backend);

    const Json last = runTask(panels.loadMonthlyNet(thisYear() - 1, kDemo));
    ASSERT_EQ(last.size(), 12u);
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(last[size_t(m - 1)]["mes"], m);
        EXPECT_EQ(last[size_t(m - 1)]["egresos"], 1200);
        EXPECT_EQ(last[size_t(m - 1)]["neto"], -1200);
    }
    const Json next = runTask(panels.loadMonthlyNet(thisYear() + 1, std::nullopt));
    for (const Json &row : next)
        EXPECT_EQ(row["egresos"], 0) << row.dump();
    const Json now = runTask(panels.loadMonthlyNet(thisYear(), std::nullopt));
    EXPECT_EQ(now[size_t(thisMonth() - 1)]["ingresos"], 60.5);
    EXPECT_EQ(now[size_t(thisMonth() - 1)]["neto"], -1139.5);
    if (thisMonth() < 12) {
        EXPECT_EQ(now[size_t(thisMonth())]["egresos"], 0);
    }

    // A call without a year is refused as a business rule, not answered with empty months.
    const QString refusal = failureCode([&] {
        runTask(world.device.backend->rpc(u"neto_mensual"_s,
                                          Json{{"p_anio", nullptr}, {"p_tenant", nullptr}}));
    });
    EXPECT_EQ(refusal, u"P0001"_s);
}

// Changes made while the connection was lost are not replayed: once the channel joins again the
// panel reads its figures anew.
TEST(MoneyPanelsStandIn, AfterALostConnectionThePanelReadsAgain)
{
    REQUIRE_DATABASE();
    StandInWorld world;
    world.device.signIn();
    int reloads = 0;
    MoneyPanelFeed feed(*world.device.backend, world.clock, u"balance"_s, [&] { ++reloads; });
    ASSERT_TRUE(waitUntil([&] { return feed.joined(); }, 10s));
    EXPECT_EQ(reloads, 0) << "the panel's own first read needs no second one";

    world.server.stop();
    ASSERT_TRUE(waitUntil([&] { return !feed.joined(); }, 10s));
    world.server.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            world.clock.advance(1s); // the client's pauses before it connects again
            return feed.joined();
        },
        20s));
    EXPECT_EQ(reloads, 1);
}

// Two owners watch their panels; a sale or an expense of one business reaches its owner's channel
// and never the other's, on both channels of the businesses screen.
TEST(MoneyPanelsStandIn, AChangeOfOneBusinessNeverReachesAnotherOwnersChannel)
{
    REQUIRE_DATABASE();
    for (const char *channel : {"balance", "neto_mensual"}) {
        SCOPED_TRACE(channel);
        StandInWorld world;
        addOtherBusiness(world.server.db(), "");
        world.device.signIn();
        StandInDevice other(world.server, world.clock);
        other.signIn(u"dueno.papeleria@vendalia.local"_s, QString::fromLatin1(kDemoMemberPassword));
        int demoReloads = 0;
        int otherReloads = 0;
        MoneyPanelFeed demo(*world.device.backend, world.clock, QString::fromLatin1(channel),
                            [&] { ++demoReloads; });
        MoneyPanelFeed papeleria(*other.backend, world.clock, QString::fromLatin1(channel),
                                 [&] { ++otherReloads; });
        ASSERT_TRUE(waitUntil([&] { return demo.joined() && papeleria.joined(); }, 10s));
        // A change of each business reaches its own owner.
        addSales(world.server.db(), kDemoTenant, kDemoBranch, 1, 10);
        addSales(world.server.db(), kOtherTenant, kOtherBranch, 1, 10);
        ASSERT_TRUE(
            waitUntil([&] { return demo.reloadPending() && papeleria.reloadPending(); }, 10s));
        world.clock.advance(MoneyPanelFeed::quietPeriod);
        ASSERT_EQ(demoReloads, 1);
        ASSERT_EQ(otherReloads, 1);

        for (const char *table : {"ventas", "gastos_dia"}) {
            SCOPED_TRACE(table);
            if (std::string(table) == "ventas")
                addSales(world.server.db(), kOtherTenant, kOtherBranch, 1, 99);
            else
                addDayExpense(world.server.db(), kOtherTenant, 12);
            // The other owner hears it; by then the demo owner's verdict was made too.
            ASSERT_TRUE(waitUntil([&] { return papeleria.reloadPending(); }, 10s));
            settle();
            EXPECT_FALSE(demo.reloadPending());
            world.clock.advance(MoneyPanelFeed::quietPeriod);
        }
        EXPECT_EQ(demoReloads, 1);
        EXPECT_EQ(otherReloads, 3);
        other.close();
    }
}

} // namespace
