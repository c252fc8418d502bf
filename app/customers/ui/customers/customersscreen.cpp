#include "customers/ui/customers/customersscreen.h"

#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"
#include "customers/ui/customers/customerdetaildialog.h"
#include "customers/ui/customers/customerlistdelegate.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/editcustomer.h"

#include <QListView>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CustomersScreen::CustomersScreen(Backend::BackendClient &backend,
                                 Core::SharedBusinessSession session, QWidget *parent)
    : Core::Ui::ListScreen(new CustomerListModel(CustomerListModel::Kind::Tab),
                           new CustomerListDelegate, parent),
      m_backend(backend), m_customers(backend), m_session(std::move(session))
{
    setObjectName(u"customersScreen"_s);
    m_model = static_cast<CustomerListModel *>(view()->model());
    view()->setObjectName(u"customersList"_s);
    addSearch(u"Buscar"_s, u"customersFilter"_s);
    addRefresh(u"customersRefresh"_s);
    QToolButton *add =
        setFloatingAction(Core::Ui::Icon::PersonAdd, u"Nuevo cliente"_s, u"customerAddButton"_s);

    connect(this, &ListScreen::searchChanged, this,
            [this](const QString &text) { m_model->setFilter(text); });
    connect(this, &ListScreen::refreshRequested, this, [this] { loadCustomers(); });
    connect(this, &ListScreen::rowActivated, this,
            [this](const QModelIndex &index) { openCustomer(index.row()); });
    connect(add, &QToolButton::clicked, this, [this] { addCustomer(); });
    loadCustomers();
}

QCoro::Task<> CustomersScreen::loadCustomers()
{
    QPointer<CustomersScreen> self(this);
    const int token = m_latestLoad.issue();
    std::optional<Core::Json> rows;
    std::optional<QString> failure;
    try {
        auto loading = m_customers.loadCustomers(Core::tenantId(*m_session));
        rows = co_await loading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!self)
        co_return;
    ++m_finishedLoads;
    if (!Core::Ui::isStillShown(this))
        co_return;
    if (failure) {
        Core::Ui::showNotice(this, *failure); // the list keeps what it showed
        co_return;
    }
    if (m_latestLoad.isLatest(token))
        m_model->setRows(std::move(*rows));
}

QCoro::Task<> CustomersScreen::openCustomer(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_model->rowCount())
        co_return;
    QPointer<CustomersScreen> self(this);
    auto showing =
        CustomerDetailDialog::show(this, m_backend, m_session, m_model->shownRow(shownRow));
    co_await showing;
    if (!self)
        co_return;
    auto reloading = loadCustomers();
    co_await reloading;
}

QCoro::Task<> CustomersScreen::addCustomer()
{
    QPointer<CustomersScreen> self(this);
    auto editing = editCustomer(this, m_backend, m_session);
    const std::optional<Core::Json> created = co_await editing;
    if (!self || !created)
        co_return;
    auto reloading = loadCustomers();
    co_await reloading;
}

Core::Ui::TabScreenFactory customersTabScreen(Backend::BackendClient &backend)
{
    Backend::BackendClient *client = &backend;
    return [client](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                    Core::Ui::HomeShellActions) -> QWidget * {
        return new CustomersScreen(*client, session);
    };
}

} // namespace Customers::Ui
