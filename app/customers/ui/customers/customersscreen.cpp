/*
 * Shows the business's customers in a searchable list and reads the list again after anything that
 * may have changed it. Typing only filters the rows already in the model; the refresh signal, a
 * closed detail dialog and a created customer each go through loadCustomers. Reads and dialogs run
 * under separate flows, and each coroutine checks after a wait that the screen still exists before
 * touching its members.
 */
#include "customers/ui/customers/customersscreen.h"

#include "core/errors/translate.h"
#include "customers/ui/customers/customerdetaildialog.h"
#include "customers/ui/customers/customerlistdelegate.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/editcustomer.h"

#include <QListView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CustomersScreen::CustomersScreen(CustomerBackend customers, Core::SharedBusinessSession session,
                                 QWidget *parent)
    : Core::Ui::ListScreen(new CustomerListModel(CustomerListModel::Kind::Tab),
                           new CustomerListDelegate, parent),
      m_customers(std::move(customers)), m_session(std::move(session))
{
    setObjectName(u"customersScreen"_s);
    // The model is created in the base class call, before this class's members exist, so it is
    // fetched back from the view. The cast holds only while the view uses that model directly,
    // with no proxy between.
    m_model = static_cast<CustomerListModel *>(view()->model());
    view()->setObjectName(u"customersList"_s);
    addSearch(u"Buscar"_s, u"customersFilter"_s);
    addRefresh(u"customersRefresh"_s);
    QToolButton *add =
        setFloatingAction(Core::Ui::Icon::PersonAdd, u"Nuevo cliente"_s, u"customerAddButton"_s);

    connect(this, &ListScreen::searchChanged, this,
            [this](const QString &text) { m_model->setFilter(text); });
    connect(this, &ListScreen::refreshRequested, this, [this] { loadCustomers(); });
    // Connected before the first loadCustomers below, so that the first read is also reported to
    // setReading.
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &ListScreen::setReading);
    connect(this, &ListScreen::rowActivated, this,
            [this](const QModelIndex &index) { openCustomer(index.row()); });
    connect(add, &QToolButton::clicked, this, [this] { addCustomer(); });
    loadCustomers();
}

QCoro::Task<> CustomersScreen::loadCustomers()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<Core::Json> rows;
    std::optional<QString> failure;
    try {
        auto loading = m_customers.loadCustomers(Core::tenantId(*m_session));
        rows = co_await loading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // The screen may be destroyed during the wait, so this check must come before the counter,
    // which is a member. The count then rises for failed and outdated reads too.
    if (!flow.alive())
        co_return;
    ++m_finishedLoads;
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure); // the list keeps what it showed
        co_return;
    }
    // With two reads in flight, a run that is no longer current leaves the list alone.
    if (flow.current())
        m_model->setRows(std::move(*rows));
}

QCoro::Task<> CustomersScreen::openCustomer(int shownRow)
{
    // The index counts filtered rows: with 3 shown, 0 to 2 pass, while -1 and 3 return without
    // opening anything.
    if (shownRow < 0 || shownRow >= m_model->rowCount())
        co_return;
    const Core::Ui::FlowRun flow = m_actions.start();
    // The dialog takes its row by value, so a reload that replaces the model's rows meanwhile
    // doesn't affect it.
    auto showing =
        CustomerDetailDialog::show(this, m_customers, m_session, m_model->shownRow(shownRow));
    co_await showing;
    if (!flow.alive())
        co_return;
    // The dialog doesn't report whether it changed anything, so the list is read again after every
    // close.
    auto reloading = loadCustomers();
    co_await reloading;
}

QCoro::Task<> CustomersScreen::addCustomer()
{
    const Core::Ui::FlowRun flow = m_actions.start();
    auto editing = editCustomer(this, m_customers, m_session);
    const std::optional<Core::Json> created = co_await editing;
    if (!flow.alive() || !created)
        co_return;
    auto reloading = loadCustomers();
    co_await reloading;
}

Core::Ui::TabScreenFactory customersTabScreen(Backend::BackendClient &backend)
{
    // The factory keeps this pointer, so the client must outlive it. The screen is returned
    // without a parent, for the caller to place.
    Backend::BackendClient *client = &backend;
    return [client](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                    Core::Ui::HomeShellActions) -> QWidget * {
        return new CustomersScreen(CustomerBackend(*client), session);
    };
}

} // namespace Customers::Ui
