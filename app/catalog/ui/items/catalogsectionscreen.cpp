/*
 * Lists one catalog section with search, row menus and editing. A load replaces the rows,
 * applyFilter turns them into a list of row indices for the model, and materializeVisibleRows lays
 * a small pool of widgets over the rows in view. Changes are written through the repository and
 * followed by a new load, so the rows are not patched in place. The coroutines hold a flow and ask
 * it after a wait whether the screen still lives before they use its members.
 */
#include "catalog/ui/items/catalogsectionscreen.h"

#include "catalog/items/catalogrepository.h"
#include "catalog/ui/items/catalogrowsmodel.h"
#include "catalog/ui/items/catalogrowwidget.h"
#include "core/async/offuithread.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

QString quoted(const QString &name)
{
    return u"\""_s + name + u"\""_s;
}

// Only a stored boolean false counts: a missing key, a null or another type reads as not false, so
// a row without "activo" is shown as active.
bool isFalse(const Core::Json &row, const char *key)
{
    return row.is_object() && row.contains(key) && row[key].is_boolean() && !row[key].get<bool>();
}

// The room from the window's edge to the floating add button.
constexpr int kAddButtonMargin = 24;

// The rows of a section; the scrolling goes on past the last row by `bottomRoom` pixels, so that
// the last row can come out from under the floating add button.
class SectionListView final : public QListView
{
public:
    using QListView::QListView;
    // Runs after every layout of the rows (a reset, a resize, the scroll range).
    std::function<void()> laidOut;

    // Lays out again at once so that the scroll range follows the new room; zero or less leaves
    // the range as QListView sets it.
    void setBottomRoom(int room)
    {
        m_bottomRoom = room;
        updateGeometries();
    }

protected:
    void updateGeometries() override
    {
        // The list sets the range to its rows alone, cutting back a position inside the room.
        const int kept = verticalScrollBar()->value();
        QListView::updateGeometries();
        // Placed here because the returns below may end the method; placed again further down once
        // the position has been restored.
        placeRows();
        const int count = model() ? model()->rowCount() : 0;
        if (m_bottomRoom <= 0 || count == 0)
            return;
        // rectForIndex counts from the top of the contents, whatever the scroll position, and
        // bottom() is the last pixel inside, hence the + 1. Ten rows of 60 pixels in a viewport of
        // 400 with a room of 76 give 600 + 76 - 400 = 276, where the rows alone would give 200.
        const int contentsBottom = rectForIndex(model()->index(count - 1, 0)).bottom() + 1;
        const int maximum = contentsBottom + m_bottomRoom - viewport()->height();
        QScrollBar *bar = verticalScrollBar();
        if (maximum <= bar->maximum())
            return;
        bar->setRange(0, maximum);
        // In that example a position of 250 was cut back to 200 by the base class and returns to
        // 250 here; if the list has become shorter, the new maximum limits it.
        bar->setValue(std::min(kept, maximum));
        placeRows();
    }

private:
    void placeRows()
    {
        // The callback is empty until the screen sets it, and again once the screen's destructor
        // has cleared it.
        if (laidOut)
            laidOut();
    }

    int m_bottomRoom = 0;
};

} // namespace

