/*
 * Drives Core::syncCatalogCache through a backend client, a scripted HTTP server and a local
 * store, and checks the rows returned, the copy kept, the sync record and the requests sent. One
 * catalog key leads to two store entries: cache:productos:t1:s1 holds the rows or a reference to
 * their file, and sync:productos:t1:s1 holds the newest change seen (hasta) and the time of the
 * last full load (completo). FakeCatalog filters plain rows by the query it receives, so a wrong
 * query shows up as wrong rows. Tests usually seed a copy with keep, set the server's rows, sync,
 * and then read the entries and the recorded requests.
 */
#include "core/cache/catalogcache.h"
#include "core/cache/keptcatalogfiles.h"
#include "core/errors/failures.h"
#include "core/store/localstore.h"

#include "clientfixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace Backend;
using namespace BackendTests;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::RecordedRequest;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

// Used both in the catalog source and in the stock entries that product builds, so they name the
// same branch.
const char *const kBranch = "s1";

// An in-process catalog behind the scripted server: answers the delta's queries from plain rows.
struct FakeCatalog
{
    // Rows are answered in the order of this vector: the order parameter is recorded but not
    // applied. Tests that check the order of the kept copy depend on that.
    std::vector<Json> products;
    std::vector<Json> deletions;
    // A table named here answers 404 with code PGRST205, the reply for a table the backend does
    // not know.
    std::set<std::string> missingTables;
    // When set, every request is closed without a reply, whatever its table.
    bool offline = false;

    static std::vector<QString> inList(const QString &value) // in.("a","b")
    {
        std::vector<QString> out;
        // For in.("a","b"), 12 characters long, mid(4, 7) leaves "a","b" with the quotes; each
        // part then loses its first and last character. Ids must not contain a comma, since the
        // split would cut them.
        QString inner = value.mid(4, value.size() - 5);
        for (const QString &part : inner.split(u","_s))
            out.push_back(part.mid(1, part.size() - 2));
        return out;
    }

    static QString idOf(const Json &row)
    {
        return QString::fromStdString(row["id"].get<std::string>());
    }

    // Checks run from the widest to the narrowest: no connection, unknown table, row filters, then
    // the page. Times are compared as text, which matches time order as long as the timestamps
    // share one format and the +00:00 offset.
    ScriptedReply answer(const RecordedRequest &r) const
    {
        if (offline)
            return {0, {}, {}, {}, true};
        const QString table = QString::fromUtf8(r.path.mid(QByteArray("/rest/v1/").size()));
        if (missingTables.count(table.toStdString()))
            return ScriptedReply::json(
                404,
                R"({"code":"PGRST205","message":"Could not find the table","details":null,"hint":null})");
        Json rows = Json::array();
        const QString gtChange = r.queryValue(u"actualizado_en"_s);
        if (table == u"productos"_s) {
            const QString id = r.queryValue(u"id"_s);
            for (const Json &p : products) {
                // Switched-off rows are hidden only from queries that ask for active ones. A query
                // without that filter gets them, and this is how a delta learns that a product was
                // switched off.
                if (r.queryValue(u"activo"_s) == u"eq.true"_s && !p["activo"].get<bool>())
                    continue;
                // mid(3) drops the "gt." operator. The comparison is strict, so a row changed
                // exactly at the mark is not sent again.
                if (!gtChange.isEmpty() &&
                    !(QString::fromStdString(p["actualizado_en"].get<std::string>()) >
                      gtChange.mid(3)))
                    continue;
                if (id.startsWith(u"gt."_s) && !(idOf(p) > id.mid(3)))
                    continue;
                if (id.startsWith(u"in."_s)) {
                    const auto ids = inList(id);
                    if (std::find(ids.begin(), ids.end(), idOf(p)) == ids.end())
                        continue;
                }
                rows.push_back(p);
            }
        } else if (table == u"inventario"_s) {
            // Yields one row per changed stock entry, with the product's id and no time. A stock
            // change can therefore move the mark only through the inventario part of the product
            // that is fetched afterwards.
            for (const Json &p : products)
                for (const Json &s : p["inventario"])
                    if (QString::fromStdString(s["actualizado_en"].get<std::string>()) >
                        gtChange.mid(3))
                        rows.push_back({{"producto_id", p["id"]}});
        } else if (table == u"catalogo_borrados"_s) {
            // Only the time filter is applied here; the table and tenant filters are checked on
            // the recorded request instead.
            for (const Json &d : deletions)
                if (QString::fromStdString(d["borrado_en"].get<std::string>()) >
                    r.queryValue(u"borrado_en"_s).mid(3))
                    rows.push_back({{"id", d["id"]}});
        }
        // Paging comes after the filters, as offset and limit count matching rows. With 5 matches,
        // offset 2 and limit 2 give the rows at 2 and 3; an offset past the end gives an empty
        // array.
        if (r.hasQueryKey(u"limit"_s)) {
            const size_t offset = r.queryValue(u"offset"_s).toULong();
            const size_t limit = r.queryValue(u"limit"_s).toULong();
            Json page = Json::array();
            for (size_t i = offset; i < rows.size() && i < offset + limit; ++i)
                page.push_back(rows[i]);
            rows = page;
        }
        return ScriptedReply::json(200, QByteArray::fromStdString(rows.dump()));
    }
};

