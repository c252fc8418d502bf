// The appointment book against the stand-in, driven as a user would.
#include "agendafixture.h"
#include "tablelock.h"

using namespace AgendaTests;

// The role alone makes the difference here: the same buttons are expected to be visible for
// "admin" in the deposit booking test.
TEST_F(AgendaBook, ACashierSeesNoResourceControls)
{
    openBook("cajero");
    // The column has to be there first. Without this wait the missing buttons would prove nothing,
    // since they could simply not have been built yet.
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    EXPECT_FALSE(shownWithTooltip(u"Horario"_s));
    EXPECT_FALSE(shownWithTooltip(u"Más"_s));
    EXPECT_FALSE(shownWithText(u"Agregar"_s));
    EXPECT_TRUE(shownWithText(u"Nueva cita"_s));
    // Without resources: only the empty-state text.
    db->exec("UPDATE public.recursos SET activo = false WHERE id = '" + std::string(kChair) + "'");
    // The chair was switched off past the screen, so the day is read again to bring the book to
    // its empty state.
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"agendaEmpty"_s); }));
    EXPECT_FALSE(shownWithText(u"Agregar"_s));
}

// "Nueva cita" is offered only while there are services to book, also once the read that found
// none is over and the page is no longer busy.
TEST_F(AgendaBook, NewAppointmentWaitsForAServiceToBook)
{
    openBook("admin");
    auto *newAppointment = driver->find<QPushButton>(u"agendaNewAppointment"_s);
    // openBook returns once the services have been read, so the button can be checked without
    // another wait.
    EXPECT_TRUE(newAppointment->isEnabled());
    // All services of the tenant go off here, but only kCut comes back below: one service is
    // enough to enable the button again.
    db->exec("UPDATE public.servicios SET activo = false WHERE tenant_id = '" +
             std::string(kDemoTenant) + "'");
    book->loadAgendaDay();
    // Both conditions are needed. A list seen empty while the page is still busy would not tell
    // whether the button is off for lack of services or because of the read.
    ASSERT_TRUE(waitUntil([&] { return book->isSettled() && book->dayData().services.empty(); }));
    EXPECT_FALSE(newAppointment->isEnabled());
    db->exec("UPDATE public.servicios SET activo = true WHERE id = '" + std::string(kCut) + "'");
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return book->isSettled() && !book->dayData().services.empty(); }));
    EXPECT_TRUE(newAppointment->isEnabled());
}

// Follows one booking from the dialog to the row in the database, the line in the cart and the
// call for the sale tab. Picking a slot is the last step: it books at once, with no separate save.
TEST_F(AgendaBook, BookingWithADepositPutsTheDepositLineInTheCartAndShowsTheSaleTab)
{
    openBook("admin");
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    EXPECT_TRUE(shownWithTooltip(u"Horario"_s));
    EXPECT_TRUE(shownWithTooltip(u"Más"_s));
    EXPECT_TRUE(shownWithText(u"Agregar"_s));

    ASSERT_TRUE(driver->click(u"agendaNewAppointment"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"serviceField"_s); }));
    EXPECT_EQ(driver->text(u"slotHint"_s), u"Elige un servicio"_s);
    // The switch is looked at but not clicked, so the deposit line found below also shows that it
    // starts switched on.
    ASSERT_TRUE(driver->isShown(u"depositSwitch"_s));
    // The option's text is made of the name, the minutes and the price given in openBook. Using
    // formatMoney keeps the test in step with the app's money format.
    ASSERT_TRUE(driver->choose(u"serviceField"_s, u"Corte · 30 min · "_s + Core::formatMoney(120)));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"slot0"_s); }));
    ASSERT_TRUE(driver->click(u"slot0"_s));

    // The line in the cart marks the end of the booking, so the row and the tab count are read
    // only after it.
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    const Sale::CartLine &line = cart->line(0);
    // The service is enough to find the row, because this test books the only appointment for
    // kCut.
    const std::string id =
        db->scalar("SELECT id FROM public.citas WHERE servicio_id = '" + std::string(kCut) + "'");
    // A deposit is a free concept that points to its appointment through depositAppointmentId.
    // LineKind::Appointment is for charging the appointment itself, as a later test does.
    EXPECT_EQ(line.kind, Sale::LineKind::Concept);
    EXPECT_TRUE(line.depositLine);
    EXPECT_EQ(line.depositAppointmentId, QString::fromStdString(id));
    // Only the beginning is compared, because the rest of the description depends on the slot that
    // was picked.
    EXPECT_TRUE(line.description.startsWith(u"Cita apartada · Corte "_s))
        << line.description.toStdString();
    EXPECT_EQ(saleTabShown, 1);
    EXPECT_EQ(db->scalar("SELECT estado FROM public.citas WHERE id = '" + id + "'"), "pendiente");
    // The booked slot is no longer offered, and the book shows the card.
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
}

