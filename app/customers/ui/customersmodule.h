#pragma once

class QString;
class QWidget;

namespace Core::Ui {
struct AppContext;
}

namespace Customers::Ui {

// The customers' part of the program: its tabs ("Agenda" while the business has the agenda on,
// "Clientes", "Cotizaciones"), and what it lends the register: the customer picker, the choice of
// a quotation to charge and the loading of that quotation into the cart.
void registerCustomersModule(Core::Ui::AppContext &app);

// The public booking page of the tenant named in the launch address, shown without sign-in.
QWidget *bookingPortalPage(Core::Ui::AppContext &app, const QString &tenantId);

} // namespace Customers::Ui
