/*
 * Checks the rules behind booking and charging an appointment, as functions over JSON rows and
 * small values. They decide which membership covers a service and what a typed deposit is worth,
 * and they turn appointments, deposits and weekly hours into cart lines or database rows. Missing
 * and null fields get much of the attention, because a missing list, session limit, price or
 * switch has a meaning of its own and must not raise an error.
 */
#include "customers/agenda/bookingrules.h"
#include "customers/agenda/weeklyschedule.h"

#include "core/format/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// A null `covered` leaves the key out of the plan altogether, so the case stands for a missing
// list. A null `sessionsLeft` or `ends` is stored as JSON null instead.
Json membership(Json covered, Json sessionsLeft, Json ends = nullptr)
{
    Json plan = {{"nombre", "Dos cortes"}};
    if (!covered.is_null())
        plan["servicios_cubiertos"] = std::move(covered);
    return {{"id", "m1"},
            {"sesiones_restantes", std::move(sessionsLeft)},
            {"fecha_fin", std::move(ends)},
            {"membresias", std::move(plan)}};
}

// The second argument is the branch: newAppointmentRow() writes this "s1" as sucursal_id.
Core::BusinessSession session(Json configuration)
{
    return Core::BusinessSession(
        {{"tenant_id", "t1"}, {"rol", "cajero"}, {"configuracion", std::move(configuration)}},
        u"s1"_s, std::nullopt);
}

} // namespace

TEST(MembershipCoverage, CoversListedServicesWithEnoughSessionsLeft)
{
    struct Case
    {
        Json covered, left;
        double needed;
        bool covers;
    } cases[] = {
        {Json::array(), 1, 1, true},                 // an empty list covers every service
        {nullptr, nullptr, 3, true},                 // no list, no session limit
        {Json::array({"cut", "beard"}), 2, 1, true}, // listed
        {Json::array({"beard"}), 5, 1, false},       // other services only
        {Json::array({"cut"}), 2, 2, true},          // exactly as many left as needed
        {Json::array({"cut"}), 1, 2, false},         // fewer left
        {Json::array({"cut"}), 0, 1, false},         // used up
        {Json::array({"cut"}), 2, 1.5, true},
    };
    // Both conditions must hold. Sessions may be fractional and need only be enough: 2 left cover
    // 1.5 or 2, but 1 doesn't cover 2. Five sessions of a plan for "beard" are no help for a cut.
    for (const Case &c : cases)
        EXPECT_EQ(Customers::membershipCovers(membership(c.covered, c.left), u"cut"_s, c.needed),
                  c.covers)
            << c.covered.dump() << " left " << c.left.dump() << " needed " << c.needed;
    EXPECT_EQ(Customers::membershipEntryText(membership(nullptr, 2, "2030-08-01")),
              u"Dos cortes · quedan 2 · vence 2030-08-01"_s);
    // A part without a value goes together with its separator, which leaves just the plan's name.
    EXPECT_EQ(Customers::membershipEntryText(membership(nullptr, nullptr)), u"Dos cortes"_s);
}

TEST(DepositAmount, IsAFiniteAmountAboveZeroToTheCent)
{
    // Rounding comes before the test against zero: 0.004 is above zero as typed but becomes 0.00,
    // so it is refused. Neither 12.345 nor 150.555 can be held exactly in a double, yet both half
    // cents must go up, to 12.35 and 150.56. 1e400 is beyond the range of a double and must give
    // no amount, not infinity.
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"12.345"_s, 12.35},     {u"150.555"_s, 150.56},     {u"$1,200.5"_s, 1200.5},
        {u"0"_s, std::nullopt},   {u"-5"_s, std::nullopt},    {u"abc"_s, std::nullopt},
        {u""_s, std::nullopt},    {u"0.004"_s, std::nullopt}, {u"nan"_s, std::nullopt},
        {u"inf"_s, std::nullopt}, {u"1e400"_s, std::nullopt},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(Customers::depositAmount(typed), expected) << typed.toStdString();
}

