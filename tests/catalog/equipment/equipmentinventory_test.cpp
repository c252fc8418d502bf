/*
 * Exercises the Catalog equipment functions at two levels: pure list functions called on
 * hand-built or starter lists, and load, save and after-sale calls that go through a LocalStore in
 * a temporary directory. The store tests share one fixture, whose session and raw-text helpers
 * work on the same tenant key, so a test can compare what a load returns with what was really
 * written. A first load seeds the list from the business type, and later calls work on that stored
 * list.
 */
#include "catalog/equipment/equipmentinventory.h"

#include "core/errors/failures.h"
#include "core/session/businesssession.h"
#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Catalog::EquipmentArticle;
using Catalog::EquipmentList;
using Core::Json;
using TestSupport::runTask;

namespace {

// Sessions, direct calls and the raw reads in stored() all use this one id, so they meet at the
// same inventory key.
const QString tenant = u"0b0e7f52-52a7-4f0c-8a2a-3f1b1d6a9c10"_s;

// GoogleTest builds a new fixture for each test, so every test starts with an empty store in its
// own directory.
class EquipmentStoreTest : public ::testing::Test
{
protected:
    // The file does not exist yet, so the load has to accept a missing file and leave an empty
    // store.
    void SetUp() override
    {
        m_store = std::make_unique<Core::LocalStore>(m_dir.filePath(u"almacen.json"_s));
        runTask(m_store->load());
    }
    // A null type leaves giro_negocio out of the row altogether, which is how a business without a
    // type is simulated.
    std::shared_ptr<Core::BusinessSession> session(const char *type)
    {
        Json row = {{"tenant_id", tenant.toStdString()}, {"nombre", "Negocio"}, {"rol", "admin"}};
        if (type)
            row["giro_negocio"] = type;
        return std::make_shared<Core::BusinessSession>(row, u"suc"_s, std::nullopt);
    }
    // Returns the raw text under the key, or "-" when nothing is stored, so a stored "[]" can be
    // told from a value that was never written.
    QString stored() const
    {
        return m_store->getText(Catalog::equipmentInventoryKey(tenant)).value_or(u"-"_s);
    }

    // Declared before m_store because members are destroyed in reverse order: the store goes
    // first, then the directory it writes to.
    QTemporaryDir m_dir;
    std::unique_ptr<Core::LocalStore> m_store;
};

// The price is fixed at 120, which the summary test relies on. The quantity goes in as a double,
// and imagen exists only when a picture is given.
EquipmentArticle article(const char *id, const char *name, double quantity,
                         const char *picture = nullptr)
{
    EquipmentArticle a = {
        {"id", id}, {"nombre", name}, {"marca", ""}, {"precio", 120.0}, {"notas", ""}};
    a["cantidad"] = quantity;
    if (picture)
        a["imagen"] = picture;
    return a;
}

// Keeps the list order, so comparing the result checks the sorting as well as the membership.
QStringList idsOf(const EquipmentList &list)
{
    QStringList ids;
    for (const EquipmentArticle &a : list)
        ids << Core::text(a, "id");
    return ids;
}

} // namespace

// Every business type of the starter table with its row count, first name and the way numbers are
// stored.
TEST(EquipmentTemplates, ElevenBusinessTypesWithSeventySevenRows)
{
    const std::vector<std::pair<const char *, int>> counts{
        {"abarrotes", 8},      {"papeleria", 7},     {"farmacia", 6},  {"consultorio", 7},
        {"escuela_manejo", 6}, {"alberca", 8},       {"barberia", 8},  {"spa", 7},
        {"gimnasio", 7},       {"comida_rapida", 7}, {"autolavado", 6}};
    // Adds up the expected counts, not the returned sizes, so the 77 checks the table above:
    // 8+7+6+7+6+8+8+7+7+7+6.
    int total = 0;
    for (const auto &[type, count] : counts) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Catalog::equipmentTemplates(QString::fromLatin1(type)).size(), count);
        total += count;
    }
    EXPECT_EQ(total, 77);
    EXPECT_TRUE(Catalog::equipmentTemplates(u"tienda_de_ropa"_s).isEmpty());
    EXPECT_TRUE(Catalog::equipmentTemplates(QString()).isEmpty());

    const EquipmentList starter = Catalog::starterEquipment(u"abarrotes"_s);
    // The id differs from article to article, so it is checked for the 36 characters of a
    // hyphenated UUID and then erased to leave a predictable text.
    EquipmentArticle first = starter.front();
    EXPECT_EQ(Core::text(first, "id").size(), 36);
    first.erase("id");
    // Comparing text instead of values also pins the key order and the number forms: the price is
    // written 28000.0 and the quantity 1.
    EXPECT_EQ(Core::dumpJson(first),
              uR"({"nombre":"Refrigerador de bebidas 2 puertas","marca":"Imbera","precio":28000.0,)"
              uR"("cantidad":1,"notas":""})"_s);
    EXPECT_EQ(Core::text(starter.back(), "nombre"), u"Canastilla de plástico"_s);
    EXPECT_NE(Core::text(starter.at(0), "id"), Core::text(starter.at(1), "id"));
    EXPECT_EQ(Core::text(Catalog::starterEquipment(u"autolavado"_s).front(), "marca"),
              u"Kärcher"_s);
}

