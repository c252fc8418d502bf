/*
 * Checks the appointment book's rules for dates, texts and late answers, none of which need a
 * server. Days are local calendar days while stored instants are UTC, so tests whose result
 * depends on the zone fix one with DeviceZone before they convert anything. AgendaDay holds the
 * shown day together with the lists loaded for it, and its tests cover stepping between days and
 * refusing answers that are out of date.
 */
#include "customers/agenda/agendaday.h"
#include "customers/agenda/agendarules.h"

#include "devicezone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Json;
using Customers::AgendaDay;
using TestSupport::DeviceZone;

namespace {

// `day` counts from 0 for Sunday to 6 for Saturday. QDate::dayOfWeek() differs on one day: it
// gives 7 for Sunday, so a direct comparison would never find a Sunday row.
Json row(const char *resource, int day, const char *opens, const char *closes)
{
    return {{"recurso_id", resource},
            {"dia_semana", day},
            {"hora_inicio", opens},
            {"hora_fin", closes}};
}

} // namespace

TEST(AgendaSchedule, DescribesTheWeekdayHoursFromTheFirstMatchingRow)
{
    const Json schedules =
        Json::array({row("r1", 1, "09:00:00", "18:00:00"), row("r1", 1, "10:00:00", "12:00:00"),
                     row("r1", 6, "08:30:00", "14:00:00"), row("r2", 0, "11:00:00", "15:00:00")});
    const Json r1 = {{"id", "r1"}}, r2 = {{"id", "r2"}}, r3 = {{"id", "r3"}};
    struct Case
    {
        QDate day;
        Json resource;
        QString expected;
    } cases[] = {
        {QDate(2030, 6, 3), r1, u"09:00\u201318:00"_s}, // Monday: the first of two rows
        {QDate(2030, 6, 8), r1, u"08:30\u201314:00"_s}, // Saturday
        {QDate(2030, 6, 9), r1, u"Cerrado este día"_s}, // Sunday is 0: r1 has no row for it
        {QDate(2030, 6, 9), r2, u"11:00\u201315:00"_s}, // r2's Sunday
        {QDate(2030, 6, 3), r2, u"Cerrado este día"_s}, {QDate(2030, 6, 3), r3, u"Sin horario"_s},
    };
    // The two texts without hours mean different things: r2 has a row, but none for Monday, so it
    // is closed that day, while r3 has no rows at all and so has no schedule.
    for (const Case &c : cases)
        EXPECT_EQ(Customers::describeDaySchedule(c.day, c.resource, schedules), c.expected)
            << c.day.toString(Qt::ISODate).toStdString() << " " << c.resource.dump();
}

TEST(AgendaBusyDays, KeepDistinctLocalDatesAfterTodayWithinNinetyDays)
{
    const DeviceZone zone("America/Mexico_City");
    const QDate today(2030, 6, 3);
    // Takes local wall time and writes it as UTC, the form in which the rows arrive. The zone must
    // already be set when this runs.
    auto at = [](QDate day, int hour, int minute) {
        return Json{{"fecha_inicio", Core::toStd(QDateTime(day, QTime(hour, minute), Qt::LocalTime)
                                                     .toUTC()
                                                     .toString(Qt::ISODate))}};
    };
    const Json rows = Json::array({
        at(today, 18, 0),             // today: never a chip
        at(today.addDays(2), 9, 0),   // two on one day: one chip
        at(today.addDays(2), 23, 30), // 05:30 UTC of the next date, still a local day + 2
        at(today.addDays(1), 10, 0),  // out of order in the answer
        at(today.addDays(90), 9, 0),  // the last day of the window
        at(today.addDays(91), 9, 0),  // beyond it
    });
    // Six rows give three sorted dates: June 4, June 5 and September 1. Grouping by the UTC date
    // would add June 6 as a fourth, for the appointment at 23:30.
    EXPECT_EQ(Customers::busyDays(rows, today),
              (QList<QDate>{today.addDays(1), today.addDays(2), today.addDays(90)}));
}

