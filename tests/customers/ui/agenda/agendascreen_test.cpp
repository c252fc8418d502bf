// The appointment book against the stand-in, driven as a user would.
#include "core/format/money.h"
#include "customers/ui/agenda/agendascreen.h"
#include "customers/ui/agenda/appointmentcard.h"
#include "customers/ui/agenda/resourcecolumn.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

constexpr char kChair[] = "d0000000-0000-4000-8000-000000000701";
constexpr char kCut[] = "d0000000-0000-4000-8000-000000000711";

class AgendaBook : public CustomersStandIn
{
protected:
    // The demo business with the book on, a chair open every day 09:00-18:00 and a 30-minute cut.
    void openBook(const char *role, bool withChair = true)
    {
        db->exec(
            "UPDATE public.tenants SET configuracion = jsonb_set(coalesce(configuracion, '{}'), "
            "'{modulos,agenda}', 'true') WHERE id = '" +
            std::string(kDemoTenant) +
            "';"
            "INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio) VALUES "
            "('" +
            kCut + "', '" + kDemoTenant + "', 'Corte', 30, 120);");
        if (withChair)
            db->exec("INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre) VALUES ('" +
                     std::string(kChair) + "', '" + kDemoTenant + "', '" + kDemoBranch +
                     "', 'Silla 1');"
                     "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, "
                     "dia_semana, hora_inicio, "
                     "hora_fin) SELECT '" +
                     kDemoTenant + "'::uuid, '" + kChair +
                     "'::uuid, d, '09:00', '18:00' FROM generate_series(0, 6) d;");
        signInAs(role);
        cart = std::make_unique<Sale::Cart>(clock);
        Core::Ui::HomeShellActions actions;
        actions.showSaleTab = [this] { ++saleTabShown; };
        book = show(new AgendaScreen(*backend, session, *cart, actions, clock));
        frame->resize(1400, 900);
        ASSERT_TRUE(waitUntil([&] { return !book->dayData().services.empty(); }));
    }

    // An appointment of the shown day at 15:00 UTC, as the backend stores it.
    std::string appointment(const char *state, const char *notes)
    {
        return db->scalar(
            "INSERT INTO public.citas (tenant_id, sucursal_id, recurso_id, servicio_id, "
            "cliente_id, "
            "fecha_inicio, fecha_fin, estado, notas) VALUES ('" +
            std::string(kDemoTenant) + "', '" + kDemoBranch + "', '" + kChair + "', '" + kCut +
            "', '" + kRosa + "', '" +
            Core::toStd(
                book->shownDay().startOfDay().toUTC().addSecs(15 * 3600).toString(Qt::ISODate)) +
            "', '" +
            Core::toStd(book->shownDay()
                            .startOfDay()
                            .toUTC()
                            .addSecs(15 * 3600 + 1800)
                            .toString(Qt::ISODate)) +
            "', '" + state + "', '" + notes + "') RETURNING id");
    }

    bool shownWithTooltip(const QString &tip) const
    {
        const auto buttons = frame->findChildren<QToolButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](QToolButton *b) { return b->toolTip() == tip && b->isVisible(); });
    }
    bool shownWithText(const QString &text) const
    {
        const auto buttons = frame->findChildren<QPushButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](QPushButton *b) { return b->text() == text && b->isVisible(); });
    }

    std::unique_ptr<Sale::Cart> cart;
    AgendaScreen *book = nullptr;
    int saleTabShown = 0;
};

} // namespace

TEST_F(AgendaBook, ACashierSeesNoResourceControls)
{
    openBook("cajero");
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<ResourceColumn *>().size() == 1; }));
    EXPECT_FALSE(shownWithTooltip(u"Horario"_s));
    EXPECT_FALSE(shownWithTooltip(u"Más"_s));
    EXPECT_FALSE(shownWithText(u"Agregar"_s));
    EXPECT_TRUE(shownWithText(u"Nueva cita"_s));
    // Without resources: only the empty-state text.
    db->exec("UPDATE public.recursos SET activo = false WHERE id = '" + std::string(kChair) + "'");
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"agendaEmpty"_s); }));
    EXPECT_FALSE(shownWithText(u"Agregar"_s));
}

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
    ASSERT_TRUE(driver->isShown(u"depositSwitch"_s));
    ASSERT_TRUE(driver->choose(u"serviceField"_s, u"Corte · 30 min · "_s + Core::formatMoney(120)));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"slot0"_s); }));
    ASSERT_TRUE(driver->click(u"slot0"_s));

    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 1; }));
    const Sale::CartLine &line = cart->line(0);
    const std::string id =
        db->scalar("SELECT id FROM public.citas WHERE servicio_id = '" + std::string(kCut) + "'");
    EXPECT_EQ(line.kind, Sale::LineKind::Concept);
    EXPECT_TRUE(line.depositLine);
    EXPECT_EQ(line.depositAppointmentId, QString::fromStdString(id));
    EXPECT_TRUE(line.description.startsWith(u"Cita apartada · Corte "_s))
        << line.description.toStdString();
    EXPECT_EQ(saleTabShown, 1);
    EXPECT_EQ(db->scalar("SELECT estado FROM public.citas WHERE id = '" + id + "'"), "pendiente");
    // The booked slot is no longer offered, and the book shows the card.
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
}

TEST_F(AgendaBook, AMoveChangesOnlyTheThreeSlotFields)
{
    openBook("cajero");
    const std::string id = appointment("confirmada", "Trae foto");
    book->loadAgendaDay();
    ASSERT_TRUE(waitUntil([&] { return frame->findChildren<AppointmentCard *>().size() == 1; }));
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
    EXPECT_FALSE(driver->isShown(u"serviceField"_s));
    EXPECT_FALSE(driver->isShown(u"depositSwitch"_s));
    ASSERT_TRUE(driver->click(u"slot0"_s));

    ASSERT_TRUE(waitUntil([&] {
        return db->scalar("SELECT fecha_inicio::text FROM public.citas WHERE id = '" + id + "'") !=
               startBefore;
    }));
    EXPECT_EQ(others(), before);
    EXPECT_EQ(cart->lineCount(), 0);
    EXPECT_EQ(saleTabShown, 0);
}
