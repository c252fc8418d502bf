/*
 * Runs the life of an expense list: wiring, first load, reload and the removal dialog, while
 * subclasses supply the read, the header text and the actions. Control goes from a click through a
 * virtual method to a subclass coroutine, which comes back through runThenReload() to load() and
 * so to the model. Each coroutine works on its own copy of the backend object, and checks its
 * FlowRun after waiting, because the screen may be gone or hidden by then.
 */
#include "business/ui/expenses/expenselistscreen.h"

#include "catalog/ui/equipment/equipmentarticledelegate.h"
#include "core/errors/translate.h"
#include "core/store/localstore.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace Business::Ui {

ExpenseListScreen::ExpenseListScreen(ExpenseBackend expenses, ExpenseListModel::Columns columns,
                                     const QString &emptyText, const QString &addText,
                                     const QString &removeTip, QWidget *parent)
    : Core::Ui::ListScreen(new ExpenseListModel(std::move(columns)), nullptr, parent),
      m_expenses(std::move(expenses)), m_removeTip(removeTip)
{
    // The model was created in the base class's initializer, so it is fetched back from the view;
    // the cast holds because nothing else was passed there.
    m_model = static_cast<ExpenseListModel *>(view()->model());
    auto *delegate = new Catalog::Ui::EquipmentArticleDelegate(view(), &m_expenses.store());
    view()->setItemDelegate(delegate);
    view()->setMouseTracking(true);
    // Tooltip events of an item view arrive at its viewport, not at the view itself.
    view()->viewport()->installEventFilter(this);
    m_header = new QLabel(this);
    m_header->setObjectName(u"expensesHeader"_s);
    m_header->setWordWrap(true);
    Core::Ui::setTextRole(m_header, Core::Ui::TextRole::TitleSmall);
    addRefresh(u"expensesRefresh"_s);
    addHeader(m_header);
    setEmptyText(emptyText);
    m_add = new QPushButton(addText);
    m_add->setObjectName(u"newExpenseButton"_s);
    m_add->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary, 18));
    Core::Ui::setButtonKind(m_add, Core::Ui::ButtonKind::Filled);
    setFloatingWidget(m_add);

    // The virtual is called through a lambda at click time, when the subclass is complete. For the
    // same reason headerText() is not called in this constructor; the header stays blank until
    // showEvent().
    connect(m_add, &QPushButton::clicked, this, [this] { addNew(); });
    connect(this, &ListScreen::refreshRequested, this, [this] { load(); });
    connect(delegate, &Catalog::Ui::EquipmentArticleDelegate::editRequested, this,
            [this](const QModelIndex &index) { edit(m_model->row(index.row())); });
    connect(delegate, &Catalog::Ui::EquipmentArticleDelegate::removeRequested, this,
            [this](const QModelIndex &index) { removeRow(m_model->row(index.row())); });
    connect(delegate, &Catalog::Ui::EquipmentArticleDelegate::pictureRequested, this,
            [this](const QModelIndex &index) { showPicture(m_model->row(index.row())); });
    showRows();
}

bool ExpenseListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The remove mark is painted by the delegate and is no widget, so its tooltip is decided by
    // comparing the pointer position with the mark's rectangle in the row below it.
    if (watched == view()->viewport() && event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent *>(event)->pos();
        const QModelIndex index = view()->indexAt(at);
        if (index.isValid() &&
            Catalog::Ui::EquipmentArticleDelegate::removeRect(view()->visualRect(index))
                .contains(at))
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_removeTip,
                               view()->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return ListScreen::eventFilter(watched, event);
}

void ExpenseListScreen::showEvent(QShowEvent *event)
{
    ListScreen::showEvent(event);
    // Done on each showing, since a header may depend on the current day as well as on the rows.
    redraw();
    if (m_loadedOnce)
        return;
    // Set before the load starts, so that showing the list again during a slow read does not start
    // a second first load.
    m_loadedOnce = true;
    load();
}

void ExpenseListScreen::redraw()
{
    m_header->setText(headerText());
}

QCoro::Task<> ExpenseListScreen::load()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    // read() gets this copy, which lives in the coroutine's frame until the read has finished,
    // even if the screen is destroyed meanwhile.
    ExpenseBackend expenses = m_expenses;
    std::optional<ExpenseList> loaded;
    std::optional<QString> failure;
    try {
        auto reading = read(expenses);
        loaded = co_await reading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!flow.alive())
        co_return;
    // Counted before the checks below, so a failed load and one that ended while the list was
    // hidden count too.
    ++m_finishedLoads;
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure); // the rows and pictures stay as they were
        co_return;
    }
    m_model->setList(std::move(loaded->rows), std::move(loaded->photos));
    redraw();
}

QCoro::Task<bool> ExpenseListScreen::runThenReload(QCoro::Task<> action,
                                                   std::optional<QString> successText)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    auto running = Core::Ui::runWithFeedback(this, std::move(action), std::move(successText));
    // The reload follows a failed action as well; the result returned is the action's, whatever
    // the reload brings.
    const bool ok = co_await running;
    if (!flow.alive())
        co_return ok;
    auto reloading = load();
    co_await reloading;
    co_return ok;
}

QCoro::Task<>
ExpenseListScreen::removeAfterAsking(QString question, Core::Json row,
                                     QCoro::Task<> (ExpenseBackend::*remove)(Core::Json))
{
    const Core::Ui::FlowRun flow = m_actions.start();
    ExpenseBackend expenses = m_expenses;
    auto asking = Core::Ui::confirm(this, std::move(question));
    const bool yes = co_await asking;
    // Stricter than the forms, which go on while the screen merely exists: a yes that arrives
    // while the list is hidden removes nothing.
    if (!yes || !flow.shown())
        co_return;
    // The member function is bound to the local copy, so the wait below must finish before this
    // frame ends.
    auto removing = runThenReload((expenses.*remove)(std::move(row)));
    co_await removing;
}

QCoro::Task<> ExpenseListScreen::showPicture(Core::Json row)
{
    const std::optional<QString> photo = m_model->photoOf(row);
    if (!photo)
        co_return;
    auto showing = Core::Ui::showPhotoDialog(this, *photo, Core::text(row, m_model->titleKey()),
                                             &m_expenses.store());
    co_await showing;
}

} // namespace Business::Ui