// A move goes through the slot picker as a booking does, but must leave the rest of the row, the
// cart and the sale tab as they were.
TEST_F(AgendaBook, AMoveChangesOnlyTheThreeSlotFields)
{
    openBook("cajero");
    // The state and the note differ from what a new booking would have ("pendiente" and no note),
    // so a move that rewrote the row from scratch would be noticed.
    const std::string id = appointment("confirmada", "Trae foto");
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
    // Takes the whole row as JSON without the slot's fields and actualizado_en. Comparing what is
    // left covers the other columns without naming them, so a column added later is checked too.
    const auto others = [&] {
        return db->scalar("SELECT (to_jsonb(c) - ARRAY['recurso_id', 'fecha_inicio', 'fecha_fin', "
                          "'actualizado_en'])::text FROM public.citas c WHERE id = '" +
                          id + "'");
    };
    const std::string before = others();
    const std::string startBefore =
        db->scalar("SELECT fecha_inicio::text FROM public.citas WHERE id = '" + id + "'");

    AppointmentCard *card = frame->findChildren<AppointmentCard *>().front();
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"sheet_reprogramar"_s); }));
    ASSERT_TRUE(driver->click(u"sheet_reprogramar"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"slot0"_s); }));
    // With slot0 on screen the dialog is filled in, so the absence of these two fields means that
    // a move does not offer them.
    EXPECT_FALSE(driver->isShown(u"serviceField"_s));
    EXPECT_FALSE(driver->isShown(u"depositSwitch"_s));
    ASSERT_TRUE(driver->click(u"slot0"_s));

    // The wait looks at the database because the number of cards is 1 both before and after the
    // move. It needs slot0 to start at another time than the appointment had.
    ASSERT_TRUE(waitUntil([&] {
        return db->scalar("SELECT fecha_inicio::text FROM public.citas WHERE id = '" + id + "'") !=
               startBefore;
    }));
    EXPECT_EQ(others(), before);
    EXPECT_EQ(cart->lineCount(), 0);
    EXPECT_EQ(saleTabShown, 0);
}

// Changes are written straight to the database and loadAgendaDay is deliberately not called: a
// reload here would hide a book that had stopped following its channel.
TEST_F(AgendaBook, AnotherRegistersChangesShowWithoutReloading)
{
    openBook("cajero");
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    // Booked, then cancelled, elsewhere: the book follows both through its channel.
    const std::string id = appointment("pendiente", "");
    // The change has to travel from the database to the screen by itself, hence the wait of 5
    // seconds.
    ASSERT_TRUE(
        waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }, 5s));
    // A cancelled appointment keeps its card and only changes tone, so the count alone could not
    // show that the change arrived.
    db->exec("UPDATE public.citas SET estado = 'cancelada' WHERE id = '" + id + "'");
    ASSERT_TRUE(waitUntil(
        [&] {
            // The cards are looked up again on each try, since a new read of the day may replace
            // them and leave an older pointer dangling.
            const auto cards = frame->findChildren<AppointmentCard *>();
            return cards.size() == 1 && cards.front()->tone() == Customers::CardTone::Closed;
        },
        5s));
}

