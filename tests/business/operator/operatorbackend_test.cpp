#include "business/operator/operatorbackend.h"

#include "core/backend/backend.h"
#include "core/errors/failures.h"

#include "standinworld.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using TestSupport::kDemoTenant;
using TestSupport::runTask;

namespace {

// The demo's service operator (no business of its own).
const QString kOperatorEmail = u"operador@vendalia.local"_s;
const QString kOther = u"f0000000-0000-4000-8000-0000000000a2"_s;
const QString kDeleted = u"f0000000-0000-4000-8000-0000000000a3"_s;

// The demo business with four sales (two completed this month, one cancelled yesterday, one
// completed 40 days ago), a second business switched off, with no owner and no sales, and a
// deleted one.
class OperatorStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATABASE();
        world = std::make_unique<TestSupport::StandInWorld>();
        const std::string t = kDemoTenant, b = TestSupport::kDemoBranch;
        std::string sales;
        for (const auto &[age, total, state] :
             {std::tuple{"2 days", "100", "completada"}, std::tuple{"3 days", "50.5", "completada"},
              std::tuple{"1 day", "999", "cancelada"}, std::tuple{"40 days", "1000", "completada"}})
            sales += "INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, "
                     "creado_en, subtotal, descuento, total, pagado, estado) VALUES "
                     "(gen_random_uuid(), '" +
                     t + "', '" + b + "', 'd0000000-0000-4000-8000-000000000001', 'online', " +
                     "now() - interval '" + age + "', " + total + ", 0, " + total + ", " + total +
                     ", '" + state + "');";
        world->server.db().exec(
            sales +
            "INSERT INTO public.tenants (id, nombre, giro_negocio, activo, creado_en) VALUES ('" +
            kOther.toStdString() +
            "', 'Spa Sin Dueño', 'spa', false, '2026-03-01T02:30:00+00'), ('" +
            kDeleted.toStdString() + "', 'Cerrado', 'spa', true, now());" +
            "UPDATE public.tenants SET eliminado_en = now() WHERE id = '" + kDeleted.toStdString() +
            "'");
    }
    void TearDown() override { world.reset(); }

    Backend::BackendClient &backend() { return *world->device.backend; }
    Business::OperatorBackend console() { return Business::OperatorBackend(backend()); }
    void signInAsOperator()
    {
        world->device.signIn(kOperatorEmail, QString::fromLatin1(TestSupport::kDemoOwnerPassword));
    }

    // The code of the call's refusal ("" when it succeeded).
    template <typename T>
    static QString refusalOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const Core::BackendError &error) {
            return error.code();
        }
        return {};
    }

    std::unique_ptr<TestSupport::StandInWorld> world;
};

TEST_F(OperatorStandIn, EveryOperatorFunctionRefusesWhoIsNotAnOperator)
{
    const QString demo = QString::fromLatin1(kDemoTenant);
    for (const char *who : {"admin", "cajero"}) {
        SCOPED_TRACE(who);
        world->signInAs(who);
        EXPECT_EQ(refusalOf(console().loadAllBusinesses()), u"42501"_s);
        EXPECT_EQ(refusalOf(console().businessToOpen(demo)), u"42501"_s);
        EXPECT_EQ(refusalOf(console().setBusinessActive(demo, false)), u"42501"_s);
    }
    EXPECT_EQ(world->server.db().scalar("SELECT activo FROM public.tenants WHERE id = '" +
                                        std::string(kDemoTenant) + "'"),
              "t");
}

