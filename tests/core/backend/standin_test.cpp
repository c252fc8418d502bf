// The client against the local stand-in over a real PostgreSQL: the flows the program relies on.
#include "core/backend/backend.h"
#include "core/backend/fetchallpages.h"
#include "core/cache/catalogcache.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include "standinworld.h"
#include "support.h"

#include <gtest/gtest.h>

#include <set>

using namespace Backend;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::runTask;

namespace {

using TestSupport::kDemoTenant;

// The stand-in and a device whose realtime client reconnects quickly.
struct StandInFixture : TestSupport::StandInWorld
{
    StandInFixture() : StandInWorld(options()) {}
    static BackendOptions options()
    {
        BackendOptions o = TestSupport::StandInDevice::quietOptions();
        o.realtime.reconnectDelays = {50ms};
        return o;
    }
    // Another client on the device's store, as the program's next start makes it.
    std::unique_ptr<BackendClient> makeClient()
    {
        return std::make_unique<BackendClient>(server.settings(), store, clock, nullptr, options());
    }
    void signIn() { device.signIn(); }

    TestSupport::TestDatabase &db = server.db();
    Core::LocalStore &store = *device.store;
    BackendClient *backend = device.backend.get();
    quint16 port = server.port();
};

TEST(StandInClient, SignInRefreshSignOutAndRestore)
{
    REQUIRE_DATABASE();
    StandInFixture f;
    ASSERT_NE(f.port, 0);
    EXPECT_THROW(runTask(f.backend->auth().signInWithPassword(u"demo@vendalia.local"_s, u"mala"_s)),
                 Core::AuthError);
    f.signIn();
    ASSERT_TRUE(f.backend->auth().currentUser());
    EXPECT_EQ(f.backend->auth().currentUser()->nombre(), u"Demo"_s);
    // Copied before the refresh, because the session is read again afterwards to see that the
    // token was replaced.
    const QString firstRefresh = f.backend->auth().session()->refreshToken;

    EXPECT_TRUE(runTask(f.backend->auth().refreshSession()));
    EXPECT_NE(f.backend->auth().session()->refreshToken, firstRefresh);

    // A second client on the same store (the next start) restores the session and can read with it.
    auto next = f.makeClient();
    runTask(next->restoreSession());
    ASSERT_TRUE(next->auth().session());
    Query tenants(u"tenants"_s);
    // single() asks for one object instead of an array, so the result can be indexed by "nombre"
    // directly.
    tenants.select(u"id, nombre"_s).eq(u"id"_s, kDemoTenant).single();
    EXPECT_EQ(runTask(next->run(tenants))["nombre"], "Abarrotes Demo");

    runTask(next->auth().signOut());
    EXPECT_FALSE(f.store.contains(next->settings().sessionStoreKey()));
}

// Real rows through pages of 500: every row once, in order.
// Every row once, in the query's order, across page boundaries: none, exactly one full page,
// several pages.
TEST(StandInClient, FetchAllPagesReadsEveryRealRow)
{
    REQUIRE_DATABASE();
    for (const int count : {0, 500, 1234}) {
        SCOPED_TRACE(count);
        StandInFixture f;
        f.db.exec(
            std::string(
                "INSERT INTO public.productos (tenant_id, nombre, precio, categoria) SELECT '") +
            kDemoTenant + "', 'Producto ' || g, g, 'paginas' FROM generate_series(1, " +
            std::to_string(count) + ") g");
        const std::string expected = f.db.scalar(
            std::string(
                "SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM public.productos "
                "WHERE tenant_id = '") +
            kDemoTenant + "' AND categoria = 'paginas'");
        f.signIn();
        auto build = [] {
            Query q(u"productos"_s);
            q.select(u"id, nombre"_s)
                .eq(u"tenant_id"_s, kDemoTenant)
                .eq(u"categoria"_s, u"paginas"_s)
                .order(u"id"_s);
            return q;
        };
        // By key the backend compares ids as it orders them: the same rows, none twice.
        auto byKey = [] {
            Query q(u"productos"_s);
            q.select(u"id, nombre"_s)
                .eq(u"tenant_id"_s, kDemoTenant)
                .eq(u"categoria"_s, u"paginas"_s);
            return q;
        };
        const Json pages[] = {runTask(fetchAllPages(*f.backend, build), 60s),
                              runTask(fetchAllPagesByKey(*f.backend, byKey), 60s)};
        for (const Json &rows : pages) {
            ASSERT_EQ(int(rows.size()), count);
            std::string ids;
            for (const auto &r : rows)
                ids += (ids.empty() ? "" : ",") + r["id"].get<std::string>();
            EXPECT_EQ(ids, expected);
        }
    }
}

TEST(StandInClient, CatalogCacheLoadsInFullThenFindsNothingNew)
{
    REQUIRE_DATABASE();
    StandInFixture f;
    f.signIn();
    const Core::CatalogSource source{u"productos:t:b"_s, u"id, nombre, precio"_s, u"productos"_s,
                                     QString::fromLatin1(kDemoTenant),
                                     u"d0000000-0000-4000-8000-0000000000b1"_s};
    // The store holds nothing under this key yet, so the first call has to load everything.
    const Json full = runTask(Core::syncCatalogCache(*f.backend, f.store, f.clock, source), 60s);
    ASSERT_FALSE(full.empty());
    const QString record = *f.store.getText(u"sync:productos:t:b"_s);
    const Json again = runTask(Core::syncCatalogCache(*f.backend, f.store, f.clock, source), 60s);
    EXPECT_EQ(again, full);
    // The record is compared as text: a second sync that finds no change must leave its mark and
    // its load time alone.
    EXPECT_EQ(*f.store.getText(u"sync:productos:t:b"_s), record);
}

TEST(StandInClient, ARealtimeChangeArrives)
{
    REQUIRE_DATABASE();
    StandInFixture f;
    f.signIn();
    std::vector<RealtimeChange> seen;
    bool subscribed = false;
    auto channel = f.backend->realtime().channel(u"gastos"_s);
    channel->onPostgresChanges(
        u"gastos_dia"_s, [&](const RealtimeChange &c) { seen.push_back(c); },
        RowFilter{u"tenant_id"_s, kDemoTenant});
    QObject::connect(channel.get(), &RealtimeChannel::subscribed, [&] { subscribed = true; });
    channel->subscribe();
    // The insert waits for the subscription, since a row written earlier might never be reported
    // to this channel.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return subscribed; }, 10s));
    // Written directly in the database, not through the client, so the event can only come from
    // the change itself.
    f.db.exec(std::string("INSERT INTO public.gastos_dia (tenant_id, nombre, monto) VALUES ('") +
              kDemoTenant + "', 'Hielo', 35)");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !seen.empty(); }, 10s));
    EXPECT_EQ(seen[0].eventType, u"INSERT"_s);
    EXPECT_EQ(seen[0].table, u"gastos_dia"_s);
    EXPECT_EQ(seen[0].newRecord["nombre"], "Hielo");
}

} // namespace
