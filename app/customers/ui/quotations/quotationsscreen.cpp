/*
 * Builds the quotations tab and keeps its list, chips, summary and empty state in step with one
 * set of loaded rows. The constructor lays out the controls, draws the loading state and starts
 * the first read. loadQuotations() stores either rows or a failure, and the search, the chips and
 * the sort menu change only a filter field; both ways end in redraw(), which derives the whole
 * view from those members. Opening a row or a new quotation runs the editor and then reads the
 * list again. The coroutines check their flow after waiting, before they touch the screen's
 * members.
 */
#include "customers/ui/quotations/quotationsscreen.h"

#include "core/errors/translate.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationlist.h"
#include "customers/ui/quotations/quotationlistmodel.h"
#include "customers/ui/quotations/wrappingrow.h"
#include "sale/cart/sharedcart.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// The label of the choice whose key is `key`, or an empty string when none has it.
QString labelOf(const std::vector<QuotationChoice> &choices, const QString &key)
{
    for (const QuotationChoice &c : choices)
        if (key == QLatin1StringView(c.key))
            return QString::fromUtf8(c.label);
    return {};
}

// Both "Nueva cotización" buttons come from here, so they differ only in object name and place.
QPushButton *newQuotationButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(u"Nueva cotización"_s, parent);
    button->setObjectName(name);
    button->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary));
    Core::Ui::setButtonKind(button, Core::Ui::ButtonKind::Filled);
    return button;
}

} // namespace

