#include "sale/ui/sale/salecatalogpane.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/searchicon.h"
#include "sale/selling/salelayout.h"
#include "sale/selling/scanrule.h"
#include "sale/ui/sale/catalogitemdelegate.h"
#include "sale/ui/sale/cataloggridview.h"
#include "sale/ui/sale/catalogitemmodel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale {

SaleCatalogPane::SaleCatalogPane(const Core::LocalStore *store, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_reload(new QToolButton(this)),
      m_loading(new QProgressBar(this)), m_grid(new CatalogGridView(this)),
      m_model(new CatalogItemModel(this))
{
    setObjectName(u"saleCatalogPane"_s);
    m_field->setObjectName(u"saleSearchField"_s);
    m_field->setPlaceholderText(u"Escanea o busca producto, servicio o paquete"_s);
    m_field->setClearButtonEnabled(false);
    Core::Ui::addSearchIcon(m_field, Core::Ui::Icon::Scan);
    m_reload->setObjectName(u"reloadCatalogButton"_s);
    m_reload->setToolTip(u"Recargar catálogo"_s);
    m_reload->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Refresh, &Core::Ui::ColorScheme::onSurface, 22));
    m_reload->setMinimumSize(44, 44);

    m_loading->setObjectName(u"catalogLoading"_s);
    m_loading->setRange(0, 0); // no end known: it moves while the read runs
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(3);
    m_loading->setVisible(false);

    m_grid->setObjectName(u"catalogGrid"_s);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CatalogItemDelegate(m_grid, store));
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setLayoutMode(QListView::SinglePass);
    m_grid->setSpacing(0);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // Outlined and rounded as the lists' search fields are.
    top->addWidget(Core::Ui::outlinedFieldDecoration(QString(), m_field), 1);
    top->addWidget(m_reload);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(m_loading);
    column->addWidget(m_grid, 1);

    m_grid->viewport()->installEventFilter(this);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text.trimmed();
        refilter();
    });
    connect(m_field, &QLineEdit::returnPressed, this,
            [this] { emit codeSubmitted(m_field->text().trimmed()); });
    connect(m_reload, &QToolButton::clicked, this, &SaleCatalogPane::reloadRequested);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        const QVariant row = index.data(CatalogItemModel::RowIndexRole);
        if (row.isValid())
            emit rowActivated(row.toInt());
    });
}

SaleCatalogPane::~SaleCatalogPane()
{
    ++*m_filterGeneration; // a filter still running stops early
}

const SharedSellableCatalog &SaleCatalogPane::catalog() const
{
    return m_model->catalog();
}

void SaleCatalogPane::setCatalog(SharedSellableCatalog catalog)
{
    // The old row indices mean nothing in the new catalog, so running filters are made stale and
    // the grid starts empty. With a search on a large catalog it stays empty until the worker
    // answers.
    ++*m_filterGeneration;
    m_model->setCatalog(std::move(catalog), {});
    refilter();
}

void SaleCatalogPane::setPhotos(Core::IdTextMap photos)
{
    m_model->setPhotos(std::move(photos));
}

void SaleCatalogPane::clearSearch()
{
    // Clearing a field that holds text fires `textChanged`, which resets the search and refilters.
    m_field->clear();
}

void SaleCatalogPane::setLoading(bool loading)
{
    m_loading->setVisible(loading);
}

bool SaleCatalogPane::isLoading() const
{
    return m_loading->isVisibleTo(this);
}

void SaleCatalogPane::focusSearch()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void SaleCatalogPane::selectSearch()
{
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

int SaleCatalogPane::shownCount() const
{
    return m_model->rowCount();
}

void SaleCatalogPane::refilter()
{
    const quint64 mine = ++*m_filterGeneration;
    const SharedSellableCatalog catalog = m_model->catalog();
    // No search shows every row: nothing to wait for, whatever the size.
    if (catalog->size() < WorkerFilterFrom || m_search.isEmpty()) {
        showFiltered(*filterSellableRows(*catalog, m_search));
        return;
    }
    // A pooled thread filters (no thread to start per keystroke); the result comes back as a
    // queued call to the application object, which outlives the pane, and is shown only when the
    // pane is still there and no newer keystroke came.
    QPointer<SaleCatalogPane> self(this);
    QThreadPool::globalInstance()->start([self, catalog = SharedSellableCatalog(catalog),
                                          search = m_search, current = m_filterGeneration,
                                          mine]() mutable {
        try {
            std::optional<std::vector<int>> shown =
                filterSellableRows(*catalog, search, current.get(), mine);
            catalog.reset();
            if (!shown || current->load() != mine)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = std::move(self), shown = std::move(*shown), current, mine]() mutable {
                    if (!self || current->load() != mine)
                        return;
                    self->showFiltered(std::move(shown));
                },
                Qt::QueuedConnection);
        } catch (...) {
            // A filter that failed leaves the last result on screen.
        }
    });
}

void SaleCatalogPane::showFiltered(std::vector<int> shown)
{
    // A new result starts at its first row, as a fresh list would.
    if (m_model->setShown(std::move(shown)))
        m_grid->scrollToTop();
    ++m_resultsShown;
}

void SaleCatalogPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateColumns();
}

bool SaleCatalogPane::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport gets its final width after the pane's own resize.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        updateColumns();
    return QWidget::eventFilter(watched, event);
}

void SaleCatalogPane::updateColumns()
{
    const int width = m_grid->viewport()->width();
    // The count divides the width below, so it must not be zero. With 984 px and 4 columns, a cell
    // is (984 - 24) / 4 = 240 wide.
    const int columns = catalogColumns(width);
    // The view wraps a row that fills its width to the last pixels; leave it room.
    const QSize cell(std::max(1, (width - 24) / columns), CatalogItemDelegate::TileHeight);
    // Setting a grid size lays the view out again, which can resize the viewport and lead back
    // here; an unchanged size ends that.
    if (m_grid->gridSize() != cell)
        m_grid->setGridSize(cell);
}

} // namespace Sale