// Builds a row in the shape the server sends, with one stock entry. changed is the time of the row
// itself and stockChanged that of its stock; the default for the latter is older than the marks
// used in these tests, so stock counts as unchanged unless a test says otherwise.
Json product(const std::string &id, const std::string &name, const std::string &changed,
             bool active = true, const std::string &stockChanged = "2026-01-01T00:00:00+00:00",
             double precio = 10)
{
    return {{"id", id},
            {"nombre", name},
            {"precio", precio},
            {"activo", active},
            {"actualizado_en", changed},
            {"inventario", Json::array({{{"existencia", 5},
                                         {"sucursal_id", kBranch},
                                         {"actualizado_en", stockChanged}}})}};
}

// Adds a catalog to the client fixture, plus helpers that read and write the two store entries
// directly, so tests can compare what the sync left behind without going through the sync itself.
struct CatalogFixture : ClientFixture
{
    CatalogFixture()
    {
        // The handler keeps a pointer to this fixture, so the fixture must stay where it was
        // built. It reads catalog on each request, so a change made between two syncs takes effect
        // at once.
        server.setHandler([this](const RecordedRequest &r) { return catalog.answer(r); });
    }
    // The first field is the key that follows cache: and sync: in the store. The spaces in the
    // column list are deliberate: the select expected by the full-load test has none.
    Core::CatalogSource source() const
    {
        return {u"productos:t1:s1"_s, u"id, nombre, precio"_s, u"productos"_s, u"t1"_s,
                QString::fromUtf8(kBranch)};
    }
    Json sync() { return runTask(Core::syncCatalogCache(*backend, store, clock, source())); }
    std::optional<Json> record() const
    {
        const auto t = store.getText(u"sync:productos:t1:s1"_s);
        return t ? Core::parseJson(*t) : std::nullopt;
    }
    // The text of the kept copy: in its own file, which the store refers to (or, as older versions
    // kept it, in the store itself).
    std::optional<QString> keptText() const
    {
        const auto t = store.getText(u"cache:productos:t1:s1"_s);
        // There are three outcomes: no entry gives nullopt, an entry that is not a reference is
        // the copy itself, and a reference gives the content of its file, or nullopt when that
        // cannot be read.
        if (!t)
            return std::nullopt;
        const auto file = Core::detail::KeptCatalogFiles::referencedFile(*t);
        if (!file)
            return t;
        const auto bytes = Core::detail::KeptCatalogFiles(store).read(*file);
        return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
    }
    std::optional<Json> kept() const
    {
        const auto t = keptText();
        return t ? Core::parseJson(*t) : std::nullopt;
    }
    // Seeds the store in the older form, with the rows as text in the entry itself, so the first
    // read also has to handle that form. The rows are kept in the order given. The age of completo
    // against the fixture's clock matters: tests that want a delta set it a minute to two hours
    // back.
    void keep(const Json &rows, const std::string &hasta, const QDateTime &completo)
    {
        runTask(store.setText(u"cache:productos:t1:s1"_s, Core::dumpJson(rows)));
        // completo is written as local time with milliseconds, the same form the full-load test
        // expects from the sync.
        const Json rec = {
            {"hasta", hasta},
            {"completo", completo.toLocalTime().toString(Qt::ISODateWithMs).toStdString()}};
        runTask(store.setText(u"sync:productos:t1:s1"_s, Core::dumpJson(rec)));
    }
    static std::vector<std::string> names(const Json &rows)
    {
        std::vector<std::string> out;
        for (const auto &r : rows)
            out.push_back(r["nombre"].get<std::string>());
        return out;
    }
    // The pointers lead into the server's own list of requests, so collect them after the sync
    // under test and not before it.
    std::vector<const RecordedRequest *> requestsTo(const char *table) const
    {
        std::vector<const RecordedRequest *> out;
        for (const auto &r : server.requests())
            if (r.path == QByteArray("/rest/v1/") + table)
                out.push_back(&r);
        return out;
    }
    FakeCatalog catalog;
};