TEST_F(AgendaBook, ABusyDayChipAndTheArrowsShowTheirDays)
{
    openBook("cajero");
    const QDate today = book->shownDay();
    // Noon UTC falls on the same calendar date in zones from 12 hours behind to 11 hours ahead, so
    // the appointment lands on the third day after the shown one. It has no customer, which the
    // book must also be able to show.
    appointment("pendiente", "", 12 * 60, kChair, false, 3);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"busyDay"_s); }, 5s));
    ASSERT_TRUE(driver->click(u"busyDay"_s));
    // The shown day changes with the click itself, while its card has to be read first; only the
    // card needs a wait.
    EXPECT_EQ(book->shownDay(), today.addDays(3));
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
    EXPECT_TRUE(driver->find<QPushButton>(u"busyDay"_s)->isChecked());
    // One step back from day 3 gives day 2, and agendaToday then jumps the two remaining days at
    // once.
    ASSERT_TRUE(driver->click(u"agendaPreviousDay"_s));
    EXPECT_EQ(book->shownDay(), today.addDays(2));
    ASSERT_TRUE(driver->click(u"agendaToday"_s));
    EXPECT_EQ(book->shownDay(), today);
}

TEST_F(AgendaBook, HoursThatCannotBeReadShowTheErrorInsteadOfAnEmptyEditor)
{
    openBook("admin");
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    // The right to read is taken away after the column is up, so the failure falls on the read
    // that the hours button starts.
    db->exec("REVOKE SELECT ON public.disponibilidad_recurso FROM authenticated");
    ASSERT_TRUE(driver->click(u"resourceScheduleButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    // An empty editor would pass for a chair without hours, and since saving begins by clearing
    // the stored ones, it could wipe them out.
    EXPECT_FALSE(driver->isShown(u"day1"_s));
    // The grant belongs to the table and not to this test's rows, so it is given back for whatever
    // reads the hours next.
    db->exec("GRANT SELECT ON public.disponibilidad_recurso TO authenticated");
}

// The book can close (another tab) while new hours are being saved: the save goes on to its end
// and touches nothing of the closed screen.
TEST_F(AgendaBook, HoursSavedWhileTheBookClosesAreStored)
{
    openBook("admin");
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    // The save's first step (clearing the chair's hours) waits for this lock.
    TestSupport::TableLock lock(*db, "public.disponibilidad_recurso", "SHARE");
    // A SHARE lock lets others read but makes their writes wait, so the editor can still load the
    // hours while the save will be held up.
    ASSERT_TRUE(driver->click(u"resourceScheduleButton"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"day1"_s); }));
    ASSERT_TRUE(driver->click(u"day1"_s)); // Monday closed
    ASSERT_TRUE(driver->click(u"saveButton"_s));
    // The book is closed only once the save is known to be waiting on the lock; closed earlier,
    // the test might not catch a save under way.
    ASSERT_TRUE(waitUntil([&] { return lock.holdsARequest(); }));
    // The other home takes the book's place, and settle lets pending events run, so the save
    // resumes with the screen already gone. The book pointer must not be used from here on.
    navigator()->setHome(new QWidget);
    TestSupport::settle();
    lock.release();
    device->settle();
    // openBook stored days 0 to 6 and the editor took out day 1. A save that stopped after
    // clearing would have left no rows at all.
    EXPECT_EQ(db->scalar("SELECT string_agg(dia_semana::text, ',' ORDER BY dia_semana) FROM "
                         "public.disponibilidad_recurso WHERE recurso_id = '" +
                         std::string(kChair) + "'"),
              "0,2,3,4,5,6");
}

