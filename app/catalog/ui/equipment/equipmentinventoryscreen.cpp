/*
 * Shows the stored inventory as a searchable list and carries out its additions, edits and
 * removals. m_articles holds the full list as last loaded or written, and redraw() derives both
 * the summary and the filtered rows from it. A change runs as a coroutine: ask the user, have the
 * book write, then take over the list the book returned. The screen may go away during any of
 * these waits, so the flow is checked after them before members are used.
 */
#include "catalog/ui/equipment/equipmentinventoryscreen.h"

#include "catalog/ui/equipment/equipmentarticledelegate.h"
#include "catalog/ui/equipment/equipmentarticledialog.h"
#include "catalog/ui/equipment/equipmentlistmodel.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

// The list a change stored, kept for the screen that asked for it.
QCoro::Task<> keepWritten(QCoro::Task<EquipmentList> writing, std::optional<EquipmentList> &written)
{
    // If the write throws, the assignment never happens and written stays empty, which is how the
    // caller tells that nothing was stored. The reference points into the caller's coroutine
    // frame, so the caller must wait for this task before it ends.
    written = co_await writing;
}

} // namespace

EquipmentInventoryScreen::EquipmentInventoryScreen(EquipmentBook book,
                                                   Core::SharedBusinessSession session,
                                                   QWidget *parent)
    : Core::Ui::ListScreen(new EquipmentListModel, nullptr, parent), m_book(std::move(book)),
      m_session(std::move(session))
{
    setObjectName(u"equipmentInventoryScreen"_s);
    // The cast relies on the base having been given an EquipmentListModel in the initializer list
    // above.
    m_model = static_cast<EquipmentListModel *>(view()->model());
    auto *delegate = new EquipmentArticleDelegate(view(), &m_book.store());
    view()->setItemDelegate(delegate);
    view()->setObjectName(u"equipmentList"_s);
    view()->setSelectionMode(QAbstractItemView::NoSelection);
    view()->setStyleSheet(u"QListView { padding-bottom: 72px; }"_s); // room under the button
    setListMargins(QMargins(16, 16, 16, 16));

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(u"equipmentSearch"_s);
    m_searchField->setPlaceholderText(u"Buscar por nombre o marca"_s);
    m_searchField->setClearButtonEnabled(true);
    Core::Ui::addSearchIcon(m_searchField);
    // Typing only filters the list already in memory; nothing is loaded again.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text.trimmed();
        redraw();
    });
    addHeader(m_searchField);
    setFocusProxy(m_searchField); // the search takes the keys when the tab opens
    m_summary = new QLabel;
    m_summary->setObjectName(u"equipmentSummary"_s);
    Core::Ui::setTextRole(m_summary, Core::Ui::TextRole::BodySmall);
    addHeader(m_summary);

    // Rows are looked up in the model, not in m_articles: while a search is active, row 0 of the
    // list may be any article of the full one.
    connect(
        delegate, &EquipmentArticleDelegate::editRequested, this,
        [this](const QModelIndex &index) { editEquipmentArticle(m_model->article(index.row())); });
    connect(delegate, &EquipmentArticleDelegate::removeRequested, this,
            [this](const QModelIndex &index) {
                removeEquipmentArticle(m_model->article(index.row()));
            });
    connect(delegate, &EquipmentArticleDelegate::pictureRequested, this,
            [this](const QModelIndex &index) {
                const EquipmentArticle &article = m_model->article(index.row());
                // The article is asked for its picture again here, and without one no dialog
                // opens.
                if (const std::optional<QString> picture = articlePicture(article))
                    Core::Ui::showPhotoDialog(this, *picture, Core::text(article, "nombre"),
                                              &m_book.store());
            });

    m_add = new QPushButton(u"Nuevo artículo"_s);
    m_add->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary, 18));
    m_add->setObjectName(u"newArticle"_s);
    Core::Ui::setButtonKind(m_add, Core::Ui::ButtonKind::Filled);
    connect(m_add, &QPushButton::clicked, this, [this] { editEquipmentArticle(std::nullopt); });
    addBottomWidget(new QWidget, 1);
    addBottomWidget(m_add);

    // Fills the summary for the still empty list, so the label has its text before loading ends.
    redraw();
    // Loading starts from the event loop, after the constructor has finished; with this as context
    // the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> EquipmentInventoryScreen::load()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    try {
        auto loading = m_book.load();
        EquipmentList loaded = co_await loading;
        // A list that arrives when the screen is no longer shown is discarded.
        if (!flow.shown())
            co_return;
        m_articles = std::move(loaded);
        redraw();
    } catch (const std::exception &error) {
        qWarning("equipment inventory: %s", error.what()); // the list stays empty
    }
}

void EquipmentInventoryScreen::redraw()
{
    // The summary counts the full list, while the rows follow the search: typing a brand shortens
    // the list but leaves the summary as it is.
    m_summary->setText(equipmentSummary(m_articles));
    m_model->setArticles(filterEquipment(m_articles, m_search));
}

// Without an article the dialog starts a new one. Adding and editing share the rest of the path,
// since withArticleStored() takes either.
QCoro::Task<>
EquipmentInventoryScreen::editEquipmentArticle(std::optional<EquipmentArticle> article)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    auto editing = editArticleInDialog(this, std::move(article), QString(), &m_book.store());
    const std::optional<EquipmentArticle> saved = co_await editing;
    // The flow being alive is enough to go on and store the article; flow.shown() is asked for
    // only before redrawing.
    if (!flow.alive() || !saved)
        co_return;
    // Stored into the list as it is now, so a purchase added to it meanwhile stays.
    const EquipmentArticle stored = *saved;
    std::optional<EquipmentList> written;
    // The lambda holds its own copy of the article, so it does not depend on this frame when the
    // book calls it with the current list.
    auto saving = keepWritten(m_book.update([stored](EquipmentList list) {
        return withArticleStored(std::move(list), stored);
    }),
                              written);
    co_await Core::Ui::runWithFeedback(this, std::move(saving));
    // After a failed write written is empty, and the screen keeps the list it had.
    if (flow.shown() && written) {
        m_articles = std::move(*written);
        redraw();
    }
}

// The article is taken by value: the caller passes a reference into the model, and a redraw during
// the question could replace what it refers to.
QCoro::Task<> EquipmentInventoryScreen::removeEquipmentArticle(EquipmentArticle article)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    const QString name = Core::text(article, "nombre");
    auto asking = Core::Ui::confirm(this, u"¿Quitar \""_s + name + u"\" del inventario?"_s);
    const bool yes = co_await asking;
    // Declining the question ends here, before the book is touched.
    if (!flow.alive() || !yes)
        co_return;
    std::optional<EquipmentList> written;
    auto removing = keepWritten(m_book.remove(std::move(article)), written);
    co_await Core::Ui::runWithFeedback(this, std::move(removing));
    if (flow.shown() && written) {
        // The list returned by the book replaces the old one whole, so changes made to it
        // elsewhere meanwhile show up too.
        m_articles = std::move(*written);
        redraw();
    }
}

} // namespace Catalog::Ui
