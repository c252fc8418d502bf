#pragma once

#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/page/listscreen.h"
#include "core/ui/kit/frame/screenflow.h"
#include "customers/customers/customerbackend.h"

#include <QCoroTask>

namespace Backend {
class BackendClient;
}

namespace Customers::Ui {

class CustomerListModel;

// The customers tab ("Clientes"): the business's whole list, kept for when the backend can't be
// reached and filtered in memory while typing; a tap opens the customer's detail, the add button
// the form for a new one. The refresh button and F5 read the list again.
class CustomersScreen final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    CustomersScreen(CustomerBackend customers, Core::SharedBusinessSession session,
                    QWidget *parent = nullptr);

    const CustomerListModel &customers() const { return *m_model; }
    // How many reads of the list have ended, whether they brought anything or not.
    int finishedLoads() const { return m_finishedLoads; }

    QCoro::Task<> loadCustomers();
    QCoro::Task<> openCustomer(int shownRow);
    QCoro::Task<> addCustomer();

private:
    CustomerBackend m_customers;
    Core::SharedBusinessSession m_session;
    int m_finishedLoads = 0;
    CustomerListModel *m_model = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_actions{this};
};

// The factory of the "Clientes" tab for the home shell.
Core::Ui::TabScreenFactory customersTabScreen(Backend::BackendClient &backend);

} // namespace Customers::Ui