TEST(CatalogCache, FullLoadKeepsRowsAndMarksTheNewestChangeIncludingStock)
{
    CatalogFixture f;
    // Two traps for the mark. Product 2's stock (02-05) is newer than any active row's own change,
    // so it must win. Product 4 has the newest time of all (02-09) but is switched off, so it is
    // not sent and must not count.
    f.catalog.products = {
        product("1", "Ácido", "2026-02-01T10:00:00+00:00"),
        product("2", "agua", "2026-02-03T10:00:00+00:00", true, "2026-02-05T08:00:00+00:00"),
        product("3", "Zanahoria", "2026-02-02T10:00:00+00:00"),
        product("4", "Apagado", "2026-02-09T10:00:00+00:00", false)};
    const Json rows = f.sync();
    // Lower case, code-unit order: the accented "á" sorts after "z".
    EXPECT_EQ(CatalogFixture::names(rows),
              (std::vector<std::string>{"agua", "Zanahoria", "Ácido"}));
    ASSERT_TRUE(f.kept());
    // The kept copy stays in the order the server sent, here by id; sorting by name is applied to
    // the rows handed back.
    EXPECT_EQ(CatalogFixture::names(*f.kept()),
              (std::vector<std::string>{"Ácido", "agua", "Zanahoria"}));
    ASSERT_TRUE(f.record());
    EXPECT_EQ((*f.record())["hasta"], "2026-02-05T08:00:00+00:00");
    // The clock was not advanced, so the time of the load is still its current time.
    EXPECT_EQ((*f.record())["completo"],
              f.clock.now().toLocalTime().toString(Qt::ISODateWithMs).toStdString());

    const auto loads = f.requestsTo("productos");
    // Three active rows come in a single request, with no further one to look for a next page.
    ASSERT_EQ(loads.size(), 1u);
    // The caller's columns come first. The sync adds activo and the change times of product and
    // stock, which it needs to drop switched-off rows and to find the next mark.
    EXPECT_EQ(
        loads[0]->queryValue(u"select"_s),
        u"id,nombre,precio,activo,actualizado_en,inventario(existencia,sucursal_id,actualizado_en)"_s);
    EXPECT_EQ(loads[0]->queryValue(u"tenant_id"_s), u"eq.t1"_s);
    EXPECT_EQ(loads[0]->queryValue(u"inventario.sucursal_id"_s), u"eq.s1"_s);
    EXPECT_EQ(loads[0]->queryValue(u"activo"_s), u"eq.true"_s);
    // Paging needs a fixed order, and id is unique, so no row can change place between pages.
    EXPECT_EQ(loads[0]->queryValue(u"order"_s), u"id.asc.nullslast"_s);
}

TEST(CatalogCache, DeltaAppliesChangesSwitchOffsDeletionsAndStockChanges)
{
    CatalogFixture f;
    const std::string mark = "2026-03-01T00:00:00+00:00";
    const Json kept = Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00"),
                                   product("2", "Frijol", "2026-02-01T00:00:00+00:00"),
                                   product("3", "Sal", "2026-02-01T00:00:00+00:00"),
                                   product("4", "Azúcar", "2026-02-01T00:00:00+00:00")});
    // The last full load was an hour ago, so this sync asks for changes only.
    f.keep(kept, mark, f.clock.now().addSecs(-3600));
    // Each product plays one part: 1 has a new price, 2 is switched off, 3 is deleted, 4 changed
    // in its stock alone, and 5 is new.
    f.catalog.products = {
        product("1", "Arroz", "2026-03-01T09:00:00+00:00", true, "2026-02-01T00:00:00+00:00", 12),
        product("2", "Frijol", "2026-03-01T08:00:00+00:00", false),
        product("3", "Sal", "2026-02-01T00:00:00+00:00"),
        product("4", "Azúcar", "2026-02-01T00:00:00+00:00", true, "2026-03-01T10:30:00+00:00"),
        product("5", "Café", "2026-03-01T07:00:00+00:00")};
    f.catalog.deletions = {
        {{"id", "3"}, {"tabla", "productos"}, {"borrado_en", "2026-03-01T05:00:00+00:00"}}};
    // Position 2 is the third product. Once it is gone from the rows, only the entry in deletions
    // can tell the sync to drop it.
    f.catalog.products.erase(f.catalog.products.begin() + 2); // "Sal" was deleted

    const Json rows = f.sync();
    EXPECT_EQ(CatalogFixture::names(rows), (std::vector<std::string>{"Arroz", "Azúcar", "Café"}));
    EXPECT_EQ(rows[0]["precio"], 12);
    EXPECT_EQ(CatalogFixture::names(*f.kept()),
              (std::vector<std::string>{"Arroz", "Azúcar", "Café"}));
    EXPECT_EQ((*f.record())["hasta"],
              "2026-03-01T10:30:00+00:00"); // the stock change was the newest
    // A delta must leave completo alone: it still names the last full load, an hour back, or a
    // steady run of deltas would put off the next full load for good.
    EXPECT_EQ((*f.record())["completo"],
              f.clock.now().addSecs(-3600).toLocalTime().toString(Qt::ISODateWithMs).toStdString());

    const auto productQueries = f.requestsTo("productos");
    ASSERT_EQ(productQueries.size(), 2u); // the changed rows, then the stock-only refetch
    // queryValue gives the decoded text, while the next check looks at the raw query: the plus
    // sign of the offset must travel as %2B, because a bare plus in a query can be read as a
    // space.
    EXPECT_EQ(productQueries[0]->queryValue(u"actualizado_en"_s),
              QString::fromStdString("gt." + mark));
    EXPECT_TRUE(productQueries[0]->query.contains("gt.2026-03-01T00:00:00%2B00:00"));
    // Rows can share a change time, so id settles their order.
    EXPECT_EQ(productQueries[0]->queryValue(u"order"_s),
              u"actualizado_en.asc.nullslast,id.asc.nullslast"_s);
    // Without this absence the switched-off product 2 would be filtered out by the server and stay
    // in the kept copy.
    EXPECT_FALSE(productQueries[0]->hasQueryKey(u"activo"_s));
    // Product 1 is not asked for again, as it already came with the changed rows. Product 4's own
    // time is older than the mark, so only the stock query reveals it.
    EXPECT_EQ(productQueries[1]->queryValue(u"id"_s), u"in.(\"4\")"_s);
    EXPECT_FALSE(productQueries[1]->hasQueryKey(u"order"_s));
    const auto deletions = f.requestsTo("catalogo_borrados");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0]->queryValue(u"tabla"_s), u"eq.productos"_s);
    EXPECT_EQ(deletions[0]->queryValue(u"tenant_id"_s), u"eq.t1"_s);
}

