#include "customers/ui/customers/customerpickerdialog.h"

#include "core/ui/kit/dialogs/dialoglayer.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "customers/ui/customers/customerlistdelegate.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/editcustomer.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

CustomerPickerDialog::CustomerPickerDialog(Backend::BackendClient &backend,
                                           Core::SharedBusinessSession session,
                                           std::shared_ptr<std::optional<Core::Json>> chosen,
                                           QWidget *parent)
    : QWidget(parent), m_backend(backend), m_customers(backend), m_session(std::move(session)),
      m_chosen(std::move(chosen))
{
    setObjectName(u"customerPicker"_s);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Seleccionar cliente"_s, this));

    auto *body = new QWidget(this);
    body->setFixedSize(420, 420);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);
    m_search = new QLineEdit(body);
    m_search->setObjectName(u"customerSearch"_s);
    QAction *searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    bodyColumn->addWidget(Core::Ui::outlinedFieldDecoration(u"Nombre o teléfono"_s, m_search));
    m_model = new CustomerListModel(CustomerListModel::Kind::Picker, this);
    m_list = new QListView(body);
    m_list->setObjectName(u"customerPickerList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CustomerListDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus); // typing stays in the search field
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    bodyColumn->addWidget(m_list, 1);
    column->addWidget(body);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"customerPickerCancel"_s, false, this);
    QPushButton *create =
        Core::Ui::addDialogButton(buttons, u"Nuevo"_s, u"customerPickerNew"_s, false, this);
    for (QPushButton *button : {cancel, create})
        button->setFocusPolicy(Qt::NoFocus);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Core::Ui::isStillShown(this))
            Core::Ui::closeDialog(this);
    });
    connect(create, &QPushButton::clicked, this, [this] { createCustomer(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { search(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_model->rowCount() > 0)
            choose(m_model->shownRow(0));
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose(m_model->shownRow(index.row()));
    });
    const auto restyle = [searchIcon, create] {
        const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
        searchIcon->setIcon(Core::Ui::namedIcon(u"search"_s, colors.onSurfaceVariant));
        create->setIcon(Core::Ui::namedIcon(u"person_add"_s, colors.primary));
    };
    connect(Core::Ui::themeNotifier(), &Core::Ui::ThemeNotifier::schemeChanged, this, restyle);
    restyle();
    // The search field has the focus once the dialog is up.
    QTimer::singleShot(0, m_search,
                       [search = m_search] { search->setFocus(Qt::OtherFocusReason); });
    search(QString());
}

QCoro::Task<> CustomerPickerDialog::search(QString typed)
{
    QPointer<CustomerPickerDialog> self(this);
    const int token = m_latestSearch.issue();
    std::optional<Core::Json> rows;
    try {
        auto searching = m_customers.searchCustomers(Core::tenantId(*m_session), typed);
        rows = co_await searching;
    } catch (const std::exception &) {
        // A failed search keeps the list as it was, without a notice.
    }
    if (!self)
        co_return;
    ++m_finishedSearches;
    if (rows && m_latestSearch.isLatest(token) && Core::Ui::isStillShown(this))
        m_model->setRows(std::move(*rows));
}

QCoro::Task<> CustomerPickerDialog::createCustomer()
{
    QPointer<CustomerPickerDialog> self(this);
    auto editing = editCustomer(this, m_backend, m_session);
    const std::optional<Core::Json> created = co_await editing;
    if (!self || !created || !Core::Ui::isStillShown(this))
        co_return; // cancelled or refused: the picker stays open with its list
    choose(*created);
}

void CustomerPickerDialog::choose(const Core::Json &row)
{
    // A second pick (a double tap) must not close the dialog that lies under the picker.
    if (!Core::Ui::isStillShown(this))
        return;
    *m_chosen = row;
    Core::Ui::closeDialogWith(this, true);
}

QCoro::Task<std::optional<Core::Json>>
pickCustomer(QWidget *context, Backend::BackendClient &backend, Core::SharedBusinessSession session)
{
    auto chosen = std::make_shared<std::optional<Core::Json>>();
    auto *content = new CustomerPickerDialog(backend, std::move(session), chosen);
    Core::Ui::DialogOptions options;
    options.name = u"customerPickerDialog"_s;
    auto shown = Core::Ui::showDialog(context, content, options);
    const std::optional<QVariant> closed = co_await shown;
    if (!closed)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace Customers::Ui
