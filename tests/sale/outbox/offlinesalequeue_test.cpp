/*
 * Drives the offline sale queue against a scripted backend, a local store and a fake clock.
 * Pending sales, rejected sales and the time to wait until are all kept in the store under outbox
 * keys, and the tests both seed and inspect them there. A run sends pending sales from the front:
 * an accepted one leaves the queue, a refused one moves to the rejected list, and a failure that
 * says nothing about the sale itself ends the run with the queue intact. The remaining tests cover
 * duplicates, damaged entries, overlapping runs, time-outs and acknowledging rejections.
 */
#include "core/store/localstore.h"
#include "sale/outbox/offlinesalequeue.h"

#include "clientfixture.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// Gives the text form in which the queue stores a sale. Just the id varies, which is enough to
// follow each sale through the lists.
QString sale(const char *id)
{
    return QStringLiteral(
               R"({"id":"%1","sucursal_id":"s1","origen":"offline","creado_en":"2026-03-02T12:00:00.000Z","lineas":[],"pagos":[]})")
        .arg(QLatin1String(id));
}

ScriptedReply accepted()
{
    return ScriptedReply::json(200, R"({"id":"x","total":0,"cambio":0})");
}

ScriptedReply noReply()
{
    // Closing the connection without a reply stands for a network lost after the request was sent.
    ScriptedReply reply;
    reply.closeWithoutReply = true;
    return reply;
}

// The queue over a scripted backend with `pending` already queued.
struct QueueWorld : BackendTests::ClientFixture
{
    // The base fixture is built before the queue, so the store, backend and clock it is given
    // already exist. The pending list is written after the queue is constructed, so these tests
    // rely on the queue reading the store when it is used.
    explicit QueueWorld(QStringList pending = {}, std::chrono::milliseconds limit = 15s)
        : queue(store, *backend, clock, limit)
    {
        if (!pending.isEmpty())
            runTask(store.setTextList(u"outbox:pendientes"_s, pending));
    }

    // Reads the store directly instead of asking the queue, so a test sees what was really saved.
    QStringList pendingIds() const
    {
        QStringList ids;
        for (const Core::Json &row : Sale::readJsonList(store, u"outbox:pendientes"_s))
            ids << Core::text(row, "id");
        return ids;
    }
    // The `id` of each sale sent, in order.
    QStringList sentIds() const
    {
        // Works only while every request received is a sale: at() throws if the body has no
        // p_venta.
        QStringList ids;
        for (const auto &request : server.requests())
            ids << Core::text(Core::parseJson(request.body)->at("p_venta"), "id");
        return ids;
    }

    Sale::OfflineSaleQueue queue;
};

// One row of the table: the reply to the first of three sales and the state expected after the
// run. waitSeconds stays empty when no wait is to be stored, and error matters only for rows that
// expect a rejection.
struct Outcome
{
    const char *name;
    ScriptedReply first;
    int sent;
    QStringList pendingAfter;
    int rejected;
    std::optional<qint64> waitSeconds;
    const char *error = "La venta no tiene el formato esperado.";
};