TEST(AppointmentDeposits, AreOnWithTheBookUnlessSwitchedOff)
{
    struct Case
    {
        Json configuration;
        bool enabled;
    } cases[] = {
        {{{"modulos", {{"agenda", true}}}}, true}, // absent counts as on
        {{{"modulos", {{"agenda", true}}}, {"anticipo_citas", true}}, true},
        {{{"modulos", {{"agenda", true}}}, {"anticipo_citas", "false"}},
         true}, // only the boolean false
        {{{"modulos", {{"agenda", true}}}, {"anticipo_citas", false}}, false},
        {{{"modulos", {{"agenda", false}}}}, false},
        {Json::object(), false},
    };
    // An empty configuration turns deposits off because the book isn't switched on, not because
    // the deposit switch is missing.
    for (const Case &c : cases)
        EXPECT_EQ(Customers::appointmentDepositsEnabled(session(c.configuration)), c.enabled)
            << c.configuration.dump();
}

TEST(AppointmentLines, CarryTheAppointmentItsDepositAndMembership)
{
    // The start is made from local 09:30 and stored as UTC, so the time in the descriptions is the
    // same whatever zone the machine is in.
    const Json appointment = {
        {"id", "c1"},
        {"servicio_id", "svc"},
        {"fecha_inicio", QDateTime(QDate(2030, 6, 3), QTime(9, 30), Qt::LocalTime)
                             .toUTC()
                             .toString(Qt::ISODate)
                             .toStdString()},
        {"servicios", {{"nombre", "Corte"}, {"precio", 120}, {"categoria", "Cabello"}}}};
    const Sale::CartLine line = Customers::appointmentLine(appointment, 50, u"m1"_s);
    EXPECT_EQ(line.kind, Sale::LineKind::Appointment);
    EXPECT_EQ(line.itemId, u"c1"_s);
    EXPECT_EQ(line.description, u"Corte 09:30"_s);
    EXPECT_EQ(line.unitPrice, 120);
    EXPECT_EQ(line.listPrice, 120);
    // The deposit is carried beside the price and not taken off it: the line still costs 120 and
    // notes that 50 is already paid.
    EXPECT_EQ(line.depositPaid, 50);
    EXPECT_EQ(line.customerMembershipId, u"m1"_s);
    // itemId holds the appointment's id, so the service's id travels here for promotions to match
    // on.
    EXPECT_EQ(line.promotionKey, u"svc"_s);
    EXPECT_EQ(line.category, u"Cabello"_s);
    EXPECT_FALSE(line.priceEditable);
    EXPECT_FALSE(line.depositLine);
    Json noPrice = appointment;
    noPrice["servicios"].erase("precio");
    // A service without a price gives a line at 0 and no error.
    EXPECT_EQ(Customers::appointmentLine(noPrice, 0, std::nullopt).unitPrice, 0);

    // A deposit line starts at 0 with its flag set, because the amount isn't known yet.
    // chargeAppointmentDeposit() later asks for it, sets the price and clears the flag, so the
    // price has to be editable, unlike that of the appointment line.
    const Sale::CartLine deposit = Customers::depositLine(u"c1"_s, u"Cita apartada · Corte"_s);
    EXPECT_EQ(deposit.kind, Sale::LineKind::Concept);
    EXPECT_EQ(deposit.depositAppointmentId, u"c1"_s);
    EXPECT_TRUE(deposit.depositLine);
    EXPECT_TRUE(deposit.priceEditable);
    EXPECT_EQ(deposit.unitPrice, 0);
    EXPECT_EQ(
        Customers::depositLineDescription(u"Corte"_s, {{"inicio", appointment["fecha_inicio"]}}),
        u"Cita apartada · Corte 3 jun 09:30"_s);
    // Two deposits of 100.00 and 50.00; the read leaves out cancelled sales itself.
    EXPECT_EQ(Customers::paidDeposits(Json::array({{{"importe", 100}}, {{"importe", 50}}})), 150);
}