// A kept copy held in the store itself (as older versions kept it) is read once and moved to a file
// of its own: the store's document then holds only the reference, and nothing of the copy is lost.
// Each new copy goes to a new file, and the file of the one it replaced goes.
TEST(CatalogCache, AnOldKeptCopyMovesToItsOwnFileAndNewCopiesReplaceIt)
{
    using Core::detail::KeptCatalogFiles;
    CatalogFixture f;
    const Json kept = Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00"),
                                   product("2", "Maíz", "2026-02-01T00:00:00+00:00")});
    f.keep(kept, "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    // Taken before anything reads the copy, to compare with the text of the file later.
    const QString oldText = *f.keptText();
    const std::vector<std::string> both{"Arroz", "Maíz"};
    f.catalog.offline = true;

    // The backend is offline and this call is given only the store, so the rows and the move to a
    // file come from the kept entry alone.
    const std::optional<Json> shown =
        runTask(Core::keptCatalogCache(f.store, u"productos:t1:s1"_s));
    ASSERT_TRUE(shown);
    EXPECT_EQ(CatalogFixture::names(*shown), both);
    const std::optional<QString> file =
        KeptCatalogFiles::referencedFile(*f.store.getText(u"cache:productos:t1:s1"_s));
    ASSERT_TRUE(file);
    // The move must carry the text over unchanged, not write the rows anew in another form.
    EXPECT_EQ(*f.keptText(), oldText);
    // The document on disk is inspected next, so pending writes have to be finished first.
    runTask(f.store.flush());
    QFile document(f.store.filePath());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_FALSE(document.readAll().contains("Arroz"));

    // The moved copy serves while offline, and is not moved again.
    EXPECT_EQ(CatalogFixture::names(f.sync()), both);
    EXPECT_EQ(*f.store.getText(u"cache:productos:t1:s1"_s), KeptCatalogFiles::referenceTo(*file));

    f.catalog.offline = false;
    // Product 3 changed on 03-02, after the mark of 03-01, so a delta brings it while the other
    // two stay as kept.
    f.catalog.products = {kept[0], kept[1], product("3", "Sal", "2026-03-02T00:00:00+00:00")};
    const std::vector<std::string> three{"Arroz", "Maíz", "Sal"};
    EXPECT_EQ(CatalogFixture::names(f.sync()), three);
    const std::optional<QString> newer =
        KeptCatalogFiles::referencedFile(*f.store.getText(u"cache:productos:t1:s1"_s));
    ASSERT_TRUE(newer);
    EXPECT_NE(*newer, *file);
    const KeptCatalogFiles files(f.store);
    EXPECT_FALSE(files.read(*file));
    // Exactly one file may remain; a replaced copy left behind would make the folder grow with
    // every change.
    EXPECT_EQ(QDir(files.folder()).entryList(QDir::Files), QStringList{*newer});
    EXPECT_EQ(CatalogFixture::names(*f.kept()), three);
}