TEST_F(OperatorStandIn, TheOperatorListsEveryBusinessNotDeletedWithItsFigures)
{
    signInAsOperator();
    const Json rows = runTask(console().loadAllBusinesses());
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    const Json &demo = rows[0]; // by name
    EXPECT_EQ(demo["id"], kDemoTenant);
    EXPECT_EQ(demo["nombre"], "Abarrotes Demo");
    EXPECT_EQ(demo["giro_negocio"], "abarrotes");
    EXPECT_EQ(demo["titular"], "demo@vendalia.local");
    EXPECT_EQ(demo["activo"], true);
    EXPECT_EQ(demo["usuarios"], 1);
    EXPECT_EQ(demo["clientes"], 2);
    // Completed sales of the last 30 days only; the newest sale of any state.
    EXPECT_DOUBLE_EQ(demo["ventas_30d"].get<double>(), 150.5);
    EXPECT_EQ(world->server.db().scalar("SELECT '" + demo["ultima_venta"].get<std::string>() +
                                        "'::timestamptz = max(creado_en) FROM public.ventas"),
              "t");

    const Json &other = rows[1];
    EXPECT_EQ(other["nombre"], "Spa Sin Dueño");
    EXPECT_EQ(other["activo"], false);
    EXPECT_TRUE(other["titular"].is_null());
    EXPECT_EQ(other["usuarios"], 0);
    EXPECT_EQ(other["clientes"], 0);
    EXPECT_EQ(other["ventas_30d"], 0);
    EXPECT_TRUE(other["ultima_venta"].is_null());
    EXPECT_EQ(other["creado_en"].get<std::string>().substr(0, 10), "2026-03-01");
}

TEST_F(OperatorStandIn, SwitchingOffTakesTheBusinessFromItsMembersAndKeepsThePlan)
{
    world->server.db().exec("UPDATE public.tenants SET plan = 'pro'");
    signInAsOperator();
    runTask(console().setBusinessActive(QString::fromLatin1(kDemoTenant), false));
    const std::string stored =
        "SELECT activo::text || ' ' || plan FROM public.tenants WHERE id = '" +
        std::string(kDemoTenant) + "'";
    EXPECT_EQ(world->server.db().scalar(stored), "false pro");

    // A null switch leaves it as it is, a plan changes alone.
    runTask(backend().rpc(
        u"admin_actualizar_tenant"_s,
        Json{{"p_tenant_id", kDemoTenant}, {"p_plan", "basico"}, {"p_activo", nullptr}}));
    EXPECT_EQ(world->server.db().scalar(stored), "false basico");

    world->device.signIn(); // the owner
    EXPECT_TRUE(runTask(backend().rpc(u"mis_negocios"_s)).empty());

    signInAsOperator();
    runTask(console().setBusinessActive(QString::fromLatin1(kDemoTenant), true));
    world->device.signIn();
    EXPECT_EQ(runTask(backend().rpc(u"mis_negocios"_s)).size(), 1u);
}

// Inside a business it opened, the operator counts as its master account: it reads the registers
// the register choice needs and the team, even of a business that is switched off.
TEST_F(OperatorStandIn, TheOperatorOpensABusinessAsItsMasterAccount)
{
    world->server.db().exec("UPDATE public.tenants SET activo = false WHERE id = '" +
                            std::string(kDemoTenant) + "'");
    signInAsOperator();
    const Json business = runTask(console().businessToOpen(QString::fromLatin1(kDemoTenant)));
    ASSERT_TRUE(business.is_object()) << business.dump();
    EXPECT_EQ(business["tenant_id"], kDemoTenant);
    EXPECT_EQ(business["nombre"], "Abarrotes Demo");
    EXPECT_EQ(business["rol"], "admin");
    EXPECT_EQ(business["giro_negocio"], "abarrotes");
    EXPECT_EQ(business["modelo_negocio"], "producto");
    EXPECT_EQ(business["configuracion"]["modulos"]["inventario"], true);

    Backend::Query registers(u"cajas"_s);
    registers.select(u"id"_s).eq(u"tenant_id"_s, QString::fromLatin1(kDemoTenant));
    EXPECT_EQ(runTask(backend().run(std::move(registers))).size(), 1u);
    const Json team = runTask(backend().rpc(u"miembros"_s, Json{{"p_tenant_id", kDemoTenant}}));
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0]["email"], "demo@vendalia.local");

    // A deleted business is no longer there to open or switch.
    EXPECT_EQ(refusalOf(console().businessToOpen(kDeleted)), u"P0001"_s);
    EXPECT_EQ(refusalOf(console().setBusinessActive(kDeleted, true)), u"P0001"_s);
}

} // namespace
