/*
 * Runs the expense backend against a scripted server and real files in the picture folder, and
 * checks that the files, the stored photo maps and the sent requests agree after each save or
 * removal. A test puts pictures on disk, queues the reply the next call will get, runs the call to
 * its end, then looks at what is left. The reply must be queued before the call that uses it.
 * Files, store and request log are shared by the steps of one test, so later steps see what
 * earlier ones left.
 */
#include "business/expenses/expensebackend.h"

#include "business/wire.h"
#include "catalog/equipment/equipmentinventory.h"
#include "core/errors/failures.h"
#include "core/store/photostore.h"

#include "clientfixture.h"
#include "support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Business::ExpenseBackend;
using Business::ExpenseEntry;
using Core::Json;
using TestSupport::runTask;
using TestSupport::ScriptedReply;

namespace {

const QString tenant = u"0b0e7f52-52a7-4f0c-8a2a-3f1b1d6a9c10"_s;
const QString monthlyKey = QString::fromLatin1(Business::Wire::monthlyPhotosKey);

// The body has to suit the call: "null" answers the change and removal functions, while an insert
// needs the row with the key its photo is filed under.
ScriptedReply ok(const char *body)
{
    return ScriptedReply::json(200, body);
}
// P0001 is the code PostgreSQL gives an exception raised by a function, so this stands for a rule
// of the database refusing the change, not a lost connection.
ScriptedReply refused()
{
    return ScriptedReply::json(400,
                               R"({"code":"P0001","message":"Ese gasto ya no está vigente."})");
}

class ExpensePhotoTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir().mkpath(Core::pictureFolder()); }
    void TearDown() override { QDir(Core::pictureFolder()).removeRecursively(); }

    // Only the file's existence matters, so the bytes need not be a real image. The QFile closes
    // when it goes out of scope, before the caller uses the path.
    QString picture(const QString &name)
    {
        const QString path = Core::pictureFolder() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        return path;
    }
    static bool exists(const QString &path) { return QFile::exists(path); }
    // A missing key reads as "{}", so a check for an emptied map holds whether the key was removed
    // or an empty object was stored.
    QString map(const QString &key) { return fixture.store.getText(key).value_or(u"{}"_s); }
    // Runs a save and tells whether it succeeded.
    bool succeeded(QCoro::Task<> task)
    {
        try {
            runTask(std::move(task));
            // Only Core::Failure counts as a refused save; another kind of exception escapes and
            // fails the test.
            return true;
        } catch (const Core::Failure &) {
            return false;
        }
    }

    BackendTests::ClientFixture fixture;
    // Declared after the fixture because it is built from the fixture's backend; members are built
    // in this order and destroyed in reverse.
    ExpenseBackend expenses{*fixture.backend, tenant, u"abarrotes"_s};
};

