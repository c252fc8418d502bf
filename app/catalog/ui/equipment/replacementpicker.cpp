/*
 * Runs the choice of an article as one awaited call: openReplacementPicker loads the stored
 * articles, shows the picker in a dialog and turns the dialog's answer back into an article. In
 * the picker, typing sets the search and rebuilds the rows, while a click, Enter and a newly added
 * article all end in choose, which closes the dialog with the article as JSON text. The flow is
 * asked again after loading, editing and saving, because the screen may have gone during the wait.
 */
#include "catalog/ui/equipment/replacementpicker.h"

#include "catalog/ui/equipment/articlerow.h"
#include "catalog/ui/equipment/equipmentarticledialog.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/widgets/searchicon.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

ReplacementPicker::ReplacementPicker(Core::LocalStore &store, Core::SharedBusinessSession session,
                                     EquipmentList articles, QWidget *parent)
    : QWidget(parent), m_store(store), m_session(std::move(session)),
      m_articles(std::move(articles))
{
    setObjectName(u"replacementPicker"_s);
    setFixedSize(460, 420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Core::Ui::makeDialogTitle(u"Reposición de inventario"_s, this));
    auto *intro =
        new QLabel(u"¿Qué se rompió? Elige el artículo para cobrar su reposición."_s, this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(u"replacementSearch"_s);
    m_searchField->setPlaceholderText(u"Buscar artículo"_s);
    Core::Ui::addSearchIcon(m_searchField);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The trimmed text filters the list and is also handed to the article dialog by
        // addMissingArticle.
        m_search = text.trimmed();
        redraw();
    });
    column->addWidget(m_searchField);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHost = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(m_listHost);
    column->addWidget(scroll, 1);

    auto *actions = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(actions, u"Cancelar"_s, u"cancelReplacement"_s, false, this);
    QPushButton *missing = Core::Ui::addDialogButton(actions, u"No estaba en inventario"_s,
                                                     u"addMissingArticle"_s, true, this);
    missing->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary, 18));
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { Core::Ui::closeDialog(this); });
    connect(missing, &QPushButton::clicked, this, [this] { addMissingArticle(); });

    // Enter takes the first article of the current search, which is the top row on screen, and
    // does nothing when no article matches.
    Core::Ui::submitOnEnter(
        [this] {
            const EquipmentList shown = shownArticles();
            if (!shown.isEmpty())
                choose(shown.front());
        },
        this, false);
    redraw();
    // The picker is not in its dialog yet while it is being built, so the focus waits for the
    // event loop; with the field as context, the call is dropped if the field goes first.
    QTimer::singleShot(0, m_searchField, [field = m_searchField] { field->setFocus(); });
}

void ReplacementPicker::redraw()
{
    // takeAt hands over the layout item but not the widget, so each is freed on its own; the
    // closing stretch is an item without a widget.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide(); // gone at once; deleted once its click handler has returned
            widget->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const EquipmentArticle &article : shownArticles()) {
        auto *row = new ArticleRow(article, 40, Core::text(article, "marca"), &m_store, m_listHost);
        row->setObjectName(u"replacementOption%1"_s.arg(index++));
        // The handler keeps its own copy of the article, since the filtered list exists only for
        // the length of this loop.
        connect(row, &QPushButton::clicked, this, [this, article] { choose(article); });
        m_list->addWidget(row);
    }
    m_list->addStretch();
}

void ReplacementPicker::choose(const EquipmentArticle &article)
{
    // The dialog is answered once: a second click or Enter that arrives while it closes is
    // ignored.
    if (m_closing)
        return;
    m_closing = true;
    Core::Ui::closeDialogWith(this, Core::dumpJson(article));
}

QCoro::Task<> ReplacementPicker::addMissingArticle()
{
    const Core::Ui::FlowRun flow = m_adding.start();
    auto editing = editArticleInDialog(this, std::nullopt, m_search, &m_store);
    const std::optional<EquipmentArticle> created = co_await editing;
    if (!created || !flow.shown())
        co_return;
    // The new article goes into a copy that replaces m_articles only after the save has succeeded,
    // so a failed save leaves the picker open with the list it had.
    EquipmentList withNew = m_articles;
    withNew.append(*created);
    auto saving = saveEquipmentInventory(m_store, *m_session, withNew);
    const bool saved = co_await Core::Ui::runWithFeedback(this, std::move(saving));
    if (!saved || !flow.shown())
        co_return;
    m_articles = withNew;
    choose(*created);
}

QCoro::Task<std::optional<EquipmentArticle>>
openReplacementPicker(QWidget *context, Core::LocalStore &store,
                      Core::SharedBusinessSession session)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    auto loading = loadEquipmentInventory(store, *session);
    EquipmentList articles = co_await loading; // a list that cannot be read is the caller's failure
    if (!flow.shown())
        co_return std::nullopt;
    auto *picker = new ReplacementPicker(store, session, std::move(articles));
    Core::Ui::DialogOptions options;
    options.name = u"replacementPickerDialog"_s;
    auto shown = Core::Ui::showDialog(flow.screen(), picker, options);
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    // The answer travels as text; anything that does not parse to a JSON object counts as no
    // choice.
    const std::optional<Core::Json> chosen = Core::parseJson(answer->toString());
    if (!chosen || !chosen->is_object())
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace Catalog::Ui
