// Pictures of the appointment book for people to look at, written when VENDALIA_SHOTS_DIR is set.
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/agenda/membershipcoveragedialog.h"

#include "agendafixture.h"

#include <QDir>

using namespace AgendaTests;

namespace {

// A fixed id, so that the resource, its opening hours and its appointment inserted in fillDay all
// refer to the same row.
constexpr char kCabin[] = "d0000000-0000-4000-8000-000000000702";

// The parameter is the colour scheme, true for dark; the whole tour runs once for each.
class AgendaShots : public AgendaBook, public ::testing::WithParamInterface<bool>
{
protected:
    // The skip comes first, so an ordinary test run doesn't set up the book at all. The scheme is
    // chosen before AgendaBook::SetUp so that whatever it builds starts in the right colours.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        }
        Core::Ui::setColorSchemeOverride(GetParam());
        AgendaBook::SetUp();
    }
    // GoogleTest calls this after a skipped SetUp too, so AgendaBook::TearDown must cope with a
    // book that was never set up. The override is dropped last, or it would carry over into later
    // tests.
    void TearDown() override
    {
        AgendaBook::TearDown();
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    // The short spin lets pending layout and painting finish before the grab. The scheme is part
    // of the file name, so the dark run doesn't overwrite the light one. A picture that can't be
    // written fails the test without stopping the tour.
    void save(const QString &name)
    {
        TestSupport::spin(150ms);
        const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        QDir().mkpath(dir);
        EXPECT_TRUE(frame->grab().save(dir + u"/agenda-"_s + name +
                                       (GetParam() ? u"-dark.png"_s : u"-light.png"_s)));
    }
    // A second resource, cards in every state and a busy day ahead.
    void fillDay()
    {
        db->exec(
            "INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre, tipo) VALUES ('" +
            std::string(kCabin) + "', '" + kDemoTenant + "', '" + kDemoBranch +
            "', 'Cabina', 'cabina');"
            "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, dia_semana, "
            "hora_inicio, hora_fin) "
            "VALUES ('" +
            kDemoTenant + "', '" + kCabin + "', 1, '10:00', '14:00');");
        // Minutes since midnight: the six states start at 15:00 and follow every 45 minutes up to
        // 18:45. Of these starts only 18:00 (1080) divides by 120, so the last argument is true
        // for that one alone.
        int minutes = 15 * 60;
        for (const char *state :
             {"pendiente", "confirmada", "en_curso", "completada", "cancelada", "no_show"}) {
            appointment(state, "Trae foto del corte", minutes, kChair, minutes % 120 == 0);
            minutes += 45;
        }
        appointment("pendiente", "", 16 * 60, kCabin, false);
        appointment("pendiente", "", 16 * 60, kChair, false, 3); // a busy day ahead
        book->loadAgendaDay();
        // Six states plus the cabin's appointment make seven cards; the one three days ahead is
        // not on this day. Waiting for the exact count makes sure the reload has finished before
        // any picture.
        ASSERT_TRUE(
            waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 7; }));
    }
};

} // namespace

TEST_P(AgendaShots, TheBookItsSheetAndItsDialogs)
{
    openBook("admin");
    fillDay();
    // The book is taken wide and narrow; the frame then goes back to the wide size for the
    // dialogs.
    for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
        frame->resize(size);
        save(u"book-"_s + QString::number(size.width()));
    }
    frame->resize(1400, 900);

    QTest::mouseClick(frame->findChildren<AppointmentCard *>().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"sheet_cobrar"_s); }));
    save(u"sheet"_s);
    // Each sheet or dialog is closed before the next step, so it doesn't cover the button to be
    // clicked or show up in the next picture.
    frame->dialogs()->closeAll();

    ASSERT_TRUE(driver->click(u"agendaNewAppointment"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"serviceField"_s); }));
    // The option is picked by its full label, so the name, minutes and formatted price must match
    // what the field offers.
    ASSERT_TRUE(driver->choose(u"serviceField"_s, u"Corte · 30 min · "_s + Core::formatMoney(120)));
    // The picture waits for the first free time; before that the dialog would be shown without its
    // slots.
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"slot0"_s); }));
    save(u"booking"_s);
    frame->dialogs()->closeAll();

    ASSERT_TRUE(driver->click(u"resourceScheduleButton"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"day1"_s); }));
    save(u"hours"_s);
    frame->dialogs()->closeAll();

    // One membership with sessions left and an end date, and one with both null, so the picture
    // shows the two kinds of row.
    const Core::Json rows =
        Core::Json::array({{{"id", "m1"},
                            {"sesiones_restantes", 3},
                            {"fecha_fin", "2026-05-01"},
                            {"membresias", {{"nombre", "Paquete de 5 cortes"}}}},
                           {{"id", "m2"},
                            {"sesiones_restantes", nullptr},
                            {"fecha_fin", nullptr},
                            {"membresias", {{"nombre", "Mensualidad"}}}}});
    // The task is kept while its dialog is on screen. It is run to its end only after closeAll,
    // since with the dialog still open it would have no answer to finish on.
    auto asking = showMembershipCoverageDialog(book, rows);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"membershipCoverageDialog"_s); }));
    save(u"membership"_s);
    frame->dialogs()->closeAll();
    TestSupport::runTask(std::move(asking));
}

// Names the two runs "dark" and "light" in the test output instead of by index.
INSTANTIATE_TEST_SUITE_P(Schemes, AgendaShots, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });
