/*
 * Builds the list page from two nested stacks: the outer one switches between waiting, failure and
 * content, the inner one between the rows and the empty state. The caller picks the outer page
 * with showLoading(), showFailure() and showRows(), while the inner one follows the model's row
 * count through its signals. Search, tools and headers are added afterwards into a column whose
 * slot order the insert positions rely on. Taps, typing and refresh requests leave as signals; the
 * screen itself reads no data.
 */
#include "core/ui/kit/page/listscreen.h"

#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// These values are the positions in the two stacks, so the insertWidget() calls in the constructor
// must keep the same order.
enum PageIndex { Loading, Failure, Content };
enum ListIndex { Rows, Empty };

} // namespace

ListScreen::ListScreen(QAbstractItemModel *model, QAbstractItemDelegate *delegate, QWidget *parent)
    : Page(parent), m_model(model)
{
    // Adopts the model and the delegate only when they have no parent, so one shared with another
    // owner stays with it. A null delegate is skipped.
    for (QObject *part : {static_cast<QObject *>(model), static_cast<QObject *>(delegate)})
        if (part && !part->parent())
            part->setParent(this);
    m_pages = new QStackedWidget;
    setBody(m_pages);

    auto *loading = new QWidget(m_pages);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(u"listLoading"_s);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    // A thin running line, as the other waits of the program show, not a slab like a button.
    spinner->setFixedSize(200, 4);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_failure = new QLabel(m_pages);
    m_failure->setObjectName(u"listFailure"_s);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);

    auto *content = new QWidget(m_pages);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 0);
    m_column->setSpacing(8);
    m_top = new QHBoxLayout;
    m_top->setSpacing(8);
    m_column->addLayout(m_top);

    m_listOrEmpty = new QStackedWidget(content);
    m_view = new QListView(m_listOrEmpty);
    m_view->setModel(model);
    if (delegate)
        m_view->setItemDelegate(delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    // The view may take one row's size for all of them, so a delegate used here must give the same
    // height for each row.
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->setCursor(Qt::PointingHandCursor);
    m_empty = new QWidget(m_listOrEmpty);
    m_emptyColumn = new QVBoxLayout(m_empty);
    // The two stretches keep the text in the middle. setEmptyState() and addEmptyAction() count on
    // one being first and the other last in this column.
    m_emptyColumn->addStretch(1);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(u"listEmpty"_s);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyColumn->addWidget(m_emptyText);
    m_emptyColumn->addStretch(1);
    m_listOrEmpty->insertWidget(Rows, m_view);
    m_listOrEmpty->insertWidget(Empty, m_empty);
    // A thin running line over the rows while they are read again.
    m_readingLine = new QProgressBar(content);
    m_readingLine->setObjectName(u"listReading"_s);
    m_readingLine->setRange(0, 0);
    m_readingLine->setTextVisible(false);
    m_readingLine->setMaximumHeight(4);
    m_readingLine->hide();
    m_column->addWidget(m_readingLine);
    m_column->addWidget(m_listOrEmpty, 1);

    m_pages->insertWidget(Loading, loading);
    m_pages->insertWidget(Failure, m_failure);
    m_pages->insertWidget(Content, content);
    // The content page shows from the start; a caller that has to wait for its rows calls
    // showLoading().
    m_pages->setCurrentIndex(Content);

    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index);
    });
    // A reset, an insertion or a removal can change the row count, so each one decides again
    // between the list and the empty state.
    connect(model, &QAbstractItemModel::modelReset, this, &ListScreen::updateEmptyState);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ListScreen::updateEmptyState);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ListScreen::updateEmptyState);
}

QLineEdit *ListScreen::addSearch(const QString &label, const QString &objectName)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(objectName);
    addSearchIcon(m_search);
    // takeAt() hands the layout item over to the caller, hence the delete. The field then takes
    // the free width through its own stretch of 1, and tools added earlier stay to its right.
    if (m_top->count() > 0 && m_top->itemAt(0)->spacerItem())
        delete m_top->takeAt(0); // the tools' stretch gives way to the field
    m_top->insertWidget(0, outlinedFieldDecoration(label, m_search), 1);
    QWidget::setTabOrder(m_search, m_view); // the controls above the list come first
    connect(m_search, &QLineEdit::textChanged, this, &ListScreen::searchChanged);
    return m_search;
}

