/*
 * Fills the search picker frame with a customer list and a button for creating a customer. Each
 * change of the text starts a backend search; its rows come back through runSearch to showFound,
 * which replaces the model's content. A click, Enter or a newly created customer all end in
 * choose, which stores the row in the holder shared with pickCustomer and closes the dialog.
 */
#include "customers/ui/customers/customerpickerdialog.h"

#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/ui/customers/customerlistdelegate.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/editcustomer.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CustomerPickerDialog::CustomerPickerDialog(CustomerBackend customers,
                                           Core::SharedBusinessSession session,
                                           std::shared_ptr<std::optional<Core::Json>> chosen,
                                           QWidget *parent)
    : SearchPicker({.name = u"customerPicker"_s,
                    .title = u"Seleccionar cliente"_s,
                    .searchHint = u"Nombre o teléfono"_s,
                    .searchName = u"customerSearch"_s,
                    .cancelName = u"customerPickerCancel"_s,
                    .area = QSize(420, 420)},
                   std::move(chosen), parent),
      m_customers(std::move(customers)), m_session(std::move(session))
{
    m_model = new CustomerListModel(CustomerListModel::Kind::Picker, this);
    m_list = new QListView(this);
    m_list->setObjectName(u"customerPickerList"_s);
    m_list->setModel(m_model);
    // A view doesn't take ownership of its delegate, so the list is made its parent.
    m_list->setItemDelegate(new CustomerListDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus); // typing stays in the search field
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    area()->addWidget(m_list, 1);
    QPushButton *create = addButton(u"Nuevo"_s, u"customerPickerNew"_s);

    connect(create, &QPushButton::clicked, this, [this] { createCustomer(); });
    connect(searchField(), &QLineEdit::textChanged, this,
            [this](const QString &text) { search(text); });
    // Enter takes the first row of the list; with nothing found it does nothing, as there is no
    // row 0 to read.
    connect(searchField(), &QLineEdit::returnPressed, this, [this] {
        if (m_model->rowCount() > 0)
            choose(m_model->shownRow(0));
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose(m_model->shownRow(index.row()));
    });
    create->setIcon(Core::Ui::icon(Core::Ui::Icon::PersonAdd, &Core::Ui::ColorScheme::primary));
    // Starts one search before anything is typed. It comes after the list and model are set up,
    // because showFound needs them.
    search(QString());
}

QCoro::Task<> CustomerPickerDialog::search(QString typed)
{
    // Typing "an" and then "ana" can leave two searches in flight; runSearch shows rows only for
    // the run that is still current.
    return runSearch(m_customers.searchCustomers(Core::tenantId(*m_session), std::move(typed)));
}

void CustomerPickerDialog::showFound(Core::Json rows)
{
    m_model->setRows(std::move(rows));
}

QCoro::Task<> CustomerPickerDialog::createCustomer()
{
    // No row is passed to editCustomer, so the form is for a new customer. If the picker has gone
    // by the time the save ends, the customer stays saved but isn't chosen.
    const Core::Ui::FlowRun flow = m_creating.start();
    auto editing = editCustomer(this, m_customers, m_session);
    const std::optional<Core::Json> created = co_await editing;
    if (!created || !flow.shown())
        co_return; // cancelled or refused: the picker stays open with its list
    choose(*created);
}

QCoro::Task<std::optional<Core::Json>> pickCustomer(QWidget *context, CustomerBackend customers,
                                                    Core::SharedBusinessSession session)
{
    // Copied into the dialog and then moved into showSearchPicker, so both hold the same slot: one
    // writes it, the other reads it after closing.
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    auto *content = new CustomerPickerDialog(customers, std::move(session), chosen);
    return showSearchPicker(context, content, std::move(chosen), u"customerPickerDialog"_s);
}

} // namespace Customers::Ui
