#include "business/expenses/purchasearticle.h"

#include "core/store/localstore.h"
#include "core/store/photostore.h"

#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Business::PurchaseArticle;
using Catalog::EquipmentList;
using Core::Json;
using TestSupport::runTask;

namespace {

EquipmentList articles()
{
    return {
        Json::parse(
            R"({"id":"a","nombre":"Cubeta","marca":"Truper","precio":90.0,"cantidad":6,"notas":"azul"})"),
        Json::parse(
            R"({"id":"b","nombre":"Escoba","marca":"","precio":45.0,"cantidad":2.6,"notas":"","imagen":"/f/escoba.jpg"})"),
        Json::parse(
            R"({"id":"c","nombre":"Cubeta","marca":"Genérico","precio":60.0,"cantidad":1,"notas":""})"),
    };
}

QString summary(const EquipmentList &list)
{
    QStringList lines;
    for (const Json &a : list)
        lines << Core::text(a, "id") + u':' + Core::text(a, "nombre") + u'/' +
                     Core::text(a, "marca") + u'/' + Core::text(a, "precio") + u'/' +
                     Core::text(a, "cantidad") + u'/' + Core::text(a, "notas") + u'/' +
                     Core::text(a, "imagen");
    return lines.join(u" | "_s);
}

// Name and brand decide which article a purchase adds to; the rest of the article stays.
TEST(PurchaseArticles, AddsToTheFirstMatchOrMakesANewSortedArticle)
{
    struct Case
    {
        const char *name;
        PurchaseArticle purchase;
        bool created, photoUnused;
        const char *expected;
    };
    const Case cases[] = {
        {"same name, no brand: the first one",
         {3, std::nullopt, u""_s, u"  cUBETA "_s, u"x"_s, 100},
         false,
         false,
         "a:Cubeta/Truper/100.0/9/azul/ | b:Escoba//45.0/2.6///f/escoba.jpg | "
         "c:Cubeta/Genérico/60.0/1//"},
        {"name and brand pick the second",
         {1, u"/f/nueva.jpg"_s, u" genérico"_s, u"Cubeta"_s, u""_s, 0},
         false,
         false,
         "a:Cubeta/Truper/90.0/6/azul/ | b:Escoba//45.0/2.6///f/escoba.jpg | "
         "c:Cubeta/Genérico/60.0/2///f/nueva.jpg"},
        {"the article keeps its picture; pieces rounded",
         {1, u"/f/otra.jpg"_s, u""_s, u"escoba"_s, u""_s, 50},
         false,
         true,
         "a:Cubeta/Truper/90.0/6/azul/ | b:Escoba//50.0/4///f/escoba.jpg | "
         "c:Cubeta/Genérico/60.0/1//"},
        {"a brand no article has: a new one, sorted",
         {2, u"/f/b.jpg"_s, u"Rubbermaid "_s, u" Bote "_s, u" 20 L "_s, 75.5},
         true,
         false,
         "n:Bote/Rubbermaid/75.5/2/20 L//f/b.jpg | a:Cubeta/Truper/90.0/6/azul/ | "
         "c:Cubeta/Genérico/60.0/1// | b:Escoba//45.0/2.6///f/escoba.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Business::PurchaseMerge merge =
            Business::mergePurchase(articles(), c.purchase, u"n"_s);
        EXPECT_EQ(merge.created, c.created);
        EXPECT_EQ(merge.photoUnused, c.photoUnused);
        EXPECT_EQ(summary(merge.articles).toStdString(), c.expected);
    }
}

// The stored list gets the purchase, and the picture the found article does not need is deleted.
TEST(PurchaseArticles, StoredListGetsThePurchase)
{
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"almacen.json"_s));
    runTask(store.load());
    QDir().mkpath(Core::pictureFolder());
    const QString picked = Core::pictureFolder() + u"/escoba2.jpg"_s;
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    const QString tenant = u"t1"_s;
    runTask(Catalog::saveEquipmentInventory(store, tenant, articles()));
    EXPECT_FALSE(runTask(Business::addPurchaseToLocalArticles(
        store, tenant, u"abarrotes"_s, {1, picked, u""_s, u"Escoba"_s, u""_s, 50})));
    EXPECT_FALSE(QFile::exists(picked));
    const EquipmentList stored =
        runTask(Catalog::loadEquipmentInventory(store, tenant, u"abarrotes"_s));
    EXPECT_EQ(Core::number(stored[1], "cantidad"), 4);
    // A business without a list yet starts from its starter list.
    EXPECT_TRUE(runTask(Business::addPurchaseToLocalArticles(
        store, u"t2"_s, u"barberia"_s, {1, std::nullopt, u""_s, u"Gas"_s, u""_s, 300})));
    EXPECT_EQ(runTask(Catalog::loadEquipmentInventory(store, u"t2"_s, u"barberia"_s)).size(), 9);
    QDir(Core::pictureFolder()).removeRecursively();
}

} // namespace