// What one answer to the first sale does to the run and the queue.
TEST(OfflineSaleQueue, DeliveryOutcomes)
{
    const QStringList all{u"a"_s, u"b"_s, u"c"_s};
    // Two patterns cover the failures. A refusal of the sale itself rejects a and goes on, so b
    // and c give sent 2 with nothing pending. Anything else stops at a, giving sent 0 with all
    // three still queued. The status alone does not settle it: a 400 appears in both groups, told
    // apart by the code in the body.
    const Outcome cases[] = {
        {"accepted", accepted(), 3, {}, 0, std::nullopt},
        {"refused",
         ScriptedReply::json(
             400, R"({"code":"P0001","message":"La venta no tiene el formato esperado."})"),
         2,
         {},
         1,
         std::nullopt},
        {"unreachable (5xx)", ScriptedReply::json(503, R"({"message":"busy"})"), 0, all, 0,
         std::nullopt},
        {"transient SQL state",
         ScriptedReply::json(400, R"({"code":"40001","message":"could not serialize"})"), 0, all, 0,
         std::nullopt},
        {"no answer", noReply(), 0, all, 0, std::nullopt},
        {"token refused",
         ScriptedReply::json(401, R"({"code":"PGRST301","message":"JWT expired"})"), 0, all, 0,
         std::nullopt},
        {"token message",
         ScriptedReply::json(403, R"({"code":"42501","message":"JWT role not allowed"})"), 0, all,
         0, std::nullopt},
        {"slow down",
         ScriptedReply::json(400, R"({"code":"PT429","message":"Demasiadas","hint":"30"})"), 0, all,
         0, 30},
        // Another business's user is signed in on this device: the sale waits for its own.
        {"no access to the business",
         ScriptedReply::json(403,
                             R"({"code":"42501","message":"No tienes acceso a este negocio."})"),
         0, all, 0, std::nullopt},
        {"access refused with a 400",
         ScriptedReply::json(400,
                             R"({"code":"42501","message":"No tienes acceso a este negocio."})"),
         0, all, 0, std::nullopt},
        {"unauthorized without a code", ScriptedReply::json(401, R"({"message":"Unauthorized"})"),
         0, all, 0, std::nullopt},
        {"a proxy's page", ScriptedReply::json(403, "<html><body>Forbidden</body></html>"), 0, all,
         0, std::nullopt},
        {"a proxy's not found", ScriptedReply::json(404, "<html>Not Found</html>"), 0, all, 0,
         std::nullopt},
        {"a constraint of the sale",
         ScriptedReply::json(409, R"({"code":"23514","message":"Sin existencia suficiente"})"),
         2,
         {},
         1,
         std::nullopt,
         "Sin existencia suficiente"},
    };
    for (const Outcome &c : cases) {
        SCOPED_TRACE(c.name);
        QueueWorld world({sale("a"), sale("b"), sale("c")});
        // The queued reply answers sale a, and the handler accepts whatever follows. A run that
        // wrongly went on after a stopping failure would therefore show up as a higher sent count.
        world.server.enqueue(c.first);
        world.server.setHandler([](const auto &) { return accepted(); });

        EXPECT_EQ(runTask(world.queue.sendOfflineSales()), c.sent);
        EXPECT_EQ(world.pendingIds(), c.pendingAfter);
        EXPECT_EQ(world.sentIds().first(), u"a"_s); // the order never changes
        const std::vector<Core::Json> rejected = world.queue.readRejectedSales();
        // An assertion rather than an expectation, because rejected[0] is read next.
        ASSERT_EQ(int(rejected.size()), c.rejected);
        if (!rejected.empty()) {
            EXPECT_EQ(Core::text(rejected[0], "id"), u"a"_s);
            EXPECT_EQ(Core::text(rejected[0], "error"), QString::fromUtf8(c.error));
            // The mark added to the copy that is sent must not leak into the rejected entry.
            EXPECT_FALSE(rejected[0].contains("desde_cola"));
            EXPECT_EQ(Core::text(rejected[0], "rechazada_en"),
                      world.clock.now().toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s));
        }
        // The fake clock stands still during the run, so the wait can be compared exactly: a hint
        // of 30 stores now plus 30000 ms.
        const std::optional<qint64> wait = world.store.getInteger(u"outbox:esperar_hasta"_s);
        EXPECT_EQ(wait, c.waitSeconds ? std::optional(world.clock.nowMs() + *c.waitSeconds * 1000)
                                      : std::nullopt);
        EXPECT_EQ(world.queue.countPendingOfflineSales(), int(c.pendingAfter.size()));
    }
}

// The copy sent from the queue says so; the stored document keeps its own form.
TEST(OfflineSaleQueue, SendsTheStoredDocumentMarkedAsFromTheQueue)
{
    QueueWorld world({sale("a")});
    world.server.enqueue(accepted());
    runTask(world.queue.sendOfflineSales());
    ASSERT_EQ(world.server.requests().size(), 1u);
    EXPECT_EQ(world.server.requests()[0].path, "/rest/v1/rpc/registrar_venta");
    // Apart from the added mark, the sent document must equal the stored one, including its
    // original creado_en.
    Core::Json expected = *Core::parseJson(sale("a"));
    expected["desde_cola"] = true;
    EXPECT_EQ(Core::parseJson(world.server.requests()[0].body)->at("p_venta"), expected);
}

TEST(OfflineSaleQueue, SlowDownHintIsClamped)
{
    // Whole numbers are held between 2 and 300, so 1 becomes 2 and 900 becomes 300. An empty hint,
    // a word or a fraction such as 2.5 falls back to 60.
    const std::pair<const char *, int> cases[] = {{"30", 30}, {"1", 2},       {"900", 300},
                                                  {"", 60},   {"pronto", 60}, {"2.5", 60}};
    for (const auto &[hint, seconds] : cases) {
        SCOPED_TRACE(hint);
        EXPECT_EQ(Sale::slowDownSeconds(QString::fromLatin1(hint)), seconds);
    }
}

// A stored wait keeps every run away until it passes; one set far ahead by a clock moved back
// counts as five minutes from now.
TEST(OfflineSaleQueue, StoredWaitHoldsDeliveryAndIsCappedAtFiveMinutes)
{
    QueueWorld world({sale("a")});
    world.server.setHandler([](const auto &) { return accepted(); });
    runTask(world.store.setInteger(u"outbox:esperar_hasta"_s, world.clock.nowMs() + 10'000));
    // Ten seconds remain, so the run ends before any request is made.
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 0);
    EXPECT_TRUE(world.server.requests().empty());

    runTask(world.store.setInteger(u"outbox:esperar_hasta"_s,
                                   world.clock.nowMs() + 3LL * 24 * 3600 * 1000));
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 0);
    // The cap is written back to the store. Three days ahead becomes now plus 300000 ms, so later
    // runs count down from a fixed moment instead of capping afresh each time.
    EXPECT_EQ(world.store.getInteger(u"outbox:esperar_hasta"_s),
              std::optional(world.clock.nowMs() + 300'000));
    // One second past the capped wait, so the run may send again.
    world.clock.advance(301s);
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 1);
    EXPECT_FALSE(
        world.store.contains(u"outbox:esperar_hasta"_s)); // an accepted sale clears the wait
}

TEST(OfflineSaleQueue, EntriesWithTheSameIdLeaveTogether)
{
    QueueWorld world({sale("a"), sale("a"), sale("b")});
    world.server.setHandler([](const auto &) { return accepted(); });
    // Three entries yield two requests and a count of 2: the result counts sales delivered, not
    // entries removed. Sending a again would repeat a sale that was already accepted.
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 2);
    EXPECT_EQ(world.sentIds(), (QStringList{u"a"_s, u"b"_s}));
}