// Only builds the widgets; nothing is read until the screen is first shown.
CatalogSectionScreen::CatalogSectionScreen(std::shared_ptr<CatalogRepository> repository,
                                           CatalogSection section, CatalogServices services,
                                           QWidget *parent)
    : QWidget(parent), m_section(std::move(section)), m_repository(std::move(repository)),
      m_services(std::move(services))
{
    setObjectName(u"catalogSectionScreen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"searchField"_s);
    m_search->setPlaceholderText(u"Buscar"_s);
    m_search->setClearButtonEnabled(true);
    Core::Ui::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    top->addWidget(m_search, 1);
    // Sections without a low-stock test get no such button, so applyFilter tests the pointer
    // before it asks for the state.
    if (m_section.hasLowStockTest) {
        m_lowStockFilter = new QPushButton(u"Existencia mínima"_s, this);
        m_lowStockFilter->setObjectName(u"lowStockFilter"_s);
        m_lowStockFilter->setCheckable(true);
        connect(m_lowStockFilter, &QPushButton::toggled, this, [this] { applyFilter(); });
        top->addWidget(m_lowStockFilter);
    }
    layout->addLayout(top);
    // A read of the list shows at once that it runs, as the other lists do.
    auto *loading = new QProgressBar(this);
    loading->setObjectName(u"sectionLoading"_s);
    // An equal minimum and maximum make the bar a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedHeight(3);
    loading->hide();
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, loading, &QWidget::setVisible);
    layout->addWidget(loading);

    m_model = new CatalogRowsModel(this);
    auto *list = new SectionListView(this);
    // Layout passes and scrolling both change which rows are in view, so both lead to
    // materializeVisibleRows. It reads m_model and m_list, which are therefore set before the
    // model is attached to the view.
    list->laidOut = [this] { materializeVisibleRows(); };
    m_list = list;
    m_list->setObjectName(u"itemList"_s);
    m_list->setModel(m_model);
    // Lets the view measure one row instead of all of them, which holds because the rows have one
    // fixed height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { materializeVisibleRows(); });
    layout->addWidget(m_list, 1);

    auto *refresh = new QToolButton(this);
    refresh->setObjectName(u"refreshButton"_s);
    refresh->setText(u"Actualizar"_s);
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { loadCatalogSection(); });
    top->addWidget(refresh);

    // The button floats over the list and belongs to no layout; placeAddButton positions it. For
    // other users the pointer is tested before use.
    if (isManager()) {
        m_addButton = new QPushButton(this);
        m_addButton->setObjectName(u"addItemButton"_s);
        m_addButton->setToolTip(u"Agregar"_s);
        m_addButton->setAccessibleName(u"Agregar"_s);
        m_addButton->setFixedSize(56, 56);
        m_addButton->setIconSize(QSize(28, 28));
        Core::Ui::setButtonKind(m_addButton, Core::Ui::ButtonKind::Filled);
        m_addButton->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary, 28));
        connect(m_addButton, &QPushButton::clicked, this, [this] {
            if (m_loaded)
                editCatalogItem(std::nullopt);
        });
        // A new item's photo name depends on every item's name: adding waits for the list.
        m_addButton->setEnabled(false);
        m_addButton->raise();
        // The button covers the list from its bottom margin up; the last row stops above it.
        list->setBottomRoom(m_addButton->height() + kAddButtonMargin -
                            layout->contentsMargins().bottom() + 8);
    }
}

CatalogSectionScreen::~CatalogSectionScreen()
{
    // The list goes after the members: it must not call back into a screen half gone.
    static_cast<SectionListView *>(m_list)->laidOut = {};
    // Qt drops a receiver's connections in the QObject destructor, after the child widgets have
    // been deleted, so a late valueChanged would still reach this screen.
    disconnect(m_list->verticalScrollBar(), nullptr, this, nullptr);
}

QString CatalogSectionScreen::tenant() const
{
    return Core::tenantId(*m_section.session);
}

bool CatalogSectionScreen::isManager() const
{
    return Core::isManagerOrAdmin(*m_section.session);
}

void CatalogSectionScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show starts the read; later shows keep the rows that are there.
    if (!m_loadStarted) {
        m_loadStarted = true;
        loadCatalogSection();
    }
    // While the list is hidden, materializeVisibleRows finds no rows in view and hides the pooled
    // widgets, so they have to be placed again when the screen comes back.
    QTimer::singleShot(0, this, [this] { materializeVisibleRows(); });
}

void CatalogSectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
    materializeVisibleRows();
}

void CatalogSectionScreen::placeAddButton()
{
    if (!m_addButton)
        return;
    // No layout moves the button, so each resize does it: on a screen of 400 by 600 it goes to 400
    // - 56 - 24 = 320 and 600 - 56 - 24 = 520.
    m_addButton->move(width() - m_addButton->width() - kAddButtonMargin,
                      height() - m_addButton->height() - kAddButtonMargin);
    m_addButton->raise();
}

void CatalogSectionScreen::later(std::function<void()> action)
{
    // The menu closes first; a dialog opened from inside it would open under a closing popup.
    QTimer::singleShot(0, this, std::move(action));
}

// ---------------------------------------------------------------------------------------------
// Loading and listing