// Takes a chair through its whole life on the screen: added from the empty state, given its hours,
// shown as a column and taken off again.
TEST_F(AgendaBook, AManagerAddsAChairWithItsHoursAndTakesItOff)
{
    openBook("admin", false);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"agendaAddResourceEmpty"_s); }));
    TestSupport::DialogAnswers answers;
    // Answers are queued before the click that opens the form. The spaces around the name are
    // there on purpose: the stored name below has none.
    answers.submitForm({{u"Nombre"_s, u"  Silla 2 "_s}, {u"Tipo"_s, u"silla"_s}});
    ASSERT_TRUE(driver->click(u"agendaAddResourceEmpty"_s));
    // The hours editor opens for the new chair: Monday and Tuesday, 09:30 to 10:00.
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"day1"_s); }));
    // Two answers for two forms, used in the order they are queued, so opensButton has to be
    // clicked before closesButton.
    answers.submitForm({{u"Abre a las"_s, u"09:30"_s}})
        .submitForm({{u"Cierra a las"_s, u"10:00"_s}});
    // A new chair starts with no day open, so a click opens a day here, while on a chair already
    // open that day it closes it.
    ASSERT_TRUE(driver->click(u"day1"_s));
    ASSERT_TRUE(driver->click(u"day2"_s));
    ASSERT_TRUE(driver->click(u"opensButton"_s));
    // The button's new text shows that the first form is over, and only then is the second one
    // opened.
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"opensButton"_s) == u"Abre 09:30"_s; }));
    ASSERT_TRUE(driver->click(u"closesButton"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"closesButton"_s) == u"Cierra 10:00"_s; }));
    ASSERT_TRUE(driver->click(u"saveButton"_s));
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    // The query has no filter, so it also shows that nothing but these two days was stored. The
    // times come back with seconds: 09:30 reads 09:30:00.
    EXPECT_EQ(
        db->scalar(
            "SELECT string_agg(r.nombre || ' ' || d.dia_semana || ' ' || d.hora_inicio || '-' || "
            "d.hora_fin, ', ' ORDER BY d.dia_semana) FROM public.recursos r JOIN "
            "public.disponibilidad_recurso d ON d.recurso_id = r.id"),
        "Silla 2 1 09:30:00-10:00:00, Silla 2 2 09:30:00-10:00:00");

    answers.confirmWith(true);
    QToolButton *more = driver->find<QToolButton>(u"resourceMoreButton"_s);
    ASSERT_TRUE(more);
    // The action is taken by its position in the menu; the text check that follows makes sure it
    // is the one that removes. trigger() runs it without opening the menu.
    QAction *remove = more->menu()->actions().at(1);
    EXPECT_EQ(remove->text(), u"Quitar de la agenda"_s);
    remove->trigger();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"agendaEmpty"_s); }));
    // The list also holds the earlier forms, so only its last entry is compared.
    EXPECT_EQ(answers.asked().last(), u"confirm: ¿Quitar Silla 2 de la agenda?"_s);
    // Taking a chair off switches activo to false and keeps the row.
    EXPECT_EQ(db->scalar("SELECT activo FROM public.recursos"), "f");
}

TEST_F(AgendaBook, ChargingPutsTheAppointmentWithItsPaidDepositInTheCart)
{
    openBook("cajero");
    const std::string id = appointment("pendiente", "");
    // The deposit is a sale of its own: one line of 50 paid in full, tied to the appointment by
    // cita_anticipo_id.
    const Core::Json deposit = {
        {"id", Core::toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
        {"sucursal_id", kDemoBranch},
        {"origen", "online"},
        {"lineas",
         {{{"concepto", "Cita apartada · Corte"},
           {"cantidad", 1},
           {"precio_unitario", 50},
           {"cita_anticipo_id", id}}}},
        {"pagos", {{{"metodo", "efectivo"}, {"monto", 50}}}}};
    // runTask returns when the sale is registered, so the reload after it already finds the
    // deposit paid.
    TestSupport::runTask(backend->rpc(u"registrar_venta"_s, {{"p_venta", deposit}}));
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
    QTest::mouseClick(frame->findChildren<AppointmentCard *>().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"sheet_cobrar"_s); }));
    ASSERT_TRUE(driver->click(u"sheet_cobrar"_s));
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    const Sale::CartLine &line = cart->line(0);
    EXPECT_EQ(line.kind, Sale::LineKind::Appointment);
    EXPECT_EQ(line.itemId, QString::fromStdString(id));
    // The full price and the deposit are kept apart: the line stays at 120 with 50 paid, and is
    // not lowered to 70.
    EXPECT_EQ(line.unitPrice, 120);
    EXPECT_EQ(line.depositPaid, 50);
    EXPECT_FALSE(line.customerMembershipId); // Rosa has no membership: nothing is asked
    // The appointment's customer comes along into the cart, which had none before.
    EXPECT_EQ(Core::text(*cart->customer(), "id"), QString::fromLatin1(kRosa));
    EXPECT_EQ(saleTabShown, 1);
}