QToolButton *ListScreen::addRefresh(const QString &objectName)
{
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(objectName);
    refresh->setToolTip(u"Actualizar (F5)"_s);
    refresh->setIcon(icon(Icon::Refresh, &ColorScheme::onSurfaceVariant));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    addTool(refresh);
    connect(refresh, &QToolButton::clicked, this, &ListScreen::refreshRequested);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With the window context F5 works wherever the focus is in the window, for example while
    // typing in the search field.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &ListScreen::refreshRequested);
    return refresh;
}

void ListScreen::addTool(QWidget *widget)
{
    // Only the first tool adds the stretch; later ones find the row filled and line up after it.
    if (!m_search && m_top->count() == 0)
        m_top->addStretch(1); // without a search the tools stand at the end of the row
    // The widget moves into the content page before setTabOrder(), which needs both widgets in the
    // same window. Putting the view after each new control keeps the list behind them in the tab
    // order.
    widget->setParent(m_top->parentWidget());
    m_top->addWidget(widget);
    if (widget->focusPolicy() != Qt::NoFocus)
        QWidget::setTabOrder(widget, m_view);
}

void ListScreen::addToolSpacing(int pixels)
{
    m_top->addSpacing(pixels);
}

void ListScreen::addHeader(QWidget *widget)
{
    widget->setParent(m_listOrEmpty->parentWidget());
    // Slot 0 is the top row, so the first header goes to 1 and the second to 2; the reading line
    // and the list are pushed down and the headers keep the order of the calls.
    m_column->insertWidget(m_headerIndex++, widget);
    if (widget->focusPolicy() != Qt::NoFocus)
        QWidget::setTabOrder(widget, m_view);
}

void ListScreen::setListMargins(const QMargins &margins)
{
    m_column->setContentsMargins(margins);
}

void ListScreen::setEmptyState(Icon kind, const QString &text)
{
    // The icon is made on the first call and only changes its picture later. Slot 1 lies between
    // the upper stretch and the text. The cast below holds because m_emptyIcon is set nowhere
    // else.
    if (!m_emptyIcon) {
        m_emptyIcon = new IconView(QIcon(), 64, m_empty);
        m_emptyColumn->insertWidget(1, m_emptyIcon, 0, Qt::AlignHCenter);
    }
    static_cast<IconView *>(m_emptyIcon)->setIcon(icon(kind, &ColorScheme::outline, 64));
    m_hasEmptyState = true;
    setEmptyText(text);
}

void ListScreen::setEmptyText(const QString &text)
{
    // Until this flag is set, a model without rows leaves the bare list showing.
    m_hasEmptyState = true;
    m_emptyText->setText(text);
    updateEmptyState();
}

QString ListScreen::emptyText() const
{
    return m_emptyText->text();
}

void ListScreen::addEmptyAction(QWidget *widget)
{
    widget->setParent(m_empty);
    // Goes in just before the closing stretch: with stretch, icon, text, stretch the count is 4
    // and the widget lands at 3, under the text. Further actions follow in the order they are
    // added.
    m_emptyColumn->insertWidget(m_emptyColumn->count() - 1, widget, 0, Qt::AlignCenter);
}

bool ListScreen::showsEmptyState() const
{
    // Both stacks are asked, since the inner one keeps its position while the loading or failure
    // page covers it.
    return m_pages->currentIndex() == Content && m_listOrEmpty->currentIndex() == Empty;
}

void ListScreen::showLoading()
{
    m_pages->setCurrentIndex(Loading);
}

void ListScreen::setReading(bool reading)
{
    // The line belongs to the content page, so it is not seen while the loading or failure page
    // shows.
    m_readingLine->setVisible(reading);
}

void ListScreen::showFailure(const QString &sentence)
{
    m_failure->setText(sentence);
    m_pages->setCurrentIndex(Failure);
}

void ListScreen::showRows()
{
    m_pages->setCurrentIndex(Content);
    updateEmptyState();
}

QToolButton *ListScreen::setFloatingAction(Icon kind, const QString &tooltip,
                                           const QString &objectName)
{
    QToolButton *button = Page::setFloatingAction(kind, tooltip, objectName);
    // 56 for the button and 24 for its margin.
    m_view->setStyleSheet(u"QListView { padding-bottom: 80px; }"_s);
    return button;
}

void ListScreen::updateEmptyState()
{
    // rowCount() without an argument counts the top-level rows.
    const bool empty = m_hasEmptyState && m_model->rowCount() == 0;
    m_listOrEmpty->setCurrentIndex(empty ? Empty : Rows);
}

} // namespace Core::Ui