namespace {

// The result of one read, gathered whole so that the screen can take it over in one step or drop
// it.
struct LoadedSection
{
    CatalogSectionRows rows;
    IdTextMap names;
    IdTextMap photos;
};

// Lets the rows of a read go on the UI thread, where they were decoded, a few hundred at a time
// between events. Freed from another thread, each of their blocks waits on the UI thread's heap,
// and so did every keystroke in the list until the last of 100,000 rows was gone.
void letGoBetweenEvents(std::shared_ptr<Core::Json> rows)
{
    if (!rows || !rows->is_array())
        return;
    Core::Json::array_t &all = rows->get_ref<Core::Json::array_t &>();
    // Taking from the end moves no other row. A list of 1,000 rows goes in ten passes, the first
    // at once and the others on later turns of the event loop.
    for (int i = 0; i < 100 && !all.empty(); ++i)
        all.pop_back();
    if (all.empty())
        return;
    // The timer's callback becomes the owner of the rows, and the application is its context, so
    // the work goes on even when the screen has closed.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [rows = std::move(rows)]() mutable { letGoBetweenEvents(std::move(rows)); });
}

// The section is taken by value, so that the coroutine has its own copy across the waits.
QCoro::Task<LoadedSection> fetchSection(CatalogRepository &repository, CatalogSection section)
{
    LoadedSection loaded;
    Core::Json rows = co_await repository.loadRows(section);
    // The list keeps its rows as text, made off the UI thread while the photos are looked up.
    auto decoded = std::make_shared<Core::Json>(std::move(rows));
    // Starts the conversion now and collects it further down, so that it runs alongside the photo
    // lookup instead of before it.
    auto keeping = Core::runOffUiThread(
        [section, read = std::shared_ptr<const Core::Json>(decoded)]() mutable {
            return CatalogSectionRows(section, *read);
        });
    if (section.hasPhotos) {
        const QString tenantId = Core::tenantId(*section.session);
        const Core::Json idNames = co_await repository.loadIdNames(section.table, tenantId);
        loaded.names = rowsToIdNameMap(idNames);
        const bool services = section.photoKind() == u"servicio"_s;
        // Named first: a conditional temporary inside a co_await expression is destroyed twice by
        // this compiler.
        IdTextMap productNames;
        IdTextMap serviceNames;
        (services ? serviceNames : productNames) = loaded.names;
        // One of the two maps is empty here: only the one for the section's own kind was filled.
        auto loading = repository.loadCatalogPhotos(tenantId, productNames, serviceNames);
        loaded.photos = co_await loading;
    }
    loaded.rows = co_await keeping;
    // The worker reads this same JSON through its const pointer, so emptying it may start only
    // after the conversion has been awaited.
    letGoBetweenEvents(std::move(decoded));
    co_return loaded;
}

} // namespace

QCoro::Task<> CatalogSectionScreen::loadCatalogSection()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<LoadedSection> result;
    std::optional<QString> failure;
    try {
        auto fetching = fetchSection(*m_repository, m_section);
        result = co_await fetching;
    } catch (const std::exception &error) {
        // The message is kept and shown later, once the flow has confirmed that the screen still
        // exists.
        failure = Core::translateBackendError(error);
    }
    if (!flow.alive())
        co_return;
    // Counts every read that answers while the screen lives, failed and outdated ones included.
    ++m_loads;
    // An older read that answers after a newer one shows nothing: its rows may predate a change.
    if (result && flow.current() && (flow.shown() || !m_loaded)) {
        // The first read is taken over even if flow.shown() is false, or the screen would come
        // back with no rows and a disabled add button. Once a list is there, such a read leaves it
        // as it is.
        m_rows = std::move(result->rows);
        m_photos = std::move(result->photos);
        if (m_section.hasPhotos)
            m_names = std::move(result->names);
        m_loaded = true;
        if (m_addButton)
            m_addButton->setEnabled(true);
        // The remembered matches and the filled widgets refer to indices of the old rows; this
        // makes applyFilter search everything again and pass the list on even when the indices
        // come out equal.
        m_rowsChanged = true;
        applyFilter();
    }
    if (failure)
        flow.notice(*failure);
    // Sent after a failed read too, so a receiver cannot take it as a sign of new rows.
    emit loaded();
}