TEST_F(AgendaBook, ANoShowIsMarkedAfterTheQuestionAndThenOffersNothing)
{
    openBook("cajero");
    const std::string id = appointment("pendiente", "");
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
    TestSupport::DialogAnswers answers;
    // Queued before the click, because the question comes up as soon as the action is chosen.
    answers.confirmWith(true);
    QTest::mouseClick(frame->findChildren<AppointmentCard *>().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"sheet_no_show"_s); }));
    ASSERT_TRUE(driver->click(u"sheet_no_show"_s));
    ASSERT_TRUE(waitUntil([&] {
        return db->scalar("SELECT estado FROM public.citas WHERE id = '" + id + "'") == "no_show";
    }));
    // The whole list is compared, so a second question would fail the test too.
    EXPECT_EQ(answers.asked(), QStringList{u"confirm: ¿Marcar la cita como no asistió?"_s});
    // The database changes before the card does. Clicking before the tone is Closed could open the
    // old card, still with its actions.
    ASSERT_TRUE(waitUntil([&] {
        const auto cards = frame->findChildren<AppointmentCard *>();
        return cards.size() == 1 && cards.front()->tone() == Customers::CardTone::Closed;
    }));
    QTest::mouseClick(frame->findChildren<AppointmentCard *>().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"appointmentInfo"_s); }));
    // The sheet's information is already on screen, so a missing charge action means that it is
    // not offered.
    EXPECT_FALSE(driver->isShown(u"sheet_cobrar"_s));
}

// The dialog keeps a list of slots that has gone stale, so the refusal has to come from the
// booking itself.
TEST_F(AgendaBook, ASlotTakenMeanwhileIsRefusedAndAddsNothingToTheCart)
{
    openBook("admin");
    ASSERT_TRUE(driver->click(u"agendaNewAppointment"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"serviceField"_s); }));
    ASSERT_TRUE(driver->choose(u"serviceField"_s, u"Corte · 30 min · "_s + Core::formatMoney(120)));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"slot0"_s); }));
    // Another register books every slot of the chair first.
    db->exec("INSERT INTO public.citas (tenant_id, sucursal_id, recurso_id, servicio_id, "
             "fecha_inicio, fecha_fin) "
             "SELECT tenant_id, sucursal_id, recurso_id, '" +
             std::string(kCut) +
             "', fecha_inicio - interval '1 day', fecha_fin + interval '1 day' FROM "
             "(SELECT '" +
             kDemoTenant + "'::uuid AS tenant_id, '" + kDemoBranch + "'::uuid AS sucursal_id, '" +
             kChair +
             "'::uuid AS recurso_id, now() - interval '10 years' AS fecha_inicio, now() + "
             "interval '10 years' AS fecha_fin) x");
    // The row just written runs from ten years and a day ago to ten years and a day ahead, so it
    // overlaps whatever time slot0 stands for.
    ASSERT_TRUE(driver->click(u"slot0"_s));
    ASSERT_TRUE(
        waitUntil([&] { return notice() == u"Ese horario ya está ocupado para este recurso."_s; }));
    EXPECT_EQ(cart->lineCount(), 0);
    EXPECT_EQ(saleTabShown, 0);
    // The one row is the other register's: the refused booking left none.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM public.citas"), "1");
}
