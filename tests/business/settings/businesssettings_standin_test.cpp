/*
 * Runs the business settings calls against a local server with a real database: saving the
 * configuration, changing the type of business, deleting the business, and exporting and importing
 * its configuration. The fixture gives each test a fresh world, made of a server and a device
 * whose backend client holds the current sign-in. Most tests sign in, make a call, and then read
 * the result back through the backend or the device's store. The sign-in is shared state: whoever
 * signed in last is the user of the next call, so the order of sign-ins matters throughout.
 */
#include "business/settings/businessconfiguration.h"
#include "business/settings/configexport.h"
#include "business/settings/configexportread.h"
#include "business/settings/configimport.h"
#include "catalog/equipment/equipmentinventory.h"
#include "catalog/social/sociallinksstore.h"
#include "core/backend/backend.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"

#include "standinworld.h"
#include "support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::runTask;

namespace {

const char *const Tenant = TestSupport::kDemoTenant;

std::string str(const QString &s)
{
    return s.toStdString();
}

// The demo business against the stand-in, with a second business of its own owner for the
// requests that reach across businesses.
class BusinessSettingsStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        world = std::make_unique<TestSupport::StandInWorld>();
        // Only the user is inserted here, with the e-mail already confirmed and a hashed password,
        // so that a normal password sign-in works. It owns no business until a test creates one.
        // The low cost in gen_salt keeps the hashing quick.
        world->server.db().exec(
            "INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at) VALUES "
            "('f0000000-0000-4000-8000-000000000001', 'otro.dueno@vendalia.local', "
            "crypt('Equipo123456', gen_salt('bf', 4)), now())");
    }
    void TearDown() override { world.reset(); }

    Backend::BackendClient &backend() { return *world->device.backend; }

    // The demo business's stored configuration, read by the database itself.
    Json storedConfiguration()
    {
        // This replaces the device's current sign-in. A test that calls it while acting as someone
        // else must sign in again before its next call as that person.
        world->device.signIn();
        Backend::Query query(u"tenants"_s);
        query.select(u"configuracion"_s).eq(u"id"_s, QString::fromLatin1(Tenant)).single();
        return runTask(backend().run(std::move(query)))["configuracion"];
    }

    // Runs a call and yields the code of its refusal ("" when it succeeded).
    template <typename Task>
    QString refusal(Task &&task)
    {
        // A backend refusal yields its bare code, while a failure of the program's own gets a
        // prefix so that the two can't be confused. Any other exception goes through and fails the
        // test.
        try {
            runTask(std::forward<Task>(task));
        } catch (const Core::BackendError &e) {
            return e.code();
        } catch (const Core::Failure &e) {
            return u"failure: "_s + e.text();
        }
        return {};
    }

    std::unique_ptr<TestSupport::StandInWorld> world;
};

TEST_F(BusinessSettingsStandIn, SaveKeepsUnknownKeysAndReplacesTheSessionOnlyWhenARowChanged)
{
    Core::SharedBusinessSession session = world->signInAs("admin");
    ASSERT_TRUE(session);
    Json document = Core::businessConfiguration(*session);
    // A key this program does not know, with a nested value, must come through the save unchanged.
    document["clave_del_futuro"] = Json{{"a", Json::array({1, "dos"})}};
    document["bloqueo_inactividad_min"] = 15;
    runTask(Business::storeBusinessConfiguration(backend(), session, document));
    // The save has two effects to check: the session in memory holds the new document, and so does
    // the row in the database.
    EXPECT_EQ(Core::businessConfiguration(*session), document);
    EXPECT_EQ(storedConfiguration()["clave_del_futuro"], document["clave_del_futuro"]);

    // A cashier of the business and the owner of another business change no row: the save fails
    // and their session keeps the document it had.
    for (const char *who : {"cajero", "gerente", "otro"}) {
        Core::SharedBusinessSession other;
        if (std::string(who) == "otro") {
            world->device.signIn(u"otro.dueno@vendalia.local"_s, u"Equipo123456"_s);
            // The other owner has no session for this business, so one is built from the demo's
            // row and branch. The save then aims at the demo business under a user who does not
            // own it.
            Json row = session->businessRow();
            other = std::make_shared<Core::BusinessSession>(row, session->branchId(), std::nullopt);
        } else {
            other = world->signInAs(who);
        }
        ASSERT_TRUE(other);
        // Taken before the attempt, since the check afterwards is that the refused save left the
        // session's document as it was.
        const Json before = Core::businessConfiguration(*other);
        Json changed = before;
        changed["rfc"] = "XAXX010101000";
        changed["modulos"] = Json{{"agenda", true}};
        const QString failure =
            refusal(Business::storeBusinessConfiguration(backend(), other, changed));
        EXPECT_FALSE(failure.isEmpty()) << who;
        EXPECT_EQ(Core::businessConfiguration(*other), before) << who;
        // Reading the stored document signs the device in again as another user, which does no
        // harm here because each pass begins with its own sign-in.
        EXPECT_EQ(storedConfiguration(), document) << who;
    }
}