void CatalogSectionScreen::applyFilter()
{
    // Two forms of the text are needed: barcodes must equal it with its case kept, while names are
    // searched for the lower-case form anywhere inside them.
    const QString typed = m_search->text().trimmed();
    const QString search = typed.toLower();
    const bool lowOnly = m_lowStockFilter && m_lowStockFilter->isChecked();
    const int count = int(m_rows.size());
    // Typing on narrows the rows whose name matched: only those are searched again.
    const bool narrowing =
        !m_rowsChanged && !m_nameSearch.isEmpty() && search.contains(m_nameSearch);
    QList<int> named;
    // Going from "ca" to "caf" can only lose rows, because any name containing "caf" also contains
    // "ca". Going back from "caf" to "ca" fails the test above and searches all rows.
    if (narrowing) {
        named.reserve(m_nameMatches.size());
        for (const int i : std::as_const(m_nameMatches))
            if (m_rows.searchName(i).contains(search))
                named << i;
    } else {
        named.reserve(count);
        for (int i = 0; i < count; ++i)
            if (search.isEmpty() || m_rows.searchName(i).contains(search))
                named << i;
    }
    // A row whose barcode is the typed text is listed too, in its place.
    QList<int> listed;
    listed.reserve(search.isEmpty() ? count : named.size());
    // The matches are in ascending order, so one cursor is enough to merge them with the barcode
    // matches. With matches 2 and 5, row 2 moves the cursor on to 5, and rows 3 and 4 are listed
    // only if their code is the typed text.
    auto nextNamed = named.cbegin();
    for (int i = 0; i < count; ++i) {
        const bool byName = nextNamed != named.cend() && *nextNamed == i;
        if (byName)
            ++nextNamed;
        else if (search.isEmpty() || m_rows.code(i) != typed)
            continue;
        // Tested after the cursor has moved: a name match dropped here must still be passed, or
        // the cursor would stay on it and the later matches would be lost.
        if (lowOnly && !m_rows.isLowOnStock(i))
            continue;
        listed << i;
    }
    // The matches are remembered as they were before the low-stock test and without the barcode
    // rows, so they stay valid for narrowing when the low-stock button is switched.
    m_nameSearch = search;
    m_nameMatches = std::move(named);
    // A keystroke that lists the same rows keeps the rows and their widgets as they are.
    if (listed == m_listed && m_model->rowCount() == listed.size() && !m_rowsChanged)
        return;
    m_rowsChanged = false;
    m_listed = std::move(listed);
    // Marks the content of every pooled widget as outdated. It comes before setRows because the
    // reset can lay out the list and so call materializeVisibleRows at once.
    ++m_listGeneration;
    m_model->setRows(m_listed);
    materializeVisibleRows();
}

// Row widgets exist only for the rows in view, and are filled again rather than made anew as the
// list scrolls or the search changes: a section of many thousand products stays quick.
void CatalogSectionScreen::materializeVisibleRows()
{
    const int count = m_model->rowCount();
    int first = 0;
    int last = -1;
    if (m_list->isVisible() && count > 0) {
        const QRect area = m_list->viewport()->rect();
        // indexAt gives row -1 where there is no item, which becomes 0 here.
        first = std::max(0, m_list->indexAt(area.topLeft()).row());
        last = m_list->indexAt(QPoint(area.left(), area.bottom())).row();
        // No row lies at the bottom edge when the list is short or scrolled into the room below
        // it. The last row is then estimated from the height: three rows in a viewport of 400 give
        // min(2, 0 + 6 + 1) = 2.
        if (last < 0)
            last = std::min(count - 1, first + area.height() / CatalogRowsModel::rowHeight + 1);
    }
    // The pool grows to the largest number of rows seen at once and does not shrink; widgets left
    // over are hidden below.
    while (m_rowPool.size() < last - first + 1)
        addPooledRow();
    const int poolSize = int(m_rowPool.size());
    QList<bool> used(poolSize, false);
    for (int i = first; i <= last; ++i) {
        const int rowIndex = m_model->sectionRow(i);
        // m_rows is replaced before the model gets its new indices, so each index is checked
        // against the rows it is about to read.
        if (rowIndex < 0 || rowIndex >= int(m_rows.size()))
            continue;
        // The pool has at least as many widgets as there are rows in view, so no two of them share
        // a slot. With 8 widgets, rows 10 to 17 fill all slots; one step on, row 18 takes slot 2,
        // which row 10 has just left, and the other seven keep their content.
        const int slot = i % poolSize;
        used[slot] = true;
        PooledRow &pooled = m_rowPool[slot];
        // A widget is filled again only if it stood for another row or an older list; otherwise it
        // is just moved.
        if (pooled.generation != m_listGeneration || pooled.listed != i) {
            pooled.listed = i;
            pooled.generation = m_listGeneration;
            pooled.sectionRow = rowIndex;
            pooled.widget->setContent(rowContent(m_rows.row(rowIndex)));
        }
        // visualRect answers in viewport coordinates, which fit because the pooled widgets are
        // children of the viewport.
        pooled.widget->setGeometry(m_list->visualRect(m_model->index(i)));
        pooled.widget->show();
    }
    for (int slot = 0; slot < poolSize; ++slot)
        if (!used[slot])
            m_rowPool[slot].widget->hide();
}