// The kept rows read in place stay those of the copy they were read from, in name order, after a
// sync has replaced that copy (the screen may still be decoding them); none without a kept copy.
TEST(CatalogCache, KeptRowsReadInPlaceOutliveTheCopyASyncReplaces)
{
    CatalogFixture f;
    EXPECT_FALSE(runTask(Core::keptCatalogRowsInPlace(f.store, u"productos:t1:s1"_s)));
    // Seeded against name order, with Maíz first, so the final check also proves that the rows
    // read in place are sorted.
    f.keep(Json::array({product("2", "Maíz", "2026-02-01T00:00:00+00:00"),
                        product("1", "Arroz", "2026-02-01T00:00:00+00:00")}),
           "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    std::optional<Core::KeptRowsInPlace> inPlace =
        runTask(Core::keptCatalogRowsInPlace(f.store, u"productos:t1:s1"_s));
    ASSERT_TRUE(inPlace);

    // Product 1 is renamed from Arroz to Trigo, so old and new copy differ both in content and in
    // order.
    f.catalog.products = {product("1", "Trigo", "2026-03-02T00:00:00+00:00"),
                          product("2", "Maíz", "2026-02-01T00:00:00+00:00")};
    EXPECT_EQ(CatalogFixture::names(f.sync()), (std::vector<std::string>{"Maíz", "Trigo"}));
    // Finishing the writes and letting the event loop settle gives any clean-up of the old copy a
    // chance to run before the rows are read again.
    runTask(f.store.flush());
    TestSupport::settle();

    std::vector<std::string> names;
    // These are pointers to rows, not copies, so inPlace has to keep the document they point into
    // alive.
    for (const Json *row : inPlace->rows)
        names.push_back((*row)["nombre"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Arroz", "Maíz"}));
}

// A reference whose file is gone counts as no kept copy: the catalog loads in full.
TEST(CatalogCache, AMissingKeptFileBringsAFullLoad)
{
    CatalogFixture f;
    f.keep(Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00")}),
           "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    // Only the cache entry is replaced. The sync record stays valid, so the test shows that a good
    // record without a readable copy is not enough for a delta.
    runTask(f.store.setText(u"cache:productos:t1:s1"_s,
                            Core::detail::KeptCatalogFiles::referenceTo(u"gone.json"_s)));
    // Both rows are older than the mark of 03-01, so a delta would bring neither; getting both
    // proves a full load.
    f.catalog.products = {product("1", "Arroz", "2026-02-01T00:00:00+00:00"),
                          product("2", "Maíz", "2026-02-01T00:00:00+00:00")};
    const std::vector<std::string> both{"Arroz", "Maíz"};
    EXPECT_EQ(CatalogFixture::names(f.sync()), both);
    ASSERT_TRUE(f.kept());
    EXPECT_EQ(CatalogFixture::names(*f.kept()), both);
}

TEST(CatalogCache, DeltaWithoutChangesKeepsMarkAndCompleto)
{
    CatalogFixture f;
    const Json kept = Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00")});
    const QDateTime completo = f.clock.now().addSecs(-7200);
    // The only row and its stock are older than the mark, so the delta's queries find nothing.
    f.keep(kept, "2026-03-01T00:00:00+00:00", completo);
    const QString keptBefore = *f.keptText();
    const QString recordBefore = *f.store.getText(u"sync:productos:t1:s1"_s);
    f.catalog.products = {product("1", "Arroz", "2026-02-01T00:00:00+00:00")};
    EXPECT_EQ(CatalogFixture::names(f.sync()), std::vector<std::string>{"Arroz"});
    // Compared as text, so even a rewrite with equal meaning would be noticed. With no change to
    // take a time from, the record must keep its old mark and not an empty one.
    EXPECT_EQ(*f.keptText(), keptBefore);
    EXPECT_EQ(*f.store.getText(u"sync:productos:t1:s1"_s), recordBefore);
}

TEST(CatalogCache, StockOnlyChangesAreRefetchedInChunksOf100)
{
    CatalogFixture f;
    Json kept = Json::array();
    for (int i = 0; i < 250; ++i) {
        // An id such as p249 takes 4 characters plus the terminator, so 8 bytes are enough for the
        // 250 ids.
        char id[8];
        std::snprintf(id, sizeof id, "p%03d", i);
        kept.push_back(product(id, id, "2026-02-01T00:00:00+00:00"));
        // The row's own time is before the mark and the stock's after it, so none of the 250
        // products comes with the changed rows and each must be fetched by id.
        f.catalog.products.push_back(
            product(id, id, "2026-02-01T00:00:00+00:00", true, "2026-03-01T12:00:00+00:00"));
    }
    f.keep(kept, "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    EXPECT_EQ(f.sync().size(), 250u);
    std::vector<size_t> chunkSizes;
    // Only the fetches by id carry an id parameter; the query for changed rows is left out.
    for (const auto *r : f.requestsTo("productos"))
        if (r->hasQueryKey(u"id"_s))
            chunkSizes.push_back(FakeCatalog::inList(r->queryValue(u"id"_s)).size());
    // 250 ids split as 100 + 100 + 50, so the last, partly filled chunk must be sent too.
    EXPECT_EQ(chunkSizes, (std::vector<size_t>{100, 100, 50}));
}

TEST(CatalogCache, WithoutNetworkServesTheKeptCopyOrFails)
{
    {
        SCOPED_TRACE("kept copy, last full load 25 hours ago");
        CatalogFixture f;
        // The mark x is not a time, which does not matter here because no query gets an answer.
        // Zeta is kept before alfa, so the result also shows that a copy served offline is sorted
        // without regard to case.
        f.keep(Json::array({product("1", "Zeta", "x"), product("2", "alfa", "x")}), "x",
               f.clock.now().addSecs(-25 * 3600));
        f.catalog.offline = true;
        EXPECT_EQ(CatalogFixture::names(f.sync()), (std::vector<std::string>{"alfa", "Zeta"}));
    }
    {
        SCOPED_TRACE("delta due, offline");
        CatalogFixture f;
        f.keep(Json::array({product("1", "Zeta", "x")}), "x", f.clock.now().addSecs(-60));
        f.catalog.offline = true;
        EXPECT_EQ(CatalogFixture::names(f.sync()), (std::vector<std::string>{"Zeta"}));
    }
    {
        SCOPED_TRACE("nothing kept");
        CatalogFixture f;
        f.catalog.offline = true;
        // With no copy to fall back on, the network failure itself must reach the caller.
        EXPECT_THROW(f.sync(), Core::NetworkError);
    }
}

// A record or copy that cannot be read must not fail every call from then on: it brings a full
// load.
TEST(CatalogCache, UnreadableRecordsBringAFullLoad)
{
    // Each pair is the kept copy, then the record. The first has a broken record, the second a
    // broken copy with a sound record, and the third a record that parses but has a number as
    // hasta and no completo.
    const std::pair<const char *, const char *> cases[] = {
        {"[{\"id\":\"1\",\"nombre\":\"Viejo\"}]", "{not json"},
        {"{not json",
         R"({"hasta":"2026-03-01T00:00:00+00:00","completo":"2026-03-02T11:00:00.000"})"},
        {"[{\"id\":\"1\",\"nombre\":\"Viejo\"}]", R"({"hasta":5})"},
    };
    for (const auto &[keptText, recordText] : cases) {
        SCOPED_TRACE(recordText);
        CatalogFixture f;
        // Both entries are written directly, since keep can only produce well-formed ones.
        runTask(f.store.setText(u"cache:productos:t1:s1"_s, QString::fromUtf8(keptText)));
        runTask(f.store.setText(u"sync:productos:t1:s1"_s, QString::fromUtf8(recordText)));
        f.catalog.products = {product("1", "Nuevo", "2026-03-01T00:00:00+00:00")};
        EXPECT_EQ(CatalogFixture::names(f.sync()), std::vector<std::string>{"Nuevo"});
        ASSERT_TRUE(f.record());
        // The full load must also repair the record, or the next call would find the same
        // unreadable one.
        EXPECT_EQ((*f.record())["hasta"], "2026-03-01T00:00:00+00:00");
        EXPECT_TRUE(f.requestsTo("catalogo_borrados").empty()); // it was a full load
    }
}

TEST(CatalogCache, ABackendWithoutTheDeltaTablesFallsBackToAPlainCachedRead)
{
    CatalogFixture f;
    f.keep(Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00")}),
           "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    const QString recordBefore = *f.store.getText(u"sync:productos:t1:s1"_s);
    // Product 2 is new to the copy but older than the mark, so no delta could bring it; its
    // presence proves the plain read.
    f.catalog.products = {product("1", "Arroz", "2026-02-01T00:00:00+00:00"),
                          product("2", "Maíz", "2026-02-01T00:00:00+00:00")};
    // Only the table of deletions is missing; products and stock still answer. One missing part is
    // enough to give up the delta, because deleted rows would otherwise stay unnoticed.
    f.catalog.missingTables = {"catalogo_borrados"};
    EXPECT_EQ(CatalogFixture::names(f.sync()), (std::vector<std::string>{"Arroz", "Maíz"}));
    // The plain read does not ask for change times, so it has nothing to set a new mark from and
    // must leave the record as it was.
    EXPECT_EQ(*f.store.getText(u"sync:productos:t1:s1"_s), recordBefore);
    // The plain read is the last request to the table; a delta query may have come before it.
    const auto plain = f.requestsTo("productos").back();
    EXPECT_EQ(plain->queryValue(u"select"_s),
              u"id,nombre,precio,inventario(existencia,sucursal_id)"_s);
    EXPECT_EQ(plain->queryValue(u"activo"_s), u"eq.true"_s);
}

// When the plain read that stands in for a missing delta gets no answer either, the kept copy is
// served in name order, as fresh rows are, not in the order it was kept in.
TEST(CatalogCache, ThePlainReadUnansweredServesTheKeptCopyInNameOrder)
{
    CatalogFixture f;
    f.keep(Json::array({product("1", "Zeta", "2026-02-01T00:00:00+00:00"),
                        product("2", "alfa", "2026-02-01T00:00:00+00:00")}),
           "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
    bool missingSeen = false;
    // Replaces the fixture's handler. Requests are answered as usual until the deletions table is
    // asked for; that one gets the 404, and from then on every connection is closed without a
    // reply.
    f.server.setHandler([&](const RecordedRequest &r) {
        if (missingSeen)
            return ScriptedReply{0, {}, {}, {}, true};
        if (r.path.endsWith("/catalogo_borrados")) {
            missingSeen = true;
            return ScriptedReply::json(
                404,
                R"({"code":"PGRST205","message":"Could not find the table","details":null,"hint":null})");
        }
        return f.catalog.answer(r);
    });
    EXPECT_EQ(CatalogFixture::names(f.sync()), (std::vector<std::string>{"alfa", "Zeta"}));
    // Guards the test itself: had the sync gone offline some other way, the names could match
    // without the missing table having been met.
    EXPECT_TRUE(missingSeen);
}

TEST(CatalogCache, AnyOtherRefusalIsPassedOnEvenWithAKeptCopy)
{
    CatalogFixture f;
    f.keep(Json::array({product("1", "Arroz", "x")}), "x", f.clock.now().addSecs(-60));
    // A refusal with 403 is an answer, unlike a closed connection, and its code differs from that
    // of a missing table. So neither the kept copy nor the plain read may hide it.
    f.server.setHandler([](const RecordedRequest &) {
        return ScriptedReply::json(
            403, R"({"code":"42501","message":"permission denied for table productos"})");
    });
    EXPECT_THROW(f.sync(), Core::BackendError);
}

} // namespace

namespace {

// The decoded copy kept in memory between calls must give exactly what decoding the store's text
// gives, and must not serve once the store holds another text or none.
TEST(CatalogCache, SuccessiveDeltasMatchAFreshDecodeOfTheStore)
{
    CatalogFixture f;
    const std::string mark = "2026-03-01T00:00:00+00:00";
    Json kept = Json::array();
    // 30 rows share 7 numbers, and every third name is in lower case, so many names are equal once
    // case is ignored. Ties like these would expose any difference in order between the copy in
    // memory and a decoded one.
    for (int i = 0; i < 30; ++i) {
        const std::string id = "p" + std::to_string(100 + i);
        kept.push_back(
            product(id, i % 3 ? "Pan " + std::to_string(i % 7) : "pan " + std::to_string(i % 7),
                    "2026-02-01T00:00:00+00:00"));
    }
    f.keep(kept, mark, f.clock.now().addSecs(-60));
    f.catalog.products.assign(kept.begin(), kept.end());

    // The steps build on each other: each one changes the same catalog, which is then synced, so a
    // mistake left in memory carries on into later steps.
    struct Step
    {
        const char *what;
        std::function<void(FakeCatalog &)> change;
    };
    int clockTick = 0;
    // Each call gives a time one hour later, starting at 01:00, so every change lies after the
    // mark and after those before it. The steps make six calls; the hour would stop being valid
    // after 23.
    auto stamp = [&clockTick] {
        char t[40];
        std::snprintf(t, sizeof t, "2026-03-01T%02d:00:00+00:00", 1 + clockTick++);
        return std::string(t);
    };
    const Step steps[] = {
        {"nothing changed", [](FakeCatalog &) {}},
        {"renamed to sort first, and a new row",
         [&](FakeCatalog &c) {
             // Aceite sorts before every "pan" name, so a row in the middle must move to the
             // front. The new row p999 is called pan 3, a name that others share when case is
             // ignored.
             c.products[5]["nombre"] = "Aceite";
             c.products[5]["actualizado_en"] = stamp();
             c.products.push_back(product("p999", "pan 3", stamp()));
         }},
        {"switched off and deleted",
         [&](FakeCatalog &c) {
             c.products[7]["activo"] = false;
             c.products[7]["actualizado_en"] = stamp();
             // The deletion is recorded before the row is erased, because its id is read from that
             // row.
             c.deletions.push_back(
                 {{"id", c.products[9]["id"]}, {"tabla", "productos"}, {"borrado_en", stamp()}});
             // Erasing at 9 leaves the positions 2 and 7 used by the next step unchanged.
             c.products.erase(c.products.begin() + 9);
         }},
        {"stock only, then switched on again",
         [&](FakeCatalog &c) {
             c.products[2]["inventario"][0]["existencia"] = 1;
             c.products[2]["inventario"][0]["actualizado_en"] = stamp();
             // The previous step took this row out of the kept copy, so the delta has to add it
             // again and not just update it.
             c.products[7]["activo"] = true;
             c.products[7]["actualizado_en"] = stamp();
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(f.catalog);
        const Json rows = f.sync();

        // A second store holding the same texts has nothing in memory: it decodes them.
        CatalogFixture fresh;
        // Offline, the second fixture can answer only from the texts copied into it, so its result
        // is a pure decode of what the first one kept.
        fresh.catalog.offline = true;
        runTask(fresh.store.setText(u"cache:productos:t1:s1"_s, *f.keptText()));
        runTask(fresh.store.setText(u"sync:productos:t1:s1"_s,
                                    *f.store.getText(u"sync:productos:t1:s1"_s)));
        // Compares whole rows and their order, which the comparison of sets further down leaves
        // out.
        EXPECT_EQ(rows, fresh.sync());
        // The kept text is the plain compact JSON of the rows.
        EXPECT_EQ(*f.keptText(), Core::dumpJson(*f.kept()));

        Json active = Json::array();
        for (const Json &p : f.catalog.products)
            if (p["activo"].get<bool>())
                active.push_back(p);
        // The expected rows are in the catalog's order and the result in name order, so they are
        // compared as multisets of their text.
        std::multiset<std::string> expected, got;
        for (const Json &p : active)
            expected.insert(p.dump());
        for (const Json &r : rows)
            got.insert(r.dump());
        EXPECT_EQ(got, expected);
    }
}

// Another writer of the kept copy (the plain path, an overlapping call) or the sign-out's removal:
// the next call works from what the store holds, not from the copy in memory.
TEST(CatalogCache, TheCopyInMemoryGivesWayToTheStore)
{
    const Json first = Json::array({product("1", "Arroz", "2026-02-01T00:00:00+00:00")});
    const Json other = Json::array({product("2", "Maíz", "2026-02-01T00:00:00+00:00")});
    // The ways the entry can change behind the memory's back: another text, the same text in
    // another buffer, or no entry at all.
    enum class Change { Replaced, SameTextCopied, Removed };
    const std::pair<Change, std::vector<std::string>> cases[] = {
        {Change::Replaced, {"Maíz"}},
        {Change::SameTextCopied, {"Arroz"}},
        {Change::Removed, {}}, // no kept copy: the call fails while offline
    };
    for (const auto &[change, expected] : cases) {
        SCOPED_TRACE(int(change));
        CatalogFixture f;
        f.keep(first, "2026-03-01T00:00:00+00:00", f.clock.now().addSecs(-60));
        f.catalog.products = {product("1", "Arroz", "2026-02-01T00:00:00+00:00")};
        // This first sync fills the memory; without it the later calls would have nothing stale to
        // fall for.
        EXPECT_EQ(CatalogFixture::names(f.sync()), std::vector<std::string>{"Arroz"});
        // The text of the store entry, sharing its buffer with whoever else holds the same
        // QString. That sharing is what the Removed case observes.
        QString decoded = *f.store.getText(u"cache:productos:t1:s1"_s);

        f.catalog.offline = true; // the kept copy serves as it is
        switch (change) {
        case Change::Replaced:
            runTask(f.store.setText(u"cache:productos:t1:s1"_s, Core::dumpJson(other)));
            break;
        case Change::SameTextCopied:
            // Building from constData and a size makes a deep copy, so the text is equal but the
            // buffer is new. A memory matched by buffer or by content must give the same rows
            // here.
            runTask(f.store.setText(u"cache:productos:t1:s1"_s,
                                    QString(decoded.constData(), decoded.size())));
            break;
        case Change::Removed:
            // Removes the cache entry and leaves the sync record, so a record alone must not bring
            // the old rows back.
            runTask(f.store.removeWithPrefix(u"cache:"_s));
            // Nothing but this test holds the removed text any more: the memory let it go.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return decoded.isDetached(); }, 2s));
            break;
        }
        if (expected.empty()) {
            EXPECT_THROW(f.sync(), Core::NetworkError);
        } else
            EXPECT_EQ(CatalogFixture::names(f.sync()), expected);

        f.catalog.offline = false; // and a delta applies to what the store holds
        if (!expected.empty()) {
            // The server now holds Sal alone and reports no deletions. A full load would give just
            // Sal; a delta adds it to the row the store holds, so both names prove the delta and
            // its starting point.
            f.catalog.products = {product("3", "Sal", "2026-03-02T00:00:00+00:00")};
            std::vector<std::string> withNew = expected;
            // Sal sorts after both Arroz and Maíz, so appending it keeps the expected list in name
            // order.
            withNew.push_back("Sal");
            EXPECT_EQ(CatalogFixture::names(f.sync()), withNew);
        }
    }
}

} // namespace