TEST_F(BusinessSettingsStandIn, TypeChangeAndDeletionRefusedToOthers)
{
    Core::SharedBusinessSession owner = world->signInAs("admin");
    // Kept from before the attempts, to compare the type of business with it at the end.
    const Json row = owner->businessRow();
    const Json giro = Json{{"p_tenant_id", Tenant}, {"p_giro", "spa"}};
    const Json tenant = Json{{"p_tenant_id", Tenant}};
    for (const char *who : {"cajero", "gerente", "otro"}) {
        if (std::string(who) == "otro")
            world->device.signIn(u"otro.dueno@vendalia.local"_s, u"Equipo123456"_s);
        else
            world->signInAs(who);
        // 42501 is PostgreSQL's code for insufficient privilege, so the refusal must be about
        // permission and not about a bad argument.
        EXPECT_EQ(str(refusal(backend().rpc(u"cambiar_giro"_s, giro))), "42501") << who;
        EXPECT_EQ(str(refusal(backend().rpc(u"eliminar_negocio"_s, tenant))), "42501") << who;
    }
    world->device.signIn();
    // Asked again after all the attempts: the business is still there and its type is the one read
    // at the start.
    const Json businesses = runTask(backend().rpc(u"mis_negocios"_s));
    ASSERT_EQ(businesses.size(), 1u);
    EXPECT_EQ(businesses[0]["giro_negocio"], row["giro_negocio"]);
}

TEST_F(BusinessSettingsStandIn, DeletionNeedsTheRightPassword)
{
    world->device.signIn();
    const QString email = QString::fromLatin1(TestSupport::kDemoOwnerEmail);
    QString shown;
    try {
        // The text ends in a space, which has to count as part of the password: the sign-in must
        // be refused, not accepted after trimming.
        runTask(backend().auth().signInWithPassword(email, u"Demo12345678 "_s));
    } catch (const std::exception &e) {
        shown = Core::translateBackendError(e);
    }
    EXPECT_EQ(str(shown), "Correo o contraseña incorrectos.");
    // The failed sign-in leaves the earlier session usable, and the business is still listed.
    EXPECT_EQ(runTask(backend().rpc(u"mis_negocios"_s)).size(), 1u);

    runTask(backend().auth().signInWithPassword(
        email, QString::fromLatin1(TestSupport::kDemoOwnerPassword)));
    runTask(backend().rpc(u"eliminar_negocio"_s, Json{{"p_tenant_id", Tenant}}));
    EXPECT_EQ(runTask(backend().rpc(u"mis_negocios"_s)).size(), 0u);
}