// Which picture is left after saving a monthly expense, for each way its photo can change and each
// answer of the backend. The old picture goes only after a save that succeeded; a picked one that
// is not kept goes at once.
TEST_F(ExpensePhotoTest, MonthlySaveKeepsPicturesInStepWithWhatWasStored)
{
    // Removed and None both pass no chosen photo; what separates them is whether the case has an
    // existing row and picture.
    enum class Pick { Same, Other, Removed, None };
    struct Case
    {
        const char *name;
        bool existing;
        Pick pick;
        bool backendOk;
        // Whether each file is on disk afterwards. It is also false for a picture the case never
        // created, as with oldKept for a new expense.
        bool oldKept, newKept;
        const char *map; // "O", "N" or "" for the group's entry
    };
    const Case cases[] = {
        {"new with a photo", false, Pick::Other, true, false, true, "N"},
        {"new with a photo, refused", false, Pick::Other, false, false, false, ""},
        {"new without a photo", false, Pick::None, true, false, false, ""},
        {"kept photo", true, Pick::Same, true, true, false, "O"},
        {"kept photo, refused", true, Pick::Same, false, true, false, "O"},
        {"replaced", true, Pick::Other, true, false, true, "N"},
        {"replaced, refused", true, Pick::Other, false, true, false, "O"},
        {"removed", true, Pick::Removed, true, false, false, ""},
        {"removed, refused", true, Pick::Removed, false, true, false, "O"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives the loop step, so the g1 entry of the previous case has to go first.
        runTask(fixture.store.remove(monthlyKey));
        // Without an existing row the path is still built but no file is made, so the checks below
        // need no branch.
        const QString oldPicture =
            c.existing ? picture(u"viejo.jpg"_s) : Core::pictureFolder() + u"/viejo.jpg"_s;
        const QString newPicture = c.pick == Pick::Other ? picture(u"nuevo.jpg"_s)
                                                         : Core::pictureFolder() + u"/nuevo.jpg"_s;
        std::optional<QString> current;
        if (c.existing) {
            current = oldPicture;
            runTask(Business::setExpensePhoto(fixture.store, monthlyKey, u"g1"_s, oldPicture));
        }
        std::optional<QString> chosen = c.pick == Pick::Same    ? current
                                        : c.pick == Pick::Other ? std::optional(newPicture)
                                                                : std::nullopt;
        // One reply per save. The insert's reply names group g1, which is where the new picture is
        // then looked up in the map.
        fixture.server.enqueue(c.backendOk ? ok(c.existing ? "null" : R"({"grupo":"g1"})")
                                           : refused());
        std::optional<Json> row;
        // The stored amount is 5000 and the typed one 5500, so the request check below can tell
        // which was sent. With no row the save is an insert.
        if (c.existing)
            row = Json{{"id", "r1"}, {"grupo", "g1"}, {"concepto", "Renta"}, {"monto", 5000}};
        EXPECT_EQ(succeeded(expenses.saveMonthly({u"Renta"_s, 5500}, chosen, current, row)),
                  c.backendOk);
        EXPECT_EQ(exists(oldPicture), c.oldKept);
        EXPECT_EQ(exists(newPicture), c.newKept);
        const QString entry = QString::fromLatin1(c.map);
        const Business::ExpensePhotoMap photos =
            Business::loadExpensePhotos(fixture.store, monthlyKey);
        // A group without an entry yields an empty string, which is what the "" cases expect.
        EXPECT_EQ(photos.value(u"g1"_s), entry == u"O"_s   ? oldPicture
                                         : entry == u"N"_s ? newPicture
                                                           : QString());
        // The next case reuses both names, so a leftover file could falsify its checks.
        QFile::remove(oldPicture);
        QFile::remove(newPicture);
    }
    // A change goes to the versioned function with the row's id; a new one is inserted as typed.
    const auto &requests = fixture.server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto &r) {
        return r.path == "/rest/v1/rpc/cambiar_gasto_mensual" &&
               Json::parse(r.body) ==
                   Json{{"p_id", "r1"}, {"p_concepto", "Renta"}, {"p_monto", 5500.0}};
    }));
    // The insert asks for the group back because the photo map is keyed by it.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto &r) {
        return r.path == "/rest/v1/gastos_mensuales" && r.method == "POST" &&
               r.queryValue(u"select"_s) == u"grupo"_s;
    }));
}

// Removing or deleting a row drops its picture only after the backend took the change.
TEST_F(ExpensePhotoTest, RemovalsDropThePictureOnlyAfterTheBackendTookThem)
{
    const QString monthly = picture(u"renta.jpg"_s);
    const QString daily = picture(u"garrafon.jpg"_s);
    // Monthly pictures are filed under the row's group, daily ones under its id, hence g1 and d1.
    runTask(Business::setExpensePhoto(fixture.store, monthlyKey, u"g1"_s, monthly));
    const QString dailyKey = QString::fromLatin1(Business::Wire::dailyPhotosKey);
    runTask(Business::setExpensePhoto(fixture.store, dailyKey, u"d1"_s, daily));

    fixture.server.enqueue(refused());
    EXPECT_FALSE(succeeded(expenses.removeMonthly(Json{{"id", "r1"}, {"grupo", "g1"}})));
    // A denied permission, answered with 403, must spare the picture just like the 400 above.
    fixture.server.enqueue(ScriptedReply::json(403, R"({"code":"42501","message":"no"})"));
    EXPECT_FALSE(succeeded(expenses.deleteDaily(Json{{"id", "d1"}})));
    EXPECT_TRUE(exists(monthly));
    EXPECT_TRUE(exists(daily));

    fixture.server.enqueue(ok("null"));
    EXPECT_TRUE(succeeded(expenses.removeMonthly(Json{{"id", "r1"}, {"grupo", "g1"}})));
    // A 204 has no body, so the deletion has to succeed without anything to parse.
    fixture.server.enqueue(ScriptedReply::json(204, ""));
    EXPECT_TRUE(succeeded(expenses.deleteDaily(Json{{"id", "d1"}})));
    EXPECT_FALSE(exists(monthly));
    EXPECT_FALSE(exists(daily));
    EXPECT_EQ(map(monthlyKey), u"{}"_s);
    EXPECT_EQ(map(dailyKey), u"{}"_s);
}

