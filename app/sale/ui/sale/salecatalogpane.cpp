#include "sale/ui/sale/salecatalogpane.h"

#include "core/async/offuithread.h"
#include "sale/selling/salelayout.h"
#include "sale/selling/scanrule.h"
#include "sale/ui/sale/catalogitemdelegate.h"
#include "sale/ui/sale/catalogitemmodel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

// Runs one stale-aware filter on a worker and hands its result to the pane when it is still the
// newest; nobody awaits it, so it catches everything itself.
QCoro::Task<> filterOnWorker(QPointer<SaleCatalogPane> pane, SharedSellableCatalog catalog,
                             QString search, std::shared_ptr<std::atomic<quint64>> current,
                             quint64 mine, std::function<void(std::vector<int>)> show)
{
    try {
        auto work = [catalog, search, current, mine] {
            return filterSellableRows(*catalog, search, current.get(), mine);
        };
        auto running = Core::runOffUiThread(std::move(work));
        std::optional<std::vector<int>> shown = co_await running;
        if (!pane || !shown || current->load() != mine)
            co_return;
        show(std::move(*shown));
    } catch (...) {
        // A filter that failed leaves the last result on screen.
    }
}

} // namespace

SaleCatalogPane::SaleCatalogPane(const Core::LocalStore *store, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_reload(new QToolButton(this)),
      m_loading(new QProgressBar(this)), m_grid(new QListView(this)),
      m_model(new CatalogItemModel(this))
{
    setObjectName(u"saleCatalogPane"_s);
    m_field->setObjectName(u"saleSearchField"_s);
    m_field->setPlaceholderText(u"Escanea o busca producto, servicio o paquete"_s);
    m_field->setClearButtonEnabled(false);
    m_field->setMinimumHeight(48);
    m_reload->setObjectName(u"reloadCatalogButton"_s);
    m_reload->setToolTip(u"Recargar catálogo"_s);
    m_reload->setText(u"⟳"_s);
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
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(200);
    m_grid->setSpacing(0);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_field, 1);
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
        m_model->setShown(*filterSellableRows(*catalog, m_search));
        ++m_resultsShown;
        return;
    }
    QPointer<SaleCatalogPane> self(this);
    CatalogItemModel *model = m_model;
    filterOnWorker(self, catalog, m_search, m_filterGeneration, mine,
                   [self, model](std::vector<int> shown) {
                       if (!self)
                           return;
                       model->setShown(std::move(shown));
                       ++self->m_resultsShown;
                   });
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
    const int columns = catalogColumns(width);
    // The view wraps a row that fills its width to the last pixels; leave it room.
    const QSize cell(std::max(1, (width - 24) / columns), CatalogItemDelegate::TileHeight);
    if (m_grid->gridSize() != cell)
        m_grid->setGridSize(cell);
}

} // namespace Sale
