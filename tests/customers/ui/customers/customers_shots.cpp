// Pictures of the customer screens for people to look at, written when VENDALIA_SHOTS_DIR is set.
#include "customersfixture.h"

#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerdetaildialog.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/customers/editcustomer.h"

#include <QDir>

using namespace CustomersTests;
using namespace Customers::Ui;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// Fills the demo business with data, walks through the customer screens as an administrator and
// saves a picture of each one, once in light and once in dark colours. The pictures are not
// compared with anything: the test fails only when a screen does not come up or a file cannot be
// written. The steps share one window and one list screen, so each dialog is closed before the
// next is opened, and the data must be in place before the list loads.
class CustomersShots : public CustomersStandIn, public ::testing::WithParamInterface<bool>
{
protected:
    // Without the variable nothing is set up and the test body does not run, but TearDown still
    // does.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        // Set before the base fixture starts and cleared after it ends, so everything it builds
        // lives under one colour scheme.
        Core::Ui::setColorSchemeOverride(GetParam());
        CustomersStandIn::SetUp();
    }
    void TearDown() override
    {
        CustomersStandIn::TearDown();
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    void save(const QString &name)
    {
        // Gives the window time to finish drawing before it is grabbed.
        TestSupport::spin(150ms);
        const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        QDir().mkpath(dir);
        // The suffix keeps the two runs apart in one folder: "customers-tab" gives
        // customers-tab-light.png and customers-tab-dark.png.
        EXPECT_TRUE(frame->grab().save(dir + u'/' + name +
                                       (GetParam() ? u"-dark.png"_s : u"-light.png"_s)));
    }
    // A customer with something in every part of the detail.
    void fillRosa()
    {
        const std::string t = kDemoTenant;
        // The statements run in order, and later ones name ids that earlier ones insert:
        // memberships before the customer's own, the resource before the appointment. Rosa gets a
        // debt of 350, an active package with 7 of its 10 sessions left, an expired monthly plan
        // with no end date or session count, and a completed appointment. Beatriz is there as an
        // inactive customer.
        db->exec(
            "UPDATE clientes SET saldo_credito = 350, puntos = 5, email = 'rosa@correo.mx' WHERE "
            "id = '" +
            std::string(kRosa) +
            "';"
            "INSERT INTO clientes (tenant_id, nombre, telefono, activo) VALUES ('" +
            t +
            "', 'Beatriz Luna', '5544332211', false);"
            "INSERT INTO membresias (id, tenant_id, nombre, tipo, sesiones_incluidas, precio) "
            "VALUES "
            "('d0000000-0000-4000-8000-000000000501', '" +
            t +
            "', 'Paquete de 10 cortes', 'sesiones', 10, 900),"
            "('d0000000-0000-4000-8000-000000000502', '" +
            t +
            "', 'Mensualidad', 'mensual', NULL, 500);"
            "INSERT INTO cliente_membresias (tenant_id, cliente_id, membresia_id, estado, "
            "fecha_inicio, fecha_fin, "
            "sesiones_restantes) VALUES ('" +
            t + "', '" + kRosa +
            "', 'd0000000-0000-4000-8000-000000000501', 'activa', '2025-05-01', '2025-08-01', 7),"
            "('" +
            t + "', '" + kRosa +
            "', 'd0000000-0000-4000-8000-000000000502', 'vencida', '2025-01-01', NULL, NULL);"
            "INSERT INTO recursos (id, tenant_id, sucursal_id, nombre) VALUES "
            "('d0000000-0000-4000-8000-000000000601', '" +
            t + "', '" + kDemoBranch +
            "', 'Mostrador');"
            "INSERT INTO citas (tenant_id, sucursal_id, recurso_id, servicio_id, cliente_id, "
            "fecha_inicio, fecha_fin, estado) "
            "VALUES ('" +
            t + "', '" + kDemoBranch +
            "', 'd0000000-0000-4000-8000-000000000601', "
            "'d0000000-0000-4000-8000-000000000203', '" +
            kRosa + "', '2025-06-03T16:00Z', '2025-06-03T16:30Z', 'completada')");
        // Three sales of 1, 2 and 3 units, on 1, 2 and 3 June. They go through the backend's own
        // sale function, not an INSERT, so someone must be signed in by now; each is waited for
        // before the next. The ids and dates hold a single digit, which limits the loop to nine.
        for (int i = 0; i < 3; ++i) {
            Core::Json sale{
                {"id",
                 QStringLiteral("f0000000-0000-4000-8000-00000000000%1").arg(i).toStdString()},
                {"sucursal_id", kDemoBranch},
                {"caja_id", kDemoRegister},
                {"origen", "online"},
                {"creado_en", QStringLiteral("2025-06-0%1T18:30:00.000Z").arg(i + 1).toStdString()},
                {"cliente_id", kRosa},
                {"lineas",
                 Core::Json::array({{{"producto_id", "d0000000-0000-4000-8000-000000000101"},
                                     {"cantidad", i + 1}}})},
                {"pagos", Core::Json::array({{{"metodo", "tarjeta"}, {"monto", 1000}}})}};
            TestSupport::runTask(backend->rpc(u"registrar_venta"_s, Core::Json{{"p_venta", sale}}));
        }
    }
};