// A daily expense or a purchase whose insert fails leaves no picture behind; a purchase recorded
// keeps its ticket and, with "Agregar a inventario" off, drops the article's picture.
TEST_F(ExpensePhotoTest, InsertsThatFailLeaveNoPictures)
{
    const QString dailyPicture = picture(u"gas.jpg"_s);
    fixture.server.enqueue(refused());
    EXPECT_FALSE(succeeded(expenses.addDaily({u"Gas"_s, 300}, u"  "_s, dailyPicture)));
    EXPECT_FALSE(exists(dailyPicture));

    const QString ticket = picture(u"ticket.jpg"_s);
    const QString article = picture(u"articulo.jpg"_s);
    Business::SupplyPurchase purchase;
    purchase.what = u"Escoba"_s;
    purchase.amount = 80;
    purchase.ticketPhoto = ticket;
    purchase.addToArticles = true;
    purchase.article.name = u"Escoba"_s;
    purchase.article.photo = article;
    purchase.article.unitPrice = 80;
    fixture.server.enqueue(refused());
    // Checked directly because this task returns a value, which the helper for tasks without a
    // result does not take.
    EXPECT_THROW(runTask(expenses.addSupply(purchase)), Core::Failure);
    EXPECT_FALSE(exists(ticket));
    EXPECT_FALSE(exists(article));
    // The article was to be added, but a refused purchase must not leave even an empty inventory
    // behind.
    EXPECT_FALSE(fixture.store.contains(Catalog::equipmentInventoryKey(tenant)));

    // Fresh files are needed since the refused purchase deleted the first pair; the other fields
    // of the purchase are reused.
    const QString ticket2 = picture(u"ticket2.jpg"_s);
    const QString article2 = picture(u"articulo2.jpg"_s);
    purchase.ticketPhoto = ticket2;
    purchase.article.photo = article2;
    purchase.addToArticles = false;
    purchase.comment = u"  "_s;
    // The returned id, c1, is the key the ticket is filed under.
    fixture.server.enqueue(ScriptedReply::json(201, R"({"id":"c1"})"));
    EXPECT_FALSE(runTask(expenses.addSupply(purchase)));
    EXPECT_TRUE(exists(ticket2));
    EXPECT_FALSE(exists(article2));
    EXPECT_EQ(Business::loadExpensePhotos(fixture.store,
                                          QString::fromLatin1(Business::Wire::supplyPhotosKey))
                  .value(u"c1"_s),
              ticket2);
    // A blank comment is not sent.
    EXPECT_EQ(Json::parse(fixture.server.requests().back().body),
              (Json{{"tenant_id", tenant.toStdString()}, {"concepto", "Escoba"}, {"monto", 80.0}}));
}

// Two wrong shapes are tried: an array, and an object whose value is a number instead of a path.
// Both must throw, not read as an empty map.
TEST_F(ExpensePhotoTest, AStoredMapThatIsNoObjectFailsTheRead)
{
    runTask(fixture.store.setText(monthlyKey, u"[1,2]"_s));
    EXPECT_THROW(Business::loadExpensePhotos(fixture.store, monthlyKey), Core::LocalError);
    runTask(fixture.store.setText(monthlyKey, u"{\"g\":1}"_s));
    EXPECT_THROW(Business::loadExpensePhotos(fixture.store, monthlyKey), Core::LocalError);
}

} // namespace