// Deleting asks for the owner's password right before: a session signed in some minutes ago (its
// refreshed token keeps the moment it was signed in) and a sign-in by an e-mailed code are refused
// with the sentence shown, and the business stays; a fresh password sign-in deletes it.
TEST_F(BusinessSettingsStandIn, DeletionNeedsAPasswordSignInOfTheLastMinutes)
{
    const QString email = QString::fromLatin1(TestSupport::kDemoOwnerEmail);
    const QString password = QString::fromLatin1(TestSupport::kDemoOwnerPassword);
    const Json tenant = Json{{"p_tenant_id", Tenant}};
    // Runs one task and returns the sentence a user would read if it throws, or "deleted" if it
    // does not, so that both outcomes can be compared as text.
    const auto shownFor = [&](auto task) {
        try {
            runTask(std::move(task));
        } catch (const std::exception &e) {
            return str(Core::translateBackendError(e));
        }
        return std::string("deleted");
    };
    // Two calls to the same function: the first has a code mailed, the second trades that code for
    // a token hash, which then opens the session. The request is reused so that the e-mail and the
    // device name stay the same in both.
    const auto signInByEmailedCode = [&] {
        Json ask = {{"correo", str(email)}, {"dispositivo", "equipo-ajustes"}, {"nombre", "caja"}};
        ask["accion"] = "olvido";
        runTask(backend().functions().invoke(u"codigo-verificacion"_s, ask));
        // Takes the first run of six digits in the last mail sent to this address, so the code has
        // to be read after the first call and before another mail goes out.
        const QString code = QRegularExpression(u"(\\d{6})"_s)
                                 .match(world->server.gateway().lastMailBody(email))
                                 .captured(1);
        ask["accion"] = "entrar";
        ask["codigo"] = str(code);
        const Json answer =
            runTask(backend().functions().invoke(u"codigo-verificacion"_s, ask)).body;
        runTask(backend().auth().verifyTokenHash(QString::fromStdString(answer["token_hash"])));
    };
    const auto signInSixMinutesAgo = [&] {
        runTask(backend().auth().signInWithPassword(email, password));
        // Moves the password sign-in 360 seconds back in the database. The token already issued
        // still holds the old moment, so the refresh below is needed to get one that carries the
        // changed time.
        world->server.db().exec(
            "UPDATE auth.sessions SET amr = jsonb_build_array(jsonb_build_object('method', "
            "'password', 'timestamp', floor(extract(epoch FROM now())) - 360))");
        ASSERT_TRUE(runTask(backend().auth().refreshSession()));
    };
    const std::string again = "Vuelve a escribir tu contraseña para eliminar el negocio.";
    struct Case
    {
        const char *name;
        std::function<void()> signIn;
    };
    for (const Case &c : {Case{"a password sign-in six minutes ago", signInSixMinutesAgo},
                          Case{"an e-mailed code", signInByEmailedCode}}) {
        SCOPED_TRACE(c.name);
        c.signIn();
        // Both ways of signing in must lead to the same sentence, and the count below shows that
        // the business was not deleted.
        EXPECT_EQ(shownFor(backend().rpc(u"eliminar_negocio"_s, tenant)), again);
        EXPECT_EQ(runTask(backend().rpc(u"mis_negocios"_s)).size(), 1u);
    }

    // Same user and same call as in the refused cases; only the fresh password sign-in differs, so
    // that is what lets the deletion through.
    runTask(backend().auth().signInWithPassword(email, password));
    EXPECT_EQ(shownFor(backend().rpc(u"eliminar_negocio"_s, tenant)), "deleted");
    EXPECT_EQ(runTask(backend().rpc(u"mis_negocios"_s)).size(), 0u);
}