void CatalogSectionScreen::addPooledRow()
{
    const int slot = int(m_rowPool.size());
    auto *widget = new CatalogRowWidget(m_services.store, m_list->viewport());
    // The handlers keep the slot and look up its row when clicked, since the widget stands for
    // different rows over time. A reference to the pool's entry would not do, because the pool may
    // move its entries as it grows.
    connect(widget, &CatalogRowWidget::menuRequested, this, [this, slot] {
        openRowMenu(m_rowPool[slot].sectionRow, m_rowPool[slot].widget->menuButton());
    });
    connect(widget, &CatalogRowWidget::photoTapped, this, [this, slot] {
        const int rowIndex = m_rowPool[slot].sectionRow;
        if (rowIndex < 0 || rowIndex >= int(m_rows.size()))
            return;
        const Core::Json row = m_rows.row(rowIndex);
        const QString photo = m_photos.value(Core::text(row, "id"));
        Core::Ui::showPhotoDialog(this, photo, Core::text(row, "nombre"), m_services.store);
    });
    m_rowPool.append({widget});
}

CatalogRowWidget::Content CatalogSectionScreen::rowContent(const Core::Json &row) const
{
    CatalogRowWidget::Content content;
    content.title = Core::text(row, "nombre");
    content.subtitle = m_section.subtitle(row);
    // Without a price the optional stays empty and the row hides its price label, instead of
    // showing an amount of zero.
    if (Core::has(row, "precio"))
        content.price = Core::formatMoney(Core::number(row, "precio"));
    if (const QString id = Core::text(row, "id"); m_photos.contains(id))
        content.photo = m_photos.value(id);
    content.lowStock = m_section.isLowOnStock(row);
    content.leadingRoom = m_section.hasPhotos || m_section.hasLowStockTest;
    content.active = !isFalse(row, "activo");
    // This must agree with rowMenu, which has entries for managers and for sections with photos;
    // otherwise a button could open an empty menu.
    content.hasMenu = isManager() || m_section.hasPhotos;
    return content;
}

// Each action keeps its own copy of the row, so it acts on the item the menu was opened for even
// if the list is loaded or scrolled meanwhile.
QList<CatalogSectionScreen::MenuEntry> CatalogSectionScreen::rowMenu(const Core::Json &row)
{
    QList<MenuEntry> entries;
    const bool manager = isManager();
    const bool hasPhoto = m_photos.contains(Core::text(row, "id"));
    if (manager) {
        entries.append(
            {u"Editar"_s, [this, row] { later([this, row] { editCatalogItem(row); }); }});
        // Switching the state opens no dialog, so it runs directly and not through later().
        entries.append({isFalse(row, "activo") ? u"Activar"_s : u"Desactivar"_s,
                        [this, row] { toggleCatalogItemActive(row); }});
    }
    if (m_section.hasPhotos) {
        entries.append({hasPhoto ? u"Cambiar foto"_s : u"Poner foto"_s,
                        [this, row] { later([this, row] { pickItemPhoto(row); }); }});
        if (hasPhoto)
            entries.append(
                {u"Quitar foto"_s, [this, row] { later([this, row] { removeItemPhoto(row); }); }});
    }
    if (manager) {
        // Stock entries need all three: a section that offers them, an item flagged
        // "inventariable" and a service that can open the movement.
        if (m_section.offersStockEntries && Core::flag(row, "inventariable") &&
            m_services.openStockMovement) {
            const auto open = [this, row](StockMovementKind kind) {
                // The callback may come after this screen has closed; the guarded pointer is then
                // null and nothing is loaded.
                QPointer<CatalogSectionScreen> self(this);
                m_services.openStockMovement(this, row, kind, [self] {
                    if (self)
                        self->loadCatalogSection();
                });
            };
            entries.append({u"Registrar compra"_s, [open] { open(StockMovementKind::Purchase); }});
            entries.append(
                {u"Ajustar existencia"_s, [open] { open(StockMovementKind::Adjustment); }});
        }
        if (m_section.deletable)
            entries.append(
                {u"Eliminar"_s, [this, row] { later([this, row] { deleteCatalogItem(row); }); }});
    }
    return entries;
}

