#include "customers/ui/customers/customersscreen.h"

#include "core/errors/translate.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/searchicon.h"
#include "customers/ui/customers/customerdetaildialog.h"
#include "customers/ui/customers/customerlistdelegate.h"
#include "customers/ui/customers/customerlistmodel.h"
#include "customers/ui/customers/editcustomer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

constexpr int kAddButtonSize = 56;
constexpr int kAddButtonMargin = 24;

} // namespace

CustomersScreen::CustomersScreen(CustomerBackend customers, Core::SharedBusinessSession session,
                                 QWidget *parent)
    : QWidget(parent), m_customers(std::move(customers)), m_session(std::move(session))
{
    setObjectName(u"customersScreen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(8);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"customersFilter"_s);
    Core::Ui::addSearchIcon(m_filter);
    bar->addWidget(Core::Ui::outlinedFieldDecoration(u"Buscar"_s, m_filter), 1);
    auto *refresh = new QToolButton(this);
    m_refreshButton = refresh;
    refresh->setObjectName(u"customersRefresh"_s);
    refresh->setToolTip(u"Actualizar (F5)"_s);
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    bar->addWidget(refresh);
    column->addLayout(bar);

    m_model = new CustomerListModel(CustomerListModel::Kind::Tab, this);
    m_list = new QListView(this);
    m_list->setObjectName(u"customersList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CustomerListDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setCursor(Qt::PointingHandCursor);
    // Room below the last line, so the add button never covers it.
    m_list->setStyleSheet(u"QListView#customersList { padding-bottom: %1px; }"_s.arg(
        kAddButtonSize + kAddButtonMargin));
    column->addWidget(m_list, 1);

    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(u"customerAddButton"_s);
    m_addButton->setToolTip(u"Nuevo cliente"_s);
    m_addButton->setIconSize(QSize(24, 24));
    m_addButton->setFixedSize(kAddButtonSize, kAddButtonSize);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setProperty("floatingAction", true);

    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_model->setFilter(text); });
    connect(refresh, &QToolButton::clicked, this, [this] { loadCustomers(); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { loadCustomers(); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openCustomer(index.row());
    });
    connect(m_addButton, &QToolButton::clicked, this, [this] { addCustomer(); });

    connect(Core::Ui::themeNotifier(), &Core::Ui::ThemeNotifier::schemeChanged, this,
            &CustomersScreen::restyle);
    restyle();
    placeAddButton();
    loadCustomers();
}

void CustomersScreen::restyle()
{
    const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
    m_refreshButton->setIcon(Core::Ui::namedIcon(u"refresh"_s, colors.onSurfaceVariant));
    m_addButton->setIcon(Core::Ui::namedIcon(u"person_add"_s, colors.onPrimary));
    m_addButton->setStyleSheet(
        u"QToolButton { background: %1; border: none; border-radius: 16px; }"_s.arg(
            Core::Ui::cssColor(colors.primary)));
}

void CustomersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void CustomersScreen::placeAddButton()
{
    m_addButton->move(width() - kAddButtonSize - kAddButtonMargin,
                      height() - kAddButtonSize - kAddButtonMargin);
    m_addButton->raise();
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
    if (!flow.alive())
        co_return;
    ++m_finishedLoads;
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure); // the list keeps what it showed
        co_return;
    }
    if (flow.current())
        m_model->setRows(std::move(*rows));
}

QCoro::Task<> CustomersScreen::openCustomer(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_model->rowCount())
        co_return;
    const Core::Ui::FlowRun flow = m_actions.start();
    auto showing =
        CustomerDetailDialog::show(this, m_customers, m_session, m_model->shownRow(shownRow));
    co_await showing;
    if (!flow.alive())
        co_return;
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
    Backend::BackendClient *client = &backend;
    return [client](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                    Core::Ui::HomeShellActions) -> QWidget * {
        return new CustomersScreen(CustomerBackend(*client), session);
    };
}

} // namespace Customers::Ui