TEST_F(BusinessSettingsStandIn, ImportTwiceAddsNothingTheSecondTimeAndTouchesNoOutsideFile)
{
    Core::SharedBusinessSession session = world->signInAs("admin");
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath(u"no_borrar.txt"_s);
    {
        // The inner block closes the file, so its content is on disk before the import runs.
        QFile f(outsideFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("importante");
    }
    // The file is full of traps: a foreign tenant, branch and ids, an inactive product, a second
    // product whose name differs only in case and a trailing space, a membership naming a service
    // that does not exist, and an article whose image points at a file outside the program's own
    // storage.
    const QString text = uR"({"formato": "pos-config", "version": 1, "giro": "barberia",
        "configuracion": {"modulos": {"agenda": true}, "clave_del_futuro": 3},
        "categorias": ["Importada A", "Importada B"],
        "productos": [{"nombre": "Producto importado", "precio": 10, "tenant_id": "00000000-0000-4000-8000-000000000000",
                       "id": "00000000-0000-4000-8000-000000000001", "activo": false},
                      {"nombre": "producto IMPORTADO "}],
        "servicios": [{"nombre": "Servicio importado", "precio": 100, "duracion_minutos": 30}],
        "membresias": [{"nombre": "Membresía importada", "precio": 300, "servicios": ["Servicio importado", "Nadie"]}],
        "recursos": [{"nombre": "Silla importada", "tipo": "silla", "sucursal_id": "00000000-0000-4000-8000-000000000000",
                      "horario": [{"dia_semana": 2, "hora_inicio": "09:00", "hora_fin": "13:00"}]}],
        "redes_sociales": {"instagram": "@importada", "tiktok": "x"},
        "inventario_local": [{"id": "fijo", "nombre": "Artículo importado", "imagen": "%1"}]})"_s
                             .arg(outsideFile);
    const Business::ParsedConfigExport parsed = Business::parseConfigExport(text);
    ASSERT_TRUE(parsed.document) << str(parsed.error);
    const Business::CheckedConfigImport checked = Business::checkConfigImport(*parsed.document);
    ASSERT_TRUE(checked.plan);

    const QString first = runTask(
        Business::importConfiguration(backend(), *world->device.store, session, *checked.plan));
    // Two products are in the file but one is counted, because the names match once case and outer
    // spaces are ignored.
    EXPECT_EQ(str(first),
              "Importado: 2 categorías, 1 productos, 1 servicios, 1 membresías, 1 recursos "
              "y 1 artículos de inventario nuevos.");
    const QString second = runTask(
        Business::importConfiguration(backend(), *world->device.store, session, *checked.plan));
    // Everything new falls to zero, but the categories still say 2: that figure does not count
    // only the ones added.
    EXPECT_EQ(str(second),
              "Importado: 2 categorías, 0 productos, 0 servicios, 0 membresías, 0 recursos "
              "y 0 artículos de inventario nuevos.");

    Backend::Query product(u"productos"_s);
    product.select(u"id,tenant_id,activo,precio"_s).eq(u"nombre"_s, u"Producto importado"_s);
    const Json products = runTask(backend().run(std::move(product)));
    ASSERT_EQ(products.size(), 1u);
    // The row belongs to the signed-in business, is active and has an id of its own, whatever the
    // file said about those three.
    EXPECT_EQ(products[0]["tenant_id"], Tenant);
    EXPECT_EQ(products[0]["activo"], true);
    EXPECT_NE(products[0]["id"], "00000000-0000-4000-8000-000000000001");

    Backend::Query membership(u"membresias"_s);
    membership.select(u"servicios_cubiertos"_s).eq(u"nombre"_s, u"Membresía importada"_s);
    // The file names two services and only one exists, so the unknown name is dropped and the
    // membership is still created.
    EXPECT_EQ(runTask(backend().run(std::move(membership)))[0]["servicios_cubiertos"].size(), 1u);

    Backend::Query resource(u"recursos"_s);
    resource.select(u"sucursal_id,disponibilidad_recurso(dia_semana)"_s)
        .eq(u"nombre"_s, u"Silla importada"_s);
    const Json resources = runTask(backend().run(std::move(resource)));
    ASSERT_EQ(resources.size(), 1u);
    // The branch in the file is replaced by the session's, since an id from another business would
    // mean nothing here.
    EXPECT_EQ(resources[0]["sucursal_id"], TestSupport::kDemoBranch);

    const Json stored = storedConfiguration();
    EXPECT_EQ(stored["clave_del_futuro"], 3);
    Json businesses = runTask(backend().rpc(u"mis_negocios"_s));
    EXPECT_EQ(businesses[0]["giro_negocio"], "barberia");

    // The import also changed the type of business to barberia, so the inventory is loaded for
    // that type.
    const Catalog::EquipmentList articles = runTask(Catalog::loadEquipmentInventory(
        *world->device.store, QString::fromLatin1(Tenant), u"barberia"_s));
    int imported = 0;
    for (const Json &article : articles) {
        // The list may hold other articles too, so the imported one is counted by name; exactly
        // one must exist after two imports.
        if (Core::text(article, "nombre") == u"Artículo importado"_s) {
            ++imported;
            // The image path from the file is not kept, so the article never refers to the outside
            // file, and its id is replaced by a new one.
            EXPECT_FALSE(article.contains("imagen"));
            EXPECT_NE(article["id"], "fijo");
        }
    }
    EXPECT_EQ(imported, 1);
    Catalog::SocialLinksStore links(*world->device.store);
    const Catalog::SocialLinks social = links.loadSocialLinks(QString::fromLatin1(Tenant));
    // Only the instagram entry is stored; the file's tiktok value of a single letter does not get
    // through.
    EXPECT_EQ(social.keys(), QStringList{u"instagram"_s});
    EXPECT_TRUE(QFile::exists(outsideFile));
}