QuotationsScreen::QuotationsScreen(QuotationBackend quotations, Core::Clock &clock,
                                   Core::SharedBusinessSession session, Sale::Cart &cart,
                                   Core::Ui::HomeShellActions actions, QuotationServices services,
                                   QWidget *parent)
    : Core::Ui::ListScreen(new QuotationListModel, new QuotationListDelegate, parent),
      m_quotations(std::move(quotations)), m_clock(clock), m_session(std::move(session)),
      m_cart(cart), m_actions(std::move(actions)), m_services(std::move(services))
{
    setObjectName(u"quotationsScreen"_s);
    // Decides once whether the bottom bar gets its button; without the role or the editor,
    // m_bottomNew stays null.
    const bool canCreate = Core::isManagerOrAdmin(*m_session) && m_services.openEditor;
    // The cast relies on the view holding the very model handed to ListScreen above, with no proxy
    // between.
    m_model = static_cast<QuotationListModel *>(view()->model());
    view()->setObjectName(u"quotationsList"_s);
    failureLabel()->setObjectName(u"quotationsFailure"_s);
    setListMargins(QMargins(16, 12, 16, 0));

    addSearch(u"Buscar por cliente o folio"_s, u"quotationsSearch"_s);
    m_sort = new QToolButton;
    m_sort->setObjectName(u"quotationsSort"_s);
    m_sort->setToolTip(u"Ordenar"_s);
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setPopupMode(QToolButton::InstantPopup);
    // The button is the menu's parent because QToolButton::setMenu() takes no ownership.
    auto *menu = new QMenu(m_sort);
    // An action group is exclusive by default, so choosing one order unticks the previous one.
    auto *group = new QActionGroup(menu);
    for (const QuotationChoice &c : quotationSortKeys()) {
        QAction *action = menu->addAction(QString::fromUtf8(c.label));
        action->setCheckable(true);
        action->setChecked(m_sortKey == QLatin1StringView(c.key));
        group->addAction(action);
        const QString key = QString::fromLatin1(c.key);
        // The key is captured by value, since the lambda outlives this loop.
        connect(action, &QAction::triggered, this, [this, key] { setSortKey(key); });
    }
    m_sort->setMenu(menu);
    // The arrow beside the text, and the control ending where the rows' amounts end, inside the
    // panel's margin.
    m_sort->setStyleSheet(
        u"QToolButton#quotationsSort { padding-right: 24px; }"
        u"QToolButton#quotationsSort::menu-indicator { subcontrol-origin: padding;"
        u" subcontrol-position: center right; right: 6px; }"_s);
    addTool(m_sort);
    addToolSpacing(16);

    // The status chips wrap onto a second line on a narrow window, each one whole.
    auto *chipsRow = new QWidget;
    auto *chips = new WrappingRow(0, chipsRow);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const QuotationChoice &c : quotationStatusTabs()) {
        auto *chip = new QPushButton(chipsRow);
        chip->setObjectName(u"quotationsChip_"_s + QString::fromLatin1(c.key));
        chip->setCheckable(true);
        const QString key = QString::fromLatin1(c.key);
        // A click toggles a checkable button by itself; the redraw() behind setStatusKey() sets
        // every chip again, so clicking the chosen chip leaves it chosen.
        connect(chip, &QPushButton::clicked, this, [this, key] { setStatusKey(key); });
        chips->addPlace(chip, nullptr, 0);
        // Kept in the order of quotationStatusTabs(), as redraw() pairs chips and tabs by index.
        m_chips << chip;
    }
    addHeader(chipsRow);

    m_summary = new QLabel;
    m_summary->setObjectName(u"quotationsSummary"_s);
    QFont small = m_summary->font();
    // A font sized in pixels reports -1 points and is left as it is; a 10 point font becomes 9.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    m_summary->setFont(small);
    addHeader(m_summary);

    setEmptyState(Core::Ui::Icon::RequestQuote, QString());
    emptyLabel()->setObjectName(u"quotationsEmpty"_s);
    // Created for every user; redraw() decides whether it is seen.
    m_emptyNew = newQuotationButton(this, u"quotationsEmptyNew"_s);
    addEmptyAction(m_emptyNew);
    connect(m_emptyNew, &QPushButton::clicked, this, [this] { openQuotationEditor(std::nullopt); });
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &ListScreen::setReading);

    // The manager's bar at the bottom of the tab.
    if (canCreate) {
        QPushButton *bottomNew = newQuotationButton(this, u"quotationsNew"_s);
        m_bottomNew = bottomNew;
        addBottomWidget(bottomNew, 1);
        connect(bottomNew, &QPushButton::clicked, this,
                [this] { openQuotationEditor(std::nullopt); });
    }

    connect(this, &ListScreen::searchChanged, this, [this](const QString &text) {
        // Stored trimmed and in lower case, so a search of blanks counts as no search.
        m_search = text.trimmed().toLower();
        redraw();
    });
    connect(this, &ListScreen::rowActivated, this, [this](const QModelIndex &index) {
        // A row number indexes m_shown directly because the model was given that same sorted list.
        if (m_services.openEditor && index.row() < int(m_shown.size()))
            openQuotationEditor(Core::text(m_shown[std::size_t(index.row())], "id"));
    });

    // With no rows and no failure yet, this shows the loading state until the read below ends.
    redraw();
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    loadQuotations();
}

// Filters the rows already in memory; nothing is read from the backend.
void QuotationsScreen::setStatusKey(const QString &key)
{
    m_statusKey = key;
    redraw();
}

void QuotationsScreen::setSortKey(const QString &key)
{
    m_sortKey = key;
    redraw();
}

QCoro::Task<> QuotationsScreen::loadQuotations()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<Core::Json> rows;
    std::optional<QString> failure;
    try {
        auto loading = m_quotations.loadQuotations(Core::tenantId(*m_session));
        rows = co_await loading;
    } catch (const std::exception &e) {
        // Kept as text and handled after the try block, so success and failure pass the same flow
        // checks.
        failure = Core::translateBackendError(e);
    }
    // The screen may have been closed during the wait, so this comes before any member is touched.
    if (!flow.alive())
        co_return;
    // Counts failed and superseded loads too, but not those that outlive the screen.
    ++m_finishedLoads;
    if (!flow.current())
        co_return; // a later load answers for the screen
    if (failure && m_rows) {
        // A list already shown stays (a stalled backend must not empty the tab); the failure is
        // told over it.
        flow.notice(*failure);
        co_return;
    }
    // A success assigns an empty failure here, which clears the message of an earlier failed load.
    m_failure = failure;
    if (rows)
        m_rows = std::move(*rows);
    redraw();
}