QStringList CatalogSectionScreen::menuEntries(const Core::Json &row) const
{
    QStringList labels;
    // rowMenu is not const because its actions change the screen. Here only the labels are read
    // and no action is run, so the cast changes nothing.
    for (const MenuEntry &entry : const_cast<CatalogSectionScreen *>(this)->rowMenu(row))
        labels << entry.label;
    return labels;
}

void CatalogSectionScreen::openRowMenu(int rowIndex, QWidget *anchor)
{
    if (rowIndex < 0 || rowIndex >= int(m_rows.size()))
        return;
    // popup() returns while the menu is still open, so the menu has to outlive this call; the
    // previous one is removed when the next is opened.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"rowMenu"_s);
    for (const MenuEntry &entry : rowMenu(m_rows.row(rowIndex))) {
        QAction *action = m_menu->addAction(entry.label);
        connect(action, &QAction::triggered, this, entry.run);
    }
    m_menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

// ---------------------------------------------------------------------------------------------
// Editing

QCoro::Task<> CatalogSectionScreen::editCatalogItem(std::optional<Core::Json> row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const CatalogSection section = m_section;
    // Points into the coroutine's own parameter, so it stays valid across the waits; null means a
    // new item.
    const Core::Json *rowPtr = row ? &*row : nullptr;

    QHash<QString, QStringList> choices;
    for (const CatalogField &field : section.fields) {
        if (field.optionsTable) {
            std::optional<QString> failure;
            QStringList names;
            try {
                names = co_await m_repository->activeNames(*field.optionsTable, tenant());
            } catch (const std::exception &error) {
                failure = Core::translateBackendError(error);
            }
            if (!flow.alive())
                co_return;
            // Without its choices the form cannot be offered, so the edit ends here, before any
            // dialog.
            if (failure) {
                flow.notice(*failure);
                co_return;
            }
            // A category switched off is still offered to the rows that use it.
            const QString current = catalogFieldInitialText(rowPtr, field);
            if (!current.isEmpty() && !names.contains(current))
                names << current;
            choices.insert(field.label, names);
        } else if (field.fixedChoices) {
            QStringList labels;
            for (const auto &choice : *field.fixedChoices)
                labels << choice.first;
            choices.insert(field.label, labels);
        }
    }
    QHash<QString, QStringList> suggestions;
    for (const CatalogField &field : section.fields)
        if (field.suggestExisting)
            suggestions.insert(field.label, m_rows.suggestions(field.label));
    if (!flow.shown())
        co_return;

    const QString title = row ? u"Editar "_s + Core::text(*row, "nombre") : u"Nuevo"_s;
    Core::Ui::FormFields fields;
    Core::Ui::FormOptions options;
    for (const CatalogField &field : section.fields) {
        fields.append({field.label, catalogFieldInitialText(rowPtr, field)});
        if (field.numeric)
            options.numericFields.insert(field.label);
    }
    // Choices and suggestions are stored under the field's label, the same key the form fields
    // carry.
    options.choices = choices;
    options.suggestions = suggestions;
    options.withPhoto = section.hasPhotos;
    options.store = m_services.store;
    std::optional<QString> currentPhoto;
    if (row && m_photos.contains(Core::text(*row, "id")))
        currentPhoto = m_photos.value(Core::text(*row, "id"));
    options.photo = currentPhoto;
    // The dialog stays open until its save has answered; a row inserted by a try whose photo
    // step failed is updated, not inserted again, by the next try.
    auto inserted = std::make_shared<QString>();
    // The dialog may call this several times. The shared string carries the id of an inserted row
    // from one try to the next, and on to the check after the dialog.
    options.save = [this, row, currentPhoto, inserted](Core::Ui::FormResult form) {
        return saveCatalogForm(std::move(form), row, currentPhoto, inserted);
    };

    const std::optional<Core::Ui::FormResult> form =
        co_await Core::Ui::showFormDialog(this, title, fields, options);
    // A cancelled dialog normally changes nothing, but if an earlier try did insert the row, the
    // list is loaded again to show it.
    if (!flow.alive() || (!form && inserted->isEmpty()))
        co_return;
    co_await loadCatalogSection();
}

QCoro::Task<bool> CatalogSectionScreen::saveCatalogForm(Core::Ui::FormResult form,
                                                        std::optional<Core::Json> row,
                                                        std::optional<QString> currentPhoto,
                                                        std::shared_ptr<QString> inserted)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    const CatalogSection section = m_section;
    std::optional<QString> newPhoto;
    // An empty text in the form means that there is no photo, and becomes an empty optional.
    if (const QString photo = form.value(Core::Ui::formPhotoKey()); !photo.isEmpty())
        newPhoto = photo;
    // A form with a message is not sent; false tells the dialog that nothing was saved.
    if (const std::optional<QString> message = catalogFormMessage(section, form)) {
        Core::Ui::showNotice(this, *message);
        co_return false;
    }
    // There are three cases: an edit has its row, a first try for a new item has none, and a
    // repeated try gets a row with nothing but the id, which is enough to make saveCatalogItem
    // update instead of insert.
    std::optional<Core::Json> stored = row;
    if (!stored && !inserted->isEmpty())
        stored = Core::Json{{"id", Core::toStd(*inserted)}};
    const Core::Json values = catalogValues(section, row ? &*row : nullptr, form);
    auto saving = saveCatalogItem(values, stored, currentPhoto, newPhoto, inserted);
    const bool saved = co_await Core::Ui::runWithFeedback(this, std::move(saving), u"Guardado"_s);
    co_return saved &&flow.alive();
}