// The import tells how far it has come after each step and each batch of 200, and ends with all
// of the file done. A batch the backend refuses stops it there: the progress heard last is what
// was written, and importing the file again adds only the rest.
TEST_F(BusinessSettingsStandIn, ImportProgressReachesTheEndAndAFailureSaysHowFarItCame)
{
    Core::SharedBusinessSession session = world->signInAs("admin");
    // Makes a plan with numbered product names. The product at index refusedAt gets a description
    // of 600 characters, which the backend refuses; -1 matches no index, so all the rows are good.
    const auto planOf = [](const char *prefix, int products, int refusedAt) {
        Business::ConfigImportPlan plan;
        plan.configuration = Json{{"modulos", {{"inventario", true}}}};
        for (int i = 0; i < products; ++i) {
            Json row = {{"nombre", std::string(prefix) + std::to_string(i)}, {"precio", 5}};
            if (i == refusedAt)
                row["descripcion"] = std::string(600, 'x');
            plan.products.push_back(row);
        }
        return plan;
    };
    const auto doneSteps = [](const QList<Business::ImportProgress> &heard) {
        std::vector<int> done;
        for (const Business::ImportProgress &p : heard)
            done.push_back(p.done);
        return done;
    };

    Business::ConfigImportPlan whole = planOf("Progreso ", 450, -1);
    whole.categoryNames = {u"Progreso A"_s, u"Progreso B"_s};
    whole.services.push_back(Json{{"nombre", "Servicio de progreso"}, {"precio", 50}});
    whole.memberships.push_back(
        Json{{"nombre", "Membresía de progreso"}, {"servicios", Json::array()}});
    whole.resources.push_back(Json{{"nombre", "Silla de progreso"}, {"horario", Json::array()}});
    whole.localArticles.push_back(Json{{"nombre", "Artículo de progreso"}});
    QList<Business::ImportProgress> heard;
    runTask(Business::importConfiguration(backend(), *world->device.store, session, whole,
                                          [&](Business::ImportProgress p) { heard.append(p); }));
    ASSERT_FALSE(heard.isEmpty());
    // One step for the configuration, 2 categories, 450 products, and one each of service,
    // membership, resource and article: 1 + 2 + 450 + 4 = 457.
    EXPECT_EQ(heard.first().total, 457);
    // The first report is 0, before anything is done. Then come the configuration (1), both
    // categories together (3), products in batches of 200, 200 and 50 (203, 403, 453), and the
    // last four lists one by one.
    EXPECT_EQ(doneSteps(heard), (std::vector<int>{0, 1, 3, 203, 403, 453, 454, 455, 456, 457}));
    EXPECT_EQ(str(Business::importProgressText(heard.last())), "Importando: 457 de 457");

    // The 300th product's description is too long for the backend: the first batch of 200 stays
    // written.
    heard.clear();
    QString shown;
    try {
        // Index 299 falls in the second batch, which covers 200 to 399. The plan has no
        // categories, so the total is 451 and the last report heard is 1 + 200 = 201.
        runTask(Business::importConfiguration(
            backend(), *world->device.store, session, planOf("Falla ", 450, 299),
            [&](Business::ImportProgress p) { heard.append(p); }));
    } catch (const std::exception &) {
        // The progress list is filled by the callback while the task runs, so it still holds the
        // last step after the exception.
        shown = Business::importStoppedNote(heard.last());
    }
    EXPECT_EQ(str(shown), "Se avanzó 201 de 451 antes de la falla: lo importado se queda y, si "
                          "importas de nuevo, solo se agrega lo que falta.");
    Backend::Query written(u"productos"_s);
    written.select(u"id"_s).like(u"nombre"_s, u"Falla *"_s);
    // Exactly 200 rows: the 99 good products ahead of the bad one in the second batch were not
    // written either, because a batch goes in whole or not at all.
    EXPECT_EQ(runTask(backend().run(std::move(written))).size(), 200u);
    const QString again = runTask(Business::importConfiguration(
        backend(), *world->device.store, session, planOf("Falla ", 450, -1)));
    // The same names without the long description: 450 less the 200 already stored leaves 250. The
    // space before the number keeps a longer one, such as 1250, from matching.
    EXPECT_TRUE(again.contains(u" 250 productos"_s)) << str(again);
}