// `id` is taken by value because the coroutine may go on after the caller's string is gone.
QCoro::Task<> QuotationsScreen::openQuotationEditor(std::optional<QString> id)
{
    if (!m_services.openEditor)
        co_return;
    const Core::Ui::FlowRun flow = m_editing.start();
    auto editing = m_services.openEditor(this, m_session, std::move(id), m_cart, m_actions);
    co_await editing;
    if (!flow.alive())
        co_return;
    // Reads again however the editor was closed, since its task returns no result to tell a save
    // from a cancel.
    auto reloading = loadQuotations();
    co_await reloading;
}

void QuotationsScreen::redraw()
{
    // Checked before the missing rows: after a failed first load both hold, and the other order
    // would show loading instead of the failure.
    if (m_failure) {
        showFailure(*m_failure);
        return;
    }
    if (!m_rows) {
        showLoading();
        return;
    }
    showRows();
    // One instant serves the counts, the filter and the model, so a quotation cannot change status
    // between them.
    const QDateTime now = m_clock.now();
    // Counted over all loaded rows, so the numbers on the chips do not follow the search.
    const QuotationCounts counts = countQuotations(*m_rows, now);
    const auto &tabs = quotationStatusTabs();
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const QString key = QString::fromLatin1(tabs[std::size_t(i)].key);
        m_chips[i]->setText(QString::fromUtf8(tabs[std::size_t(i)].label) + u" ("_s +
                            QString::number(counts.of(key)) + u')');
        // setChecked() does not emit clicked(), so this cannot call back into setStatusKey().
        m_chips[i]->setChecked(key == m_statusKey);
        // The theme marks the chosen chip by its kind.
        Core::Ui::setButtonKind(m_chips[i], key == m_statusKey ? Core::Ui::ButtonKind::Tonal
                                                               : Core::Ui::ButtonKind::Outlined);
    }
    m_sort->setText(labelOf(quotationSortKeys(), m_sortKey));

    m_shown = sortQuotations(*m_rows, m_search, m_statusKey, m_sortKey, now);
    m_model->setRows(m_shown, now);
    m_summary->setVisible(!m_shown.empty());
    m_summary->setText(quotationsSummary(m_shown));
    // Judged on all rows, not on the filtered ones: 5 loaded and 0 shown means a filter hides
    // them, and the text then names the search first, otherwise the chosen status.
    const bool none = m_rows->empty();
    setEmptyText(none                  ? u"Aún no hay cotizaciones."_s
                 : !m_search.isEmpty() ? u"Ninguna cotización coincide con la búsqueda."_s
                                       : u"No hay cotizaciones en esta lista."_s);
    // One "Nueva cotización" at a time: the empty list's own, or the bar's.
    const bool emptyNew = none && Core::isManagerOrAdmin(*m_session) && m_services.openEditor;
    m_emptyNew->setVisible(emptyNew);
    if (m_bottomNew)
        m_bottomNew->setVisible(!emptyNew);
}

// The factory keeps pointers to `backend` and `clock`, so both must outlive it and the screens it
// makes; `services` is copied into each screen.
Core::Ui::TabScreenFactory quotationsTabScreen(Backend::BackendClient &backend, Core::Clock &clock,
                                               QuotationServices services)
{
    Backend::BackendClient *client = &backend;
    return [client, clock = &clock, services](const Core::SharedBusinessSession &session,
                                              Core::Ui::TabContext &tabs,
                                              Core::Ui::HomeShellActions actions) -> QWidget * {
        Sale::Cart &cart = Sale::sharedCart(tabs, *clock);
        // Created without a parent; the caller of the factory receives the widget to place.
        return new QuotationsScreen(QuotationBackend(*client), *clock, session, cart,
                                    std::move(actions), services);
    };
}

} // namespace Customers::Ui
