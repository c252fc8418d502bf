/*
 * Checks that two writers of one stored article list keep each other's entries: an edit open in
 * the inventory screen and a purchase added directly to the store. The fixture seeds a single
 * article into a store file in a temporary directory. The test holds the edit as an unfinished
 * task, runs the purchase to its end and then saves the form. The result is read back from both
 * the store and the screen.
 */
#include "business/expenses/purchasearticle.h"
#include "catalog/equipment/equipmentinventory.h"
#include "catalog/ui/equipment/equipmentinventoryscreen.h"
#include "core/store/localstore.h"

#include "uitest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

QStringList names(const Catalog::EquipmentList &list)
{
    QStringList out;
    for (const Json &a : list)
        out << Core::text(a, "nombre");
    return out;
}

class LocalArticlesRaceTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        store = std::make_unique<Core::LocalStore>(dir.filePath(u"almacen.json"_s));
        runTask(store->load());
        runTask(Catalog::saveEquipmentInventory(
            *store, tenant,
            {Json::parse(
                R"({"id":"a","nombre":"Silla","marca":"","precio":1.0,"cantidad":1,"notas":""})")}));
    }
    // Declared before the store, so it is destroyed after it and the file's directory exists for
    // the store's whole life.
    QTemporaryDir dir;
    std::unique_ptr<Core::LocalStore> store;
    const QString tenant = u"t1"_s;
};

// The "Inventario" tab saves an article while a supply purchase went into the same list after the
// tab had read it: both stay, in the store and on the screen.
TEST_F(LocalArticlesRaceTest, APurchaseAddedWhileAnArticleIsEditedIsKept)
{
    const auto session = std::make_shared<Core::BusinessSession>(
        Json{{"tenant_id", tenant.toStdString()}, {"giro_negocio", "barberia"}, {"rol", "admin"}},
        u"s"_s, std::nullopt);
    auto *screen = new Catalog::Ui::EquipmentInventoryScreen(
        Catalog::EquipmentBook(*store, *session), session);
    navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->articles().size() == 1; }));

    // Held instead of run to its end here, because the task waits for the form, and the purchase
    // has to come in between.
    auto editing = screen->editEquipmentArticle(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"articleName"_s); }));
    driver->type(u"articleName"_s, u"Mesa"_s);

    // Meanwhile the register tab records a purchase that becomes an article.
    EXPECT_TRUE(runTask(Business::addPurchaseToLocalArticles(
        *store, tenant, u"barberia"_s, {2, std::nullopt, u""_s, u"Gas LP"_s, u""_s, 150})));

    driver->click(u"saveArticle"_s);
    runTask(std::move(editing));
    // Compared by position, so the alphabetical order is checked along with the three names.
    const QStringList expected{u"Gas LP"_s, u"Mesa"_s, u"Silla"_s};
    EXPECT_EQ(names(runTask(Catalog::loadEquipmentInventory(*store, tenant, u"barberia"_s))),
              expected);
    EXPECT_EQ(names(screen->articles()), expected);
}

} // namespace