// A damaged entry must not block the queue: it moves to the rejected list with its text kept.
TEST(OfflineSaleQueue, DamagedEntryMovesToRejectedWithItsText)
{
    QueueWorld world({u"{no es json"_s, sale("b")});
    world.server.setHandler([](const auto &) { return accepted(); });
    // The damaged entry stands first, yet b is still sent, and the result leaves the damaged one
    // out.
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 1);
    EXPECT_EQ(world.sentIds(), QStringList{u"b"_s});
    const std::vector<Core::Json> rejected = world.queue.readRejectedSales();
    ASSERT_EQ(rejected.size(), 1u);
    // The raw text is kept under texto, since an entry that cannot be parsed has no fields to
    // show.
    EXPECT_EQ(Core::text(rejected[0], "texto"), u"{no es json"_s);
    EXPECT_FALSE(Core::text(rejected[0], "error").isEmpty());
    EXPECT_EQ(world.queue.countPendingOfflineSales(), 0);
}

// A sale queued while a run waits for the backend is delivered by that run, once, and a second run
// started meanwhile does nothing.
TEST(OfflineSaleQueue, SaleQueuedDuringARunIsDeliveredOnce)
{
    QueueWorld world({sale("a")});
    world.server.setHandler([](const auto &) {
        ScriptedReply reply = accepted();
        // The delay holds the first answer back, leaving time to queue b and start the second run
        // while a is in flight.
        reply.delay = 150ms;
        return reply;
    });
    auto run = world.queue.sendOfflineSales();
    // Without this wait, b could be queued before the run had begun, and the overlap would not be
    // tested.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return world.queue.delivering(); }));
    EXPECT_TRUE(runTask(world.queue.enqueueOfflineSale(*Core::parseJson(sale("b")))));
    EXPECT_EQ(runTask(world.queue.sendOfflineSales()), 0);
    // The first run reports 2 because it also picks up b, which was not in the list when it
    // started.
    EXPECT_EQ(runTask(std::move(run)), 2);
    EXPECT_EQ(world.sentIds(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(world.queue.countPendingOfflineSales(), 0);
}

// No answer within the limit stops the run like a lost connection; the sale stays first.
TEST(OfflineSaleQueue, TimeOutKeepsTheSaleFirst)
{
    QueueWorld world({sale("a"), sale("b")}, 100ms);
    ScriptedReply stalled = accepted();
    stalled.delay = 1h; // held back for longer than the test
    world.server.enqueue(stalled);
    auto sending = world.queue.sendOfflineSales();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return world.server.requests().size() == 1; }));
    // Moving the fake clock by the 100 ms limit ends the request. The server's own delay of an
    // hour never runs out.
    world.clock.advance(100ms);
    EXPECT_EQ(runTask(std::move(sending)), 0);
    // b was not tried after a timed out, so both remain, in their old order.
    EXPECT_EQ(world.pendingIds(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return world.server.openConnections() == 0; }));
    EXPECT_EQ(world.server.answered(), 0);
}

TEST(OfflineSaleQueue, EnqueueAppendsAndClearRemovesTheRejected)
{
    QueueWorld world({sale("a")});
    EXPECT_TRUE(runTask(world.queue.enqueueOfflineSale(*Core::parseJson(sale("b")))));
    EXPECT_EQ(world.pendingIds(), (QStringList{u"a"_s, u"b"_s}));
    runTask(world.store.setTextList(u"outbox:rechazadas"_s, {sale("c")}));
    const std::vector<Core::Json> shown = world.queue.readRejectedSales();
    EXPECT_EQ(shown.size(), 1u);
    // Refused after the list was read: it stays for the next acknowledgement.
    runTask(world.store.setTextList(u"outbox:rechazadas"_s, {sale("c"), sale("d")}));
    // Clearing takes the list the user was shown and removes just those entries: with c shown and
    // c and d stored, d remains.
    runTask(world.queue.clearRejectedSales(shown));
    ASSERT_EQ(world.queue.readRejectedSales().size(), 1u);
    EXPECT_EQ(world.queue.readRejectedSales()[0]["id"], "d");
    runTask(world.queue.clearRejectedSales(world.queue.readRejectedSales()));
    // Once the last entry is acknowledged, the key itself is removed instead of being left with an
    // empty list.
    EXPECT_FALSE(world.store.contains(u"outbox:rechazadas"_s));
}

} // namespace
