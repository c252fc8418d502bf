// The shift screen closed and open with sales (one cancelled, one with a transfer proof), and the
// cash-cut summary, as PNGs for people to look at. Needs the stand-in's PostgreSQL.
#include "sale/shifts/shiftbook.h"
#include "sale/ui/shifts/cashcutsummary.h"
#include "sale/ui/shifts/shiftscreen.h"

#include "shiftfixture.h"
#include "shots.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ShiftTests;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// The ASSERT in here returns from this helper only. If the load times out, no picture is saved and
// the calling test still goes on to its next steps.
void saveScreen(StandInShift &f, const QString &path)
{
    // Each picture gets a new screen, so it shows the shift and sales as they stand at the time of
    // the call.
    Sale::Ui::ShiftScreen screen(Sale::ShiftBook(f.app->backend, f.app->store, f.app->clock),
                                 f.session("admin"), {});
    screen.resize(480, 640);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.loadsFinished() >= 1; }));
    EXPECT_TRUE(screen.grab().save(path)) << path.toStdString();
}

TEST(Screenshots, WhenAskedSavesTheShiftScreen)
{
    // The skip comes before the database check, so a run without the variable needs no database.
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    REQUIRE_DATABASE();
    const QString dir = TestSupport::shotsFolder();
    StandInShift f;
    // This sale is made before a shift is opened, so the closed screen has an entry to list.
    f.sell(kAgua, 1, "efectivo", 12);
    saveScreen(f, dir + u"/shift-closed.png"_s);

    runTask(f.backend->rpc(u"abrir_turno"_s,
                           Core::Json{{"p_caja_id", kRegister}, {"p_fondo_inicial", 500}}));
    f.sell(kRefresco, 2, "efectivo", 50);
    const QString card = f.sell(kAgua, 1, "transferencia", 12);
    const QString cancelled = f.sell(kRefresco, 1, "efectivo", 20);
    runTask(f.backend->rpc(u"cancelar_venta"_s, Core::Json{{"p_venta_id", Core::toStd(cancelled)},
                                                           {"p_motivo", "Error"}}));
    // The transfer proof is an entry in the local store: a JSON object from sale id to picture
    // path, here with the transfer sale as its one key.
    runTask(
        f.store.setText(u"comprobantes_transferencia"_s, u"{\"%1\": \"/tmp/x.jpg\"}"_s.arg(card)));
    saveScreen(f, dir + u"/shift-open.png"_s);

    Sale::ShiftBook book(*f.backend, f.store, f.clock);
    const Sale::ShiftState state = runTask(book.load(QString::fromLatin1(kRegister)));
    // A closed shift leaves openShift empty, and the next statement dereferences it.
    ASSERT_TRUE(state.openShift);
    const std::optional<Core::Json> answer =
        runTask(book.closeShift(Core::text(*state.openShift, "id"), 560));
    ASSERT_TRUE(answer);
    // The summary has no parent widget, so the unique_ptr owns it.
    std::unique_ptr<QWidget> summary(Sale::Ui::makeCashCutSummary(*answer));
    summary->resize(380, 360);
    summary->show();
    EXPECT_TRUE(summary->grab().save(dir + u"/cash-cut.png"_s));
}

} // namespace