TEST(AgendaBounds, AreLocalMidnightsAcrossTheClockChanges)
{
    struct Case
    {
        const char *zone;
        QDate day;
        const char *start, *end;
    } cases[] = {
        // Mexico City has kept one offset since 2022; before that it changed in April and October.
        {"America/Mexico_City", QDate(2030, 4, 7), "2030-04-07T06:00:00.000Z",
         "2030-04-08T06:00:00.000Z"},
        {"America/Mexico_City", QDate(2021, 4, 4), "2021-04-04T06:00:00.000Z",
         "2021-04-05T05:00:00.000Z"},
        {"America/Mexico_City", QDate(2021, 10, 31), "2021-10-31T05:00:00.000Z",
         "2021-11-01T06:00:00.000Z"},
        // Tijuana: a 23-hour day in March and a 25-hour day in November.
        {"America/Tijuana", QDate(2030, 3, 10), "2030-03-10T08:00:00.000Z",
         "2030-03-11T07:00:00.000Z"},
        {"America/Tijuana", QDate(2030, 11, 3), "2030-11-03T07:00:00.000Z",
         "2030-11-04T08:00:00.000Z"},
        {"America/Tijuana", QDate(2030, 6, 3), "2030-06-03T07:00:00.000Z",
         "2030-06-04T07:00:00.000Z"},
    };
    for (const Case &c : cases) {
        const DeviceZone zone(c.zone);
        // The end is the next local midnight and not the start plus 24 hours. On 2021-04-04 the
        // day runs from 06:00 to 05:00 UTC, which is 23 hours; a fixed 24 would take in the first
        // hour of April 5.
        const Customers::DayBounds bounds = Customers::dayBounds(c.day);
        EXPECT_EQ(bounds.start.toStdString(), c.start)
            << c.zone << " " << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(bounds.end.toStdString(), c.end)
            << c.zone << " " << c.day.toString(Qt::ISODate).toStdString();
    }
    const DeviceZone zone("America/Tijuana");
    // The window starts at the midnight after today and takes in day 90 whole. From March 9 the
    // first day is March 10 and the last is June 7, so it ends at midnight on June 8. The clock
    // change in between moves that midnight from 08:00 to 07:00 UTC.
    const Customers::DayBounds window = Customers::busyDayWindow(QDate(2030, 3, 9));
    EXPECT_EQ(window.start, u"2030-03-10T08:00:00.000Z"_s);
    EXPECT_EQ(window.end, u"2030-06-08T07:00:00.000Z"_s);
}

TEST(AgendaDays, StepByCalendarDaysThroughShortAndLongDays)
{
    // The dates lie around Tijuana's clock changes. Midnight on the 25-hour November 3 plus 24
    // hours is 23:00 on the same date, so steps have to count dates and not hours. Mexico City has
    // no change in 2030 and must give the same result.
    for (const char *zoneName : {"America/Tijuana", "America/Mexico_City"}) {
        const DeviceZone zone(zoneName);
        AgendaDay book(QDate(2030, 3, 9));
        std::vector<QDate> shown;
        for (int i = 0; i < 3; ++i) {
            book.step(1);
            shown.push_back(book.shownDay());
        }
        EXPECT_EQ(shown,
                  (std::vector<QDate>{QDate(2030, 3, 10), QDate(2030, 3, 11), QDate(2030, 3, 12)}));
        book.show(QDate(2030, 11, 4));
        book.step(-1);
        EXPECT_EQ(book.shownDay(), QDate(2030, 11, 3));
        book.step(-1);
        EXPECT_EQ(book.shownDay(), QDate(2030, 11, 2));
        book.show(QDate(2030, 12, 31));
        book.step(1);
        EXPECT_EQ(book.shownDay(), QDate(2031, 1, 1));
    }
}

TEST(AgendaDays, AnAnswerForADayAlreadyLeftNeverReplacesTheLists)
{
    AgendaDay book(QDate(2030, 6, 3));
    // beginLoad() returns a number for the load, and accept() takes data only with the number of
    // the latest one. Starting Tuesday's load is therefore enough to make Monday's number stale.
    const int monday = book.beginLoad();
    book.step(1);
    const int tuesday = book.beginLoad();
    Customers::AgendaDayData tuesdayData;
    tuesdayData.resources = Json::array({{{"id", "tuesday"}}});
    Customers::AgendaDayData mondayData;
    mondayData.resources = Json::array({{{"id", "monday"}}});
    EXPECT_TRUE(book.accept(tuesday, tuesdayData));
    EXPECT_FALSE(book.accept(monday, mondayData)); // late
    EXPECT_EQ(book.data().resources, tuesdayData.resources);
    // A load still running when the next one starts is dropped even when it answers first.
    const int first = book.beginLoad();
    const int second = book.beginLoad();
    EXPECT_FALSE(book.accept(first, mondayData));
    EXPECT_EQ(book.data().resources, tuesdayData.resources);
    // Refusing the stale answer didn't use up the current number, so the load that is still
    // awaited can fill the lists.
    EXPECT_TRUE(book.accept(second, mondayData));
}

