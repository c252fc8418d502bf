/*
 * Connects the customer screens to the rest of the program. Registration adds three tabs and then
 * fills the service slots through which the sale screen and checkout open customer features. Those
 * slots hold callables that build a backend object per call from a shared client, while the
 * session or screen comes from the caller. The public booking page is built separately, from a
 * tenant id instead of a session.
 */
#include "customers/ui/customersmodule.h"

#include "core/ui/app/appcontext.h"
#include "core/ui/platform/platformservices.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/booking/portalbackend.h"
#include "customers/ui/agenda/agendascreen.h"
#include "customers/ui/agenda/depositquestion.h"
#include "customers/ui/agenda/membershipcoveragedialog.h"
#include "customers/ui/booking/bookingportalpage.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/quotations/quotationchargepicker.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "customers/ui/quotations/quotationsscreen.h"
#include "sale/ui/checkout/checkout.h"
#include "sale/ui/sale/salescreenservices.h"

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

void lendToTheRegister(Core::Ui::AppContext &app)
{
    // The callables below run long after this function has returned, so they capture pointers to
    // the client and the clock, not the local reference. Both objects must outlive the lent
    // services.
    Backend::BackendClient *backend = &app.backend;
    // Bound by reference, because the assignments must reach the shared entry; filling a copy
    // would lend nothing.
    auto &sale = app.lent.obtain<Sale::SaleScreenServices>();
    sale.pickCustomer = [backend](QWidget *context, Core::SharedBusinessSession session) {
        return pickCustomer(context, CustomerBackend(*backend), std::move(session));
    };
    Core::Clock *clock = &app.clock;
    sale.pickQuotationToCharge = [backend, clock](QWidget *context,
                                                  Core::SharedBusinessSession session) {
        return pickQuotationToCharge(context, *backend, *clock, std::move(session));
    };
    sale.addQuotationToCart = [backend](QPointer<Sale::Cart> cart, Core::Json quotation) {
        return addQuotationToCart(QuotationBackend(*backend), std::move(cart),
                                  std::move(quotation));
    };
    // The customer, service and number of sessions come from the caller; only the client and clock
    // are fixed here.
    sale.findCoveringMembership = [backend, clock](QWidget *context, QString customerId,
                                                   QString serviceId, double sessions) {
        return findCoveringMembership(context, AgendaBackend(*backend), *clock,
                                      std::move(customerId), std::move(serviceId), sessions);
    };
    sale.chargeAppointmentDeposit = [](QWidget *screen) {
        return chargeAppointmentDeposit(screen);
    };
    // Checkout gets the same picker as the sale screen. This must follow the assignment of
    // sale.pickCustomer, or an empty callable would be handed over.
    app.lent.obtain<Sale::Ui::CheckoutServices>().pickCustomer = sale.pickCustomer;
}

} // namespace

void registerCustomersModule(Core::Ui::AppContext &app)
{
    app.tabs.add(
        {{u"agenda"_s, u"Agenda"_s, u"calendar_month"_s}, 20, Core::TabRole::Everyone, u"agenda"_s},
        agendaTabScreen(app.backend, app.clock));
    app.tabs.add({{u"customers"_s, u"Clientes"_s, u"people"_s}, 50},
                 customersTabScreen(app.backend));
    // Without platform services the editor is given a null printing pointer; the tab is added
    // either way.
    app.tabs.add({{u"quotations"_s, u"Cotizaciones"_s, u"request_quote"_s}, 80},
                 quotationsTabScreen(
                     app.backend, app.clock,
                     quotationEditorServices(app.backend, app.clock,
                                             app.platform ? &app.platform->printing() : nullptr)));
    lendToTheRegister(app);
}

QWidget *bookingPortalPage(Core::Ui::AppContext &app, const QString &tenantId)
{
    // The page has no parent yet, so the caller must place it or delete it.
    return new BookingPortalPage(PortalBackend(app.backend, app.clock), tenantId);
}

} // namespace Customers::Ui
