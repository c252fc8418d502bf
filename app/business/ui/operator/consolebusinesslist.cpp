#include "business/ui/operator/consolebusinesslist.h"

#include "business/operator/consoletexts.h"
#include "business/ui/operator/consolebusinessdelegate.h"
#include "business/ui/operator/consolebusinessmodel.h"
#include "business/wire.h"
#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"

#include <QLineEdit>
#include <QListView>

using namespace Qt::StringLiterals;

namespace Business::Ui {

ConsoleBusinessList::ConsoleBusinessList(OperatorBackend backend, Services services,
                                         QWidget *parent)
    : Core::Ui::ListScreen(new ConsoleBusinessModel, nullptr, parent), m_backend(backend),
      m_services(std::move(services))
{
    setObjectName(u"consoleBusinessList"_s);
    m_model = static_cast<ConsoleBusinessModel *>(view()->model());
    auto *delegate = new ConsoleBusinessDelegate(view());
    view()->setItemDelegate(delegate);
    view()->setObjectName(u"consoleBusinesses"_s);
    view()->setSelectionMode(QAbstractItemView::NoSelection);
    setListMargins(QMargins(16, 16, 16, 0));

    QLineEdit *search = addSearch(QString(), u"consoleSearch"_s);
    search->setPlaceholderText(consoleSearchPlaceholder(0));
    addRefresh(u"consoleRefresh"_s);
    connect(this, &ListScreen::searchChanged, m_model, &ConsoleBusinessModel::setSearch);
    connect(this, &ListScreen::refreshRequested, this, [this] { reloadBusinessList(); });
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &ListScreen::setReading);
    connect(delegate, &ConsoleBusinessDelegate::openRequested, this,
            [this](const QModelIndex &index) { openBusinessAsOperator(m_model->business(index)); });
    connect(delegate, &ConsoleBusinessDelegate::switchToggled, this,
            [this](const QModelIndex &index, bool on) {
                setBusinessActive(m_model->business(index), on);
            });
}

void ConsoleBusinessList::showEvent(QShowEvent *event)
{
    ListScreen::showEvent(event);
    if (m_loadStarted)
        return;
    // Nothing is awaited before the first drawing: the search shows over no rows meanwhile. Not
    // before it is shown, so that an answer that comes at once is not taken for a late one.
    m_loadStarted = true;
    reloadBusinessList();
}

void ConsoleBusinessList::setLoadedRows(Core::Json rows)
{
    m_model->setRows(std::move(rows));
    searchField()->setPlaceholderText(consoleSearchPlaceholder(m_model->loadedCount()));
}

QCoro::Task<> ConsoleBusinessList::reloadBusinessList()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<QString> failure;
    Core::Json rows;
    try {
        auto loading = m_backend.loadAllBusinesses();
        rows = co_await loading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!flow.alive())
        co_return;
    ++m_completedLoads;
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure);
    } else if (!flow.stale()) {
        flow.apply();
        setLoadedRows(std::move(rows));
    }
}

QCoro::Task<> ConsoleBusinessList::openBusinessAsOperator(Core::Json row)
{
    if (m_opening.running())
        co_return; // one business at a time
    Core::Ui::FlowRun flow = m_opening.start();
    Core::Json business;
    try {
        auto reading = m_backend.businessToOpen(Core::text(row, Wire::id));
        business = co_await reading;
    } catch (const std::exception &) {
        co_return; // nothing opens and nothing is said
    }
    if (!business.is_object() || !flow.shown() || !m_services.openBusiness)
        co_return;
    auto opening = m_services.openBusiness(this, std::move(business));
    co_await opening;
    flow.finish();
    if (!flow.alive())
        co_return;
    auto reloading = reloadBusinessList();
    co_await reloading;
}

QCoro::Task<> ConsoleBusinessList::setBusinessActive(Core::Json row, bool active)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    auto action = m_backend.setBusinessActive(Core::text(row, Wire::id), active);
    auto running = Core::Ui::runWithFeedback(
        this, std::move(action), active ? u"Negocio activado"_s : u"Negocio dado de baja"_s);
    co_await running;
    if (!flow.alive())
        co_return;
    // Also after a failure: the switch shows the stored value again.
    auto reloading = reloadBusinessList();
    co_await reloading;
}

} // namespace Business::Ui