TEST(AppointmentRows, WriteTheSlotAsGivenAndBlankNotesAsNull)
{
    const Json slot = {{"inicio", "2030-06-03T15:00:00+00:00"},
                       {"fin", "2030-06-03T15:30:00+00:00"},
                       {"recurso_id", "r1"},
                       {"recurso_nombre", "Silla 1"}};
    // The resource's name is in the slot but isn't written; the row refers to the resource by id
    // alone.
    EXPECT_EQ(Customers::slotFields(slot), (Json{{"recurso_id", "r1"},
                                                 {"fecha_inicio", "2030-06-03T15:00:00+00:00"},
                                                 {"fecha_fin", "2030-06-03T15:30:00+00:00"}}));
    Customers::AppointmentChoice choice{u"svc"_s, slot, std::nullopt,
                                        Customers::appointmentNotes(u"   "_s), true};
    const Json row = Customers::newAppointmentRow(session(Json::object()), choice);
    EXPECT_TRUE(row["notas"].is_null());
    EXPECT_TRUE(row["cliente_id"].is_null());
    EXPECT_EQ(row["sucursal_id"], "s1");
    EXPECT_EQ(row["tenant_id"], "t1");
    // The row names no state, so the first state of an appointment isn't decided here.
    EXPECT_FALSE(row.contains("estado"));
    EXPECT_EQ(Customers::appointmentNotes(u"  Trae foto "_s), u"Trae foto"_s);
    // A service without a price is listed at zero, in the same money format as the others.
    EXPECT_EQ(Customers::serviceEntryText({{"nombre", "Corte"}, {"duracion_minutos", 30}}),
              u"Corte · 30 min · "_s + Core::formatMoney(0));
}

TEST(WeeklyScheduleEditor, StartsFromTheFirstRowAndRefusesAnEmptyDay)
{
    const Json stored = Json::array({{{"id", "x"},
                                      {"tenant_id", "t1"},
                                      {"recurso_id", "r1"},
                                      {"dia_semana", 3},
                                      {"hora_inicio", "10:00:00"},
                                      {"hora_fin", "14:00:00"}},
                                     {{"id", "y"},
                                      {"tenant_id", "t1"},
                                      {"recurso_id", "r1"},
                                      {"dia_semana", 1},
                                      {"hora_inicio", "09:00:00"},
                                      {"hora_fin", "18:00:00"}}});
    // The editor has one pair of hours for all days and takes it from the first row, so Monday's
    // own 09:00 to 18:00 is not kept. The days stay in the order of the rows, 3 before 1, and are
    // not sorted.
    Customers::WeeklySchedule schedule = Customers::scheduleFromRows(stored);
    EXPECT_EQ(schedule.days, (QList<int>{3, 1}));
    EXPECT_EQ(schedule.opens, QTime(10, 0));
    EXPECT_EQ(schedule.closes, QTime(14, 0));
    schedule.setDay(0, true);
    schedule.setDay(3, false);
    // Adding 0 and taking out 3 turns the days {3, 1} into {1, 0}, one row each. Monday is now
    // written with the shared 10:00 to 14:00, although it was stored with other hours.
    const Json rows = Customers::scheduleRows(u"t1"_s, u"r1"_s, schedule);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Json{{"tenant_id", "t1"},
                             {"recurso_id", "r1"},
                             {"dia_semana", 1},
                             {"hora_inicio", "10:00"},
                             {"hora_fin", "14:00"}}));
    EXPECT_EQ(rows[1]["dia_semana"], 0);
    // Unlike scheduleRows(), this starts from the stored rows and not from the edited schedule, so
    // it can bring back what a failed save had deleted.
    EXPECT_FALSE(Customers::rowsToWriteBack(stored)[0].contains("id"));

    const Customers::WeeklySchedule empty = Customers::scheduleFromRows(Json::array());
    EXPECT_TRUE(empty.days.isEmpty());
    EXPECT_EQ(empty.opens, QTime(9, 0));
    EXPECT_EQ(empty.closes, QTime(18, 0));
    // A time that can't be read falls back to the same 09:00 as a resource without rows.
    EXPECT_EQ(
        Customers::scheduleFromRows(Json::array({{{"dia_semana", 1}, {"hora_inicio", "x"}}})).opens,
        QTime(9, 0));

    struct Case
    {
        QTime opens, closes;
        bool valid;
    } cases[] = {{QTime(9, 0), QTime(9, 0), false},
                 {QTime(9, 30), QTime(10, 0), true},
                 {QTime(18, 0), QTime(9, 0), false},
                 {QTime(0, 0), QTime(23, 59), true}};
    // Closing must come strictly after opening within one day. Equal times are refused, and so is
    // 18:00 to 09:00, which means that hours can't run past midnight; the longest day here ends at
    // 23:59.
    for (const Case &c : cases) {
        Customers::WeeklySchedule s;
        s.opens = c.opens;
        s.closes = c.closes;
        EXPECT_EQ(s.timesValid(), c.valid) << c.opens.toString().toStdString();
    }
}