TEST(AgendaCards, ShowLocalTimesCustomerStateAndTone)
{
    const DeviceZone zone("America/Tijuana");
    const Json booked = {
        {"id", "c1"},
        {"recurso_id", "r1"},
        {"fecha_inicio", "2030-06-04T06:30:00+00:00"}, // 23:30 local on the 3rd
        {"fecha_fin", "2030-06-04T07:00:00+00:00"},
        {"estado", "pendiente"},
        {"notas", "Trae foto"},
        {"servicios", {{"nombre", "Corte"}, {"precio", 120}}},
        {"clientes", {{"id", "k1"}, {"nombre", "Lupita"}, {"telefono", "5512345678"}}}};
    // Both ends are turned into local time, so the end reads 00:00 although it falls on the next
    // date.
    EXPECT_EQ(Customers::appointmentCardTitle(booked), u"23:30\u201300:00 Corte"_s);
    EXPECT_EQ(Customers::appointmentCardSubtitle(booked), u"Lupita · pendiente"_s);
    EXPECT_EQ(Customers::appointmentSheetText(booked), u"Lupita · 5512345678\nTrae foto"_s);
    Json walkIn = booked;
    walkIn["clientes"] = nullptr;
    walkIn["notas"] = nullptr;
    walkIn["estado"] = "no_show";
    EXPECT_EQ(Customers::appointmentCardSubtitle(walkIn), u"Sin cliente · no_show"_s);
    // A null customer and null notes leave their places blank, but the separator and the line
    // break stay.
    EXPECT_EQ(Customers::appointmentSheetText(walkIn), u"Sin cliente · \n"_s);
    EXPECT_FALSE(Customers::isActiveAppointment(walkIn));
    // The 23:30 appointment belongs to the 3rd, whose bounds hold its UTC instant.
    const Customers::DayBounds third = Customers::dayBounds(QDate(2030, 6, 3));
    // The bounds are texts in one fixed-width UTC form, so comparing them as text also compares
    // them in time: 06:30 on June 4 lies before the end at 07:00 that day.
    EXPECT_LT(third.start, u"2030-06-04T06:30:00.000Z"_s);
    EXPECT_GT(third.end, u"2030-06-04T06:30:00.000Z"_s);

    const std::pair<const char *, Customers::CardTone> tones[] = {
        {"pendiente", Customers::CardTone::Booked}, {"confirmada", Customers::CardTone::Booked},
        {"en_curso", Customers::CardTone::Booked},  {"en_espera", Customers::CardTone::Booked},
        {"completada", Customers::CardTone::Done},  {"cancelada", Customers::CardTone::Closed},
        {"no_show", Customers::CardTone::Closed}};
    for (const auto &[state, tone] : tones)
        EXPECT_EQ(Customers::cardTone(QString::fromLatin1(state)), tone) << state;
    // The card shows no_show as stored, but the question puts it into words; "cancelada" goes into
    // the question unchanged.
    EXPECT_EQ(Customers::statusQuestion(u"no_show"_s), u"¿Marcar la cita como no asistió?"_s);
    EXPECT_EQ(Customers::statusQuestion(u"cancelada"_s), u"¿Marcar la cita como cancelada?"_s);
}

TEST(AgendaResources, RemovalWarnsOfTheLoadedDaysPendingAppointments)
{
    const Json chair = {{"id", "r1"}, {"nombre", "Silla 1"}};
    auto appt = [](const char *resource, const char *state) {
        return Json{{"recurso_id", resource}, {"estado", state}};
    };
    // The count takes r1's "pendiente" and "confirmada", which makes 2. The appointment in
    // progress, the cancelled one and the one of r2 are left out.
    EXPECT_EQ(
        Customers::removeResourceQuestion(
            chair,
            Json::array({appt("r1", "pendiente"), appt("r1", "confirmada"), appt("r1", "en_curso"),
                         appt("r1", "cancelada"), appt("r2", "pendiente")})),
        u"¿Quitar Silla 1 de la agenda? Hoy tiene 2 cita(s) pendiente(s): reprográmalas antes."_s);
    // With nothing to count the warning is dropped altogether, so the question never speaks of 0
    // appointments.
    EXPECT_EQ(Customers::removeResourceQuestion(chair, Json::array({appt("r1", "en_curso")})),
              u"¿Quitar Silla 1 de la agenda?"_s);
}

TEST(AgendaTitles, UseTheSpanishDayPatterns)
{
    // No locale is set here, so the Spanish names have to come from the functions themselves and
    // not from the machine's language.
    EXPECT_EQ(Customers::agendaDayTitle(QDate(2030, 6, 3)), u"lunes 3 junio 2030"_s);
    EXPECT_EQ(Customers::busyDayChipText(QDate(2030, 6, 3)), u"lun 3 jun"_s);
}
