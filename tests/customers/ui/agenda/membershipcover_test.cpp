// "Cubrir con membresía" on the register's line menu, against the stand-in.
#include "customers/ui/agenda/membershipcoveragedialog.h"
#include "sale/ui/sale/salescreen.h"

#include "agendafixture.h"
#include "fakesalereads.h"

using namespace AgendaTests;

namespace {

constexpr char kPackage[] = "d0000000-0000-4000-8000-000000000721";

class LineCover : public AgendaBook
{
protected:
    // Rosa has a package of cuts in force and one that ended yesterday.
    void packages()
    {
        // Both rows are of the same package, which covers kCut. The ended one still has its 5
        // sessions, so its date is the only reason to leave it out; the other runs from today for
        // 30 days with 3 sessions left.
        db->exec("INSERT INTO public.membresias (id, tenant_id, nombre, tipo, duracion_dias, "
                 "sesiones_incluidas, "
                 "precio, servicios_cubiertos) VALUES ('" +
                 std::string(kPackage) + "', '" + kDemoTenant +
                 "', 'Cinco cortes', 'sesiones', 60, 5, 500, ARRAY['" + kCut +
                 "'::uuid]);"
                 "INSERT INTO public.cliente_membresias (tenant_id, cliente_id, membresia_id, "
                 "fecha_inicio, fecha_fin, "
                 "sesiones_restantes) VALUES ('" +
                 kDemoTenant + "', '" + kRosa + "', '" + kPackage +
                 "', current_date - 30, current_date - 1, 5), ('" + kDemoTenant + "', '" + kRosa +
                 "', '" + kPackage + "', current_date, current_date + 30, 3)");
    }
};

} // namespace

TEST_F(LineCover, TheCashierCoversAServiceLineWithTheMembershipInForce)
{
    openBook("cajero");
    packages();
    // Only the second row passes this date test, so the query gives the id expected at the end.
    const std::string inForce =
        db->scalar("SELECT id FROM public.cliente_membresias WHERE fecha_fin >= current_date");
    Sale::SaleScreenServices services;
    // The register reaches the memberships only through this callback, so the test plugs in the
    // real search with the fixture's backend and clock.
    services.findCoveringMembership = [this](QWidget *context, QString customer, QString service,
                                             double sessions) {
        return findCoveringMembership(context, Customers::AgendaBackend(*backend), clock,
                                      std::move(customer), std::move(service), sessions);
    };
    // The search takes the customer's id, so the cart needs its customer before the line is
    // edited.
    cart->setCustomer(Core::Json{{"id", kRosa}, {"nombre", "Rosa Martínez"}});
    Sale::CartLine line;
    line.kind = Sale::LineKind::Service;
    line.itemId = QString::fromLatin1(kCut);
    line.description = u"Corte"_s;
    line.unitPrice = line.listPrice = 120;
    cart->addCartLine(line);
    auto *screen =
        new Sale::SaleScreen(*cart, std::make_shared<SaleTest::FakeSaleReads>(), session, services);
    navigator()->setHome(screen);
    screen->editCartLine(0, u"membresia"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"choice0"_s); }, 5s));
    EXPECT_TRUE(driver->isShown(u"choice1"_s));  // "No, cobrar normal"
    EXPECT_FALSE(driver->tryFind(u"choice2"_s)); // the one that ended yesterday is not offered
    EXPECT_EQ(driver->text(u"choice1"_s), u"No, cobrar normal"_s);
    ASSERT_TRUE(driver->click(u"choice0"_s));
    // The id reaches the line some time after the click, so it is waited for before being
    // compared.
    ASSERT_TRUE(waitUntil([&] { return cart->line(0).customerMembershipId.has_value(); }));
    EXPECT_EQ(cart->line(0).customerMembershipId, QString::fromStdString(inForce));
}