QCoro::Task<> CatalogSectionScreen::saveCatalogItem(Core::Json values,
                                                    std::optional<Core::Json> row,
                                                    std::optional<QString> currentPhoto,
                                                    std::optional<QString> newPhoto,
                                                    std::shared_ptr<QString> inserted)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const CatalogSection section = m_section;
    QString id;
    if (!row) {
        id = co_await m_repository->insert(section.table, catalogInsertRow(section, values));
        // Noted right after the insert, before the photo step can fail, so that the next try knows
        // the row exists.
        if (inserted)
            *inserted = id;
    } else {
        id = Core::text(*row, "id");
        co_await m_repository->update(section.table, id, values);
    }
    if (!section.hasPhotos)
        co_return;
    // The name comes from the saved values if they hold one, else from the existing row; a null
    // counts as missing.
    QString name = values.contains("nombre") && !values["nombre"].is_null()
                       ? Core::text(values, "nombre")
                   : row ? Core::text(*row, "nombre")
                         : QString();
    if (!flow.alive())
        co_return;
    // The photo step gets the names as they were before this change next to the new one. m_names
    // is changed before the wait, so that an action started meanwhile already sees the new name.
    const IdTextMap before = m_names;
    m_names.insert(id, name);
    co_await m_repository->updateItemPhoto(tenant(), section.photoKind(), before, id, name,
                                           currentPhoto, newPhoto);
}

QCoro::Task<> CatalogSectionScreen::toggleCatalogItemActive(Core::Json row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    // Writes the opposite of what the row shows: a stored false becomes true, while true or a
    // missing value becomes false.
    Core::Json change = {{"activo", isFalse(row, "activo")}};
    auto updating = m_repository->update(m_section.table, Core::text(row, "id"), change);
    co_await Core::Ui::runWithFeedback(this, std::move(updating));
    // The outcome of the update is not looked at: the list is read again after a failure too, and
    // shows what is stored.
    if (flow.alive())
        co_await loadCatalogSection();
}

// Serves both photo actions: a value in newPhoto sets or replaces the photo, an empty one removes
// it.
QCoro::Task<> CatalogSectionScreen::runUpdateItemPhoto(Core::Json row,
                                                       std::optional<QString> newPhoto,
                                                       QString successText)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const QString id = Core::text(row, "id");
    const QString name = Core::text(row, "nombre");
    std::optional<QString> oldPhoto;
    if (m_photos.contains(id))
        oldPhoto = m_photos.value(id);
    // As in saveCatalogItem, the earlier names are copied before this item's entry is set.
    const IdTextMap before = m_names;
    m_names.insert(id, name);
    auto updating = m_repository->updateItemPhoto(tenant(), m_section.photoKind(), before, id, name,
                                                  oldPhoto, newPhoto);
    co_await Core::Ui::runWithFeedback(this, std::move(updating), successText);
    if (flow.alive())
        co_await loadCatalogSection();
}