// The demo business exported and imported into a new business of another owner: the new one gets
// every row of the file, under its own id, and exports the same lists.
TEST_F(BusinessSettingsStandIn, ExportOfOneBusinessImportsIntoAnother)
{
    Core::SharedBusinessSession demo = world->signInAs("admin");
    auto exporting = Business::readConfigExportData(backend(), *world->device.store, demo,
                                                    QDateTime::currentDateTimeUtc());
    const Json exported = runTask(std::move(exporting));
    // The document keeps its keys in the order they were added; sorted by name, the configuration
    // would come before the format.
    EXPECT_EQ(exported.begin().key(), "formato");
    ASSERT_FALSE(exported["productos"].empty());
    const QString text = Business::configExportText(exported);

    world->device.signIn(u"otro.dueno@vendalia.local"_s, u"Equipo123456"_s);
    runTask(
        backend().rpc(u"crear_tenant"_s, Json{{"p_nombre", "Segundo negocio"}, {"p_giro", "spa"}}));
    const Json businesses = runTask(backend().rpc(u"mis_negocios"_s));
    ASSERT_EQ(businesses.size(), 1u);
    Backend::Query branch(u"sucursales"_s);
    // Asks for exactly one row, so this depends on the new business having a single branch, which
    // nothing here creates separately.
    branch.select(u"id"_s).eq(u"tenant_id"_s, businesses[0]["tenant_id"]).single();
    const QString branchId = Core::text(runTask(backend().run(std::move(branch))), "id");
    // Built by hand from the new business's row and branch. The device is already signed in as its
    // owner, so the import writes there and not in the demo business.
    auto second = std::make_shared<Core::BusinessSession>(businesses[0], branchId, std::nullopt);

    const Business::ParsedConfigExport parsed = Business::parseConfigExport(text);
    ASSERT_TRUE(parsed.document) << str(parsed.error);
    const Business::CheckedConfigImport checked = Business::checkConfigImport(*parsed.document);
    ASSERT_TRUE(checked.plan);
    const QString summary = runTask(
        Business::importConfiguration(backend(), *world->device.store, second, *checked.plan));
    // The new business has none of these products, so each one in the file must be counted as new.
    EXPECT_TRUE(summary.contains(u"%1 productos"_s.arg(exported["productos"].size())))
        << str(summary);

    // Read through the second session while its owner is still signed in, so this export comes
    // from the imported rows and not from the demo's.
    auto reexporting = Business::readConfigExportData(backend(), *world->device.store, second,
                                                      QDateTime::currentDateTimeUtc());
    const Json again = runTask(std::move(reexporting));
    EXPECT_EQ(again["giro"], exported["giro"]);
    EXPECT_EQ(again["configuracion"], exported["configuracion"]);
    // A column the file leaves out (null in the first business) takes the new row's default.
    Json products = exported["productos"];
    // Brings the expected rows to the shape of the second export: a missing minimum stock becomes
    // 0, and each row is then rebuilt from the export's key list, because a key just added would
    // otherwise sit at the end.
    for (Json &row : products) {
        if (!row.contains("existencia_minima"))
            row["existencia_minima"] = 0;
        row = Business::pickPresentFields(row, Business::ExportProductKeys);
    }
    // Whole lists are compared, so the rows must match in number and order as well as in their
    // fields.
    EXPECT_EQ(again["productos"], products);
    EXPECT_EQ(again["servicios"], exported["servicios"]);
    EXPECT_EQ(again["membresias"], exported["membresias"]);
    EXPECT_EQ(again["recursos"], exported["recursos"]);
}

} // namespace
