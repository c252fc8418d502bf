// The operator console over six businesses, two of them switched off and one without sales, and
// the same list filtered, at two window sizes in light and dark, as PNGs for people to look at.
// Needs the stand-in's PostgreSQL.
#include "business/ui/operator/consolebusinessmodel.h"
#include "business/ui/operator/operatorconsole.h"
#include "core/ui/kit/theme/theme.h"
#include "shots.h"
#include "standinuitest.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {

class OperatorConsoleShots : public StandInUiTest
{
protected:
    void TearDown() override
    {
        StandInUiTest::TearDown();
        // The override is set through a free function and outlives the fixture; without this reset
        // the last pass would leave dark colours to the tests that run later in the process. Being
        // in the teardown, it also runs when an assertion ends the test early.
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
};

TEST_F(OperatorConsoleShots, WhenAskedSavesTheConsole)
{
    // Asked before any row is written, so a run without a folder leaves the database alone.
    if (shotsFolder().isEmpty()) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    // The number n ties the rows together: user 3 ends in 0003, business 3 in 00a3, and the last
    // series joins the two as owner and business. The raw string is interrupted once to splice in
    // the demo business and branch. The twelve sales belong to that business and grow with their
    // age: the one from two hours ago is 85.5 × 2 = 171.
    db->exec(std::string(R"SQL(
INSERT INTO auth.users (id, email, encrypted_password, email_confirmed_at)
SELECT ('f0000000-0000-4000-8000-00000000000' || n)::uuid, e, crypt('Equipo123456', gen_salt('bf', 4)), now()
  FROM (VALUES (1, 'rosy.estetica@correo.mx'), (2, 'don.chuy@correo.mx'), (3, 'farmacia.sanjuan@correo.mx'),
               (4, 'gym.fuerza@correo.mx'), (5, 'papeleria.lupita@correo.mx')) AS u (n, e);
INSERT INTO public.tenants (id, nombre, giro_negocio, activo, creado_en)
SELECT ('f0000000-0000-4000-8000-0000000000a' || n)::uuid, nombre, giro, activo, creado::timestamptz
  FROM (VALUES (1, 'Estética Rosy', 'spa', true, '2026-03-01T02:30:00+00'),
               (2, 'Barbería Don Chuy', 'barberia', false, '2025-11-18T17:00:00+00'),
               (3, 'Farmacia San Juan', 'farmacia', true, '2026-06-09T15:45:00+00'),
               (4, 'Gimnasio Fuerza', 'gimnasio', false, '2026-08-22T12:10:00+00'),
               (5, 'Papelería Lupita', 'papeleria', true, '2026-12-30T20:00:00+00')) AS t (n, nombre, giro, activo, creado);
INSERT INTO public.tenant_usuarios (tenant_id, usuario_id, rol, titular)
SELECT ('f0000000-0000-4000-8000-0000000000a' || n)::uuid, ('f0000000-0000-4000-8000-00000000000' || n)::uuid,
       'admin', true
  FROM generate_series(1, 5) AS n;
INSERT INTO public.ventas (id, tenant_id, sucursal_id, usuario_id, origen, creado_en, subtotal, descuento, total, pagado)
SELECT gen_random_uuid(), ')SQL") +
             kDemoTenant + "', '" + kDemoBranch + R"SQL(',
       'd0000000-0000-4000-8000-000000000001', 'online', now() - (k || ' hours')::interval, 85.5 * k, 0, 85.5 * k, 85.5 * k
  FROM generate_series(1, 12) AS k;
)SQL");
    device->signIn(u"operador@vendalia.local"_s, QString::fromLatin1(kDemoOwnerPassword));
    for (const bool dark : {false, true}) {
        Core::Ui::setColorSchemeOverride(dark);
        for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
            frame->resize(size);
            // Built anew for each scheme and size, so the search typed in one pass is not in the
            // next pass's first picture.
            auto *console =
                new Business::Ui::OperatorConsole(Business::OperatorBackend(*backend), {});
            navigator()->setHome(console);
            // Five inserted businesses and the demo one; waiting for six keeps a half-filled list
            // out of the pictures.
            ASSERT_TRUE(
                waitUntil([&] { return console->businessList()->model().loadedCount() == 6; }));
            spin(std::chrono::milliseconds(50));
            // Gives "-1400x900-light" for the first pass, so the eight pictures get different
            // names.
            const QString suffix = u"-%1x%2-%3"_s.arg(size.width())
                                       .arg(size.height())
                                       .arg(dark ? u"dark"_s : u"light"_s);
            saveShot(*frame, u"operator-console"_s + suffix);
            // The five inserted owners have addresses with this ending, so the second picture
            // shows a list narrowed by owner and not by business name.
            driver->type(u"consoleSearch"_s, u"correo.mx"_s);
            spin(std::chrono::milliseconds(50));
            saveShot(*frame, u"operator-console-search"_s + suffix);
        }
    }
}

} // namespace