QCoro::Task<> CatalogSectionScreen::pickItemPhoto(Core::Json row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const std::optional<QString> picked = co_await Core::Ui::pickPhoto(this);
    // A cancelled choice, or a screen no longer shown, ends here without touching the stored
    // photo.
    if (!picked || !flow.shown())
        co_return;
    co_await runUpdateItemPhoto(row, picked, u"Foto guardada"_s);
}

QCoro::Task<> CatalogSectionScreen::removeItemPhoto(Core::Json row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const QString question = u"¿Quitar la foto de "_s + quoted(Core::text(row, "nombre")) + u"?"_s;
    const bool yes = co_await Core::Ui::confirm(this, question);
    if (!yes || !flow.shown())
        co_return;
    co_await runUpdateItemPhoto(row, std::nullopt, u"Foto quitada"_s);
}

QCoro::Task<> CatalogSectionScreen::deleteCatalogItem(Core::Json row)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    const QString question = u"¿Eliminar "_s + quoted(Core::text(row, "nombre")) + u"?"_s;
    const bool yes = co_await Core::Ui::confirm(this, question);
    if (!yes || !flow.shown())
        co_return;
    // A confirmed delete ends even when the screen closes meanwhile: it keeps what it uses.
    const std::shared_ptr<CatalogRepository> repository = m_repository;
    const QString tenantId = tenant();
    const QString id = Core::text(row, "id");
    const CatalogSection section = m_section;
    // Resolved before the first request, because m_photos belongs to the screen and may change or
    // be gone later.
    std::optional<QString> photoFile;
    if (m_photos.contains(id))
        photoFile = photoFileNameOfRef(m_photos.value(id));

    // co_await is not allowed inside a catch handler, so the outcome is noted in these flags and
    // acted on after the try block.
    bool referenced = false;
    bool backendRefusal = false;
    bool movements = false;
    bool deleted = false;
    std::optional<QString> failure;
    try {
        // Only products are asked about stock movements; if there are any, the delete is not even
        // tried.
        if (section.table == u"productos"_s) {
            auto checking = repository->hasStockMovements(id);
            movements = co_await checking;
        }
        if (!movements) {
            // The row goes first: if the backend refuses, the exception skips the photo's removal
            // and the item keeps its picture.
            co_await repository->remove(section.table, id);
            if (photoFile)
                co_await repository->deleteCloudPhoto(tenantId, *photoFile);
            deleted = true;
        }
    } catch (const Core::BackendError &error) {
        // This one code means that other records still refer to the item, which leads to switching
        // it off; other backend errors are only reported.
        referenced = error.code() == u"23503"_s;
        backendRefusal = !referenced;
        failure = Core::translateBackendError(error);
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    if (!flow.alive())
        co_return;
    if (movements) {
        // An item with a history is kept and made inactive, and the text passed on names that
        // history in the notice.
        co_await deactivateCatalogItem(row, u"compras o movimientos de inventario"_s);
    } else if (referenced) {
        co_await deactivateCatalogItem(row, u"ventas"_s);
    } else if (failure) {
        flow.notice(*failure);
        if (backendRefusal)
            co_return;
    } else if (deleted) {
        flow.notice(u"Eliminado"_s);
    }
    // Asked again because switching the item off is another wait during which the screen may
    // close.
    if (flow.alive())
        co_await loadCatalogSection();
}

// Does not load the list itself; deleteCatalogItem does that afterwards.
QCoro::Task<> CatalogSectionScreen::deactivateCatalogItem(Core::Json row, QString reason)
{
    Core::Json change = {{"activo", false}};
    auto updating = m_repository->update(m_section.table, Core::text(row, "id"), change);
    // The reason is set between "Tiene" and "registradas", so it has to be a plural Spanish phrase
    // that agrees with that word, as "ventas" does.
    co_await Core::Ui::runWithFeedback(
        this, std::move(updating),
        u"Tiene "_s + reason + u" registradas, así que se desactivó en lugar de borrarse."_s);
}

} // namespace Catalog::Ui