TEST_F(EquipmentStoreTest, FirstReadSeedsTheListOnceAndLaterReadsKeepIt)
{
    const auto barber = session("barberia");
    const EquipmentList first = runTask(Catalog::loadEquipmentInventory(*m_store, *barber));
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(Core::text(first.front(), "nombre"), u"Silla de barbero"_s);
    EXPECT_EQ(Core::text(first.back(), "nombre"), u"Capa de corte"_s);
    EXPECT_FALSE(first.front().contains("imagen"));

    const EquipmentList second = runTask(Catalog::loadEquipmentInventory(*m_store, *barber));
    EXPECT_EQ(idsOf(second), idsOf(first)); // the stored copies, not fresh ones

    // Seven articles after this save show that a shortened list is kept and not topped up from the
    // starter table.
    EquipmentList changed = second;
    changed.removeLast();
    runTask(Catalog::saveEquipmentInventory(*m_store, *barber, changed));
    EXPECT_EQ(runTask(Catalog::loadEquipmentInventory(*m_store, *barber)).size(), 7);
}

TEST_F(EquipmentStoreTest, UnknownOrMissingTypeStoresAnEmptyList)
{
    // The cast is needed because a braced list mixing a string literal and a bare nullptr has no
    // common type to deduce.
    for (const char *type : {"tienda_de_ropa", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(type ? type : "none");
        // The first pass leaves "[]" stored. Without this removal the second pass would read that
        // value and never reach the seeding step.
        runTask(m_store->remove(Catalog::equipmentInventoryKey(tenant)));
        EXPECT_TRUE(runTask(Catalog::loadEquipmentInventory(*m_store, *session(type))).isEmpty());
        EXPECT_EQ(stored(), u"[]"_s);
    }
}

TEST_F(EquipmentStoreTest, StoredValueThatIsNoListFailsTheRead)
{
    // One value is valid JSON but an object, the other is not JSON at all; both must end in the
    // same error type.
    for (const QString &bad : {u"{\"a\":1}"_s, u"no es json"_s}) {
        SCOPED_TRACE(bad.toStdString());
        runTask(m_store->setText(Catalog::equipmentInventoryKey(tenant), bad));
        EXPECT_THROW(runTask(Catalog::loadEquipmentInventory(*m_store, *session("barberia"))),
                     Core::LocalError);
        EXPECT_EQ(stored(), bad); // never replaced by a starter list
    }
}

TEST(ConsumeReplacedArticles, SubtractsRoundsAndDrops)
{
    struct Case
    {
        const char *name;
        double have;
        double charged;
        // When set, this is also the exact whole number expected in the result.
        std::optional<qint64> left; // nothing: the article is dropped
    };
    // What remains is rounded to the nearest whole number with halves going up: 3.5 - 1 = 2.5
    // gives 3, while 3.4 - 1 = 2.4 gives 2. Nothing left, or less than nothing as in 2 - 3, drops
    // the article. A have of -1 is only a marker for an article without cantidad, which counts as
    // 0.
    const std::vector<Case> cases{
        {"one of twenty", 20, 1, 19},
        {"the last one", 1, 1, std::nullopt},
        {"more than there is", 2, 3, std::nullopt},
        {"2.6 left", 3.6, 1, 3},
        {"2.5 left", 3.5, 1, 3},
        {"2.4 left", 3.4, 1, 2},
        {"absent quantity", -1, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EquipmentArticle towels = article("t", "Toallas", c.have);
        if (c.have < 0)
            towels.erase("cantidad");
        const EquipmentList input{article("a", "Batas", 10), towels};
        // The id "gone" matches no article and must be ignored, and "a" is not charged, so it has
        // to come out unchanged.
        const EquipmentList result =
            Catalog::consumeReplacedArticles(input, {{u"t"_s, c.charged}, {u"gone"_s, 4}});
        EXPECT_EQ(Core::number(input.at(1), "cantidad"),
                  c.have < 0 ? 0 : c.have); // input untouched
        // An ASSERT, because at(1) below may only be reached when the second article exists.
        ASSERT_EQ(result.size(), c.left ? 2 : 1);
        EXPECT_EQ(result.front(), input.front());
        if (c.left) {
            // The input quantity was a double, so this checks that the reduced one is stored as an
            // integer.
            EXPECT_TRUE(result.at(1)["cantidad"].is_number_integer());
            EXPECT_EQ(result.at(1)["cantidad"].get<qint64>(), *c.left);
        }
    }
}

// The after-sale step deletes the picture of a used-up article and keeps the pictures of the rest.
TEST_F(EquipmentStoreTest, DecrementAfterSaleDeletesPicturesOfUsedUpArticles)
{
    // Opening a QFile for writing does not create missing directories.
    QDir().mkpath(Core::pictureFolder());
    const QString usedUp = Core::pictureFolder() + u"/silla.jpg"_s;
    const QString stays = Core::pictureFolder() + u"/toalla.jpg"_s;
    for (const QString &path : {usedUp, stays}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The toUtf8() temporaries live until the end of this full expression, so their pointers stay
    // valid while article() reads them.
    runTask(
        Catalog::saveEquipmentInventory(*m_store, tenant,
                                        {article("s", "Silla", 1, usedUp.toUtf8().constData()),
                                         article("t", "Toallas", 20, stays.toUtf8().constData())}));

    // One of each is charged: the chair goes from 1 to 0 and is dropped with its picture, the
    // towels go from 20 to 19.
    runTask(
        Catalog::decrementLocalArticles(*m_store, tenant, u"spa"_s, {{u"s"_s, 1}, {u"t"_s, 1}}));

    const EquipmentList left = runTask(Catalog::loadEquipmentInventory(*m_store, tenant, u"spa"_s));
    ASSERT_EQ(idsOf(left), QStringList{u"t"_s});
    EXPECT_EQ(Core::number(left.front(), "cantidad"), 19);
    EXPECT_FALSE(QFile::exists(usedUp));
    EXPECT_TRUE(QFile::exists(stays));
    QDir(Core::pictureFolder()).removeRecursively();
}

TEST(EquipmentSearch, NameAndBrandAreSearchedAsOneText)
{
    const EquipmentList list = Catalog::starterEquipment(u"abarrotes"_s);
    struct Case
    {
        const char *search;
        QStringList names;
    };
    // The search is one unbroken piece of text, not separate words. "80 mm epson" matches because
    // it runs from the end of the name into the brand, while "impresora epson" skips the words
    // between and finds nothing. Upper and lower case are treated alike.
    const std::vector<Case> cases{
        {"epson", {u"Impresora de tickets 80 mm"_s, u"Cajón de dinero"_s}},
        {"80 mm epson", {u"Impresora de tickets 80 mm"_s}},
        {"impresora epson", {}},
        {"CONGELADOR", {u"Congelador horizontal"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        QStringList names;
        for (const EquipmentArticle &a :
             Catalog::filterEquipment(list, QString::fromUtf8(c.search)))
            names << Core::text(a, "nombre");
        EXPECT_EQ(names, c.names);
    }
}

TEST(EquipmentSummary, CountsAndValuesEveryArticle)
{
    EXPECT_EQ(Catalog::equipmentSummary({}),
              u"0 artículos · valor $0.00 · guardado solo en este equipo"_s);
    EquipmentArticle noPrice = article("b", "Batas", 3);
    noPrice.erase("precio");
    // Counts articles, not pieces, so 20 towels and 3 robes give 2. The value is 20 x 120 =
    // 2,400.00, and the article without a price adds nothing.
    EXPECT_EQ(Catalog::equipmentSummary({article("a", "Toallas", 20), noPrice}),
              u"2 artículos · valor $2,400.00 · guardado solo en este equipo"_s);
}

TEST(EquipmentEdit, ReplacesByIdOrAddsInNameOrder)
{
    const EquipmentList list{article("1", "batas", 1), article("2", "Toallas", 1)};
    EquipmentArticle renamed = article("2", "Aceite", 4);
    const EquipmentList edited = Catalog::withArticleStored(list, renamed);
    // The new name moves article 2 to the front, so a replacement is sorted again and does not
    // keep its old place. The extra parentheses stop the macro from splitting the braces at the
    // comma.
    EXPECT_EQ(idsOf(edited), (QStringList{u"2"_s, u"1"_s}));
    EXPECT_EQ(Core::number(edited.front(), "cantidad"), 4);

    const EquipmentList added = Catalog::withArticleStored(list, article("3", "Difusor", 1));
    // "Difusor" lands between "batas" and "Toallas", which needs an order that ignores case; by
    // character code the lower-case "batas" would come last.
    EXPECT_EQ(idsOf(added), (QStringList{u"1"_s, u"3"_s, u"2"_s}));
}