TEST_P(CustomersShots, CustomerScreens)
{
    // Comes first: the sales in fillRosa and the session given to the screens both depend on it.
    signInAs("admin");
    fillRosa();
    TestSupport::DialogAnswers answers;
    auto *screen = show(new CustomersScreen(Customers::CustomerBackend(*backend), session));
    ASSERT_TRUE(waitUntil([&] { return screen->finishedLoads() == 1; }));
    save(u"customers-tab"_s);

    // The row is picked by position, so customers added to the data, or another order of the list,
    // change whose detail is pictured.
    CustomerDetailDialog::show(screen, Customers::CustomerBackend(*backend), session,
                               screen->customers().shownRow(2));
    // The dialog is looked up on each try, as it may not exist at the first one; its single load
    // must end before the picture.
    ASSERT_TRUE(waitUntil([&] {
        auto *d = frame->findChild<CustomerDetailDialog *>();
        return d && d->finishedLoads() == 1;
    }));
    save(u"customer-detail"_s);
    // Has to come before the click that opens the form, as it does before each form below.
    answers.showNext();
    driver->click(u"customerPayButton"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"field_Monto"_s); }));
    // Part of the 350 owed. The form is only pictured, and closed without being confirmed.
    driver->type(u"field_Monto"_s, u"150"_s);
    save(u"customer-payment"_s);
    // Two dialogs are open, the payment over the detail, so it takes two closes. The pause after
    // each lets that dialog go before the next step.
    Core::Ui::closeDialog(screen);
    TestSupport::spin(100ms);
    Core::Ui::closeDialog(screen);
    TestSupport::spin(100ms);

    answers.showNext();
    editCustomer(screen, Customers::CustomerBackend(*backend), session,
                 screen->customers().shownRow(2));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"field_Nombre"_s); }));
    save(u"customer-form-manager"_s);
    Core::Ui::closeDialog(screen);
    TestSupport::spin(100ms);

    pickCustomer(screen, Customers::CustomerBackend(*backend), session);
    ASSERT_TRUE(waitUntil([&] {
        auto *p = frame->findChild<CustomerPickerDialog *>();
        return p && p->finishedSearches() == 1;
    }));
    save(u"customer-picker"_s);
    Core::Ui::closeDialog(screen);
    TestSupport::spin(100ms);

    // The cashier's form has no credit limit.
    auto cashier = std::make_shared<Core::BusinessSession>(
        Core::Json{{"tenant_id", kDemoTenant}, {"nombre", "Abarrotes Demo"}, {"rol", "cajero"}},
        QString::fromLatin1(kDemoBranch), std::nullopt);
    answers.showNext();
    editCustomer(screen, Customers::CustomerBackend(*backend), cashier);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"field_Nombre"_s); }));
    save(u"customer-form-cashier"_s);
    Core::Ui::closeDialog(screen);
    TestSupport::spin(100ms);
}

// With no prefix the tests are named CustomersShots.CustomerScreens/Light and /Dark, where true
// stands for dark as it does in SetUp and save.
INSTANTIATE_TEST_SUITE_P(, CustomersShots, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
