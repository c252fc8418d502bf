#include "catalog/ui/equipment/equipmentinventoryscreen.h"

#include "catalog/ui/equipment/articlerow.h"
#include "catalog/ui/equipment/equipmentarticledialog.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

EquipmentInventoryScreen::EquipmentInventoryScreen(Core::LocalStore &store,
                                                   Core::SharedBusinessSession session,
                                                   QWidget *parent)
    : QWidget(parent), m_store(store), m_session(std::move(session))
{
    setObjectName(u"equipmentInventoryScreen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(u"equipmentSearch"_s);
    m_searchField->setPlaceholderText(u"Buscar por nombre o marca"_s);
    m_searchField->setClearButtonEnabled(true);
    Core::Ui::addSearchIcon(m_searchField);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text.trimmed();
        redraw();
    });
    column->addWidget(m_searchField);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"equipmentSummary"_s);
    Core::Ui::setTextRole(m_summary, Core::Ui::TextRole::BodySmall);
    column->addWidget(m_summary);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHost = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 72); // room under the floating button
    m_list->setSpacing(0);
    scroll->setWidget(m_listHost);
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_add = new QPushButton(u"+  Nuevo artículo"_s, this);
    m_add->setObjectName(u"newArticle"_s);
    Core::Ui::setButtonKind(m_add, Core::Ui::ButtonKind::Filled);
    connect(m_add, &QPushButton::clicked, this, [this] { editEquipmentArticle(std::nullopt); });
    actions->addWidget(m_add);
    column->addLayout(actions);

    redraw();
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> EquipmentInventoryScreen::load()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    try {
        auto loading = loadEquipmentInventory(m_store, *m_session);
        EquipmentList loaded = co_await loading;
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
    m_summary->setText(equipmentSummary(m_articles));
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide(); // gone at once; deleted once its click handler has returned
            widget->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const EquipmentArticle &article : filterEquipment(m_articles, m_search)) {
        auto *row = new ArticleRow(article, 48, inventorySubtitle(article), &m_store, m_listHost);
        row->setObjectName(u"equipmentRow%1"_s.arg(index++));
        auto *remove = new QToolButton(row);
        remove->setObjectName(u"removeArticle"_s);
        remove->setText(u"✕"_s);
        remove->setToolTip(u"Quitar"_s);
        remove->setAutoRaise(true);
        row->addTrailing(remove);
        connect(remove, &QToolButton::clicked, this,
                [this, article] { removeEquipmentArticle(article); });
        connect(row, &QPushButton::clicked, this,
                [this, article] { editEquipmentArticle(article); });
        if (QWidget *picture = row->picture()) {
            picture->setProperty("articleJson", Core::dumpJson(article));
            picture->installEventFilter(this);
        }
        m_list->addWidget(row);
    }
    m_list->addStretch();
}

bool EquipmentInventoryScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const std::optional<Core::Json> article =
            Core::parseJson(watched->property("articleJson").toString());
        if (article && articlePicture(*article)) {
            Core::Ui::showPhotoDialog(this, *articlePicture(*article),
                                      Core::text(*article, "nombre"), &m_store);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<>
EquipmentInventoryScreen::editEquipmentArticle(std::optional<EquipmentArticle> article)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    auto editing = editArticleInDialog(this, std::move(article), QString(), &m_store);
    const std::optional<EquipmentArticle> saved = co_await editing;
    if (!flow.alive() || !saved)
        co_return;
    m_articles = withArticleStored(m_articles, *saved);
    redraw();
    auto saving = saveEquipmentInventory(m_store, *m_session, m_articles);
    co_await Core::Ui::runWithFeedback(this, std::move(saving));
}

QCoro::Task<> EquipmentInventoryScreen::removeEquipmentArticle(EquipmentArticle article)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    // The run's store outlives the screen: the picture goes once the list without it is saved,
    // also when the screen closed meanwhile.
    Core::LocalStore *store = &m_store;
    const QString name = Core::text(article, "nombre");
    auto asking = Core::Ui::confirm(this, u"¿Quitar \""_s + name + u"\" del inventario?"_s);
    const bool yes = co_await asking;
    if (!flow.alive() || !yes)
        co_return;
    const QString id = Core::text(article, "id");
    m_articles.removeIf([&](const EquipmentArticle &a) { return Core::text(a, "id") == id; });
    redraw();
    auto saving = saveEquipmentInventory(*store, *m_session, m_articles);
    const bool savedOk = co_await Core::Ui::runWithFeedback(this, std::move(saving));
    if (savedOk)
        Core::deleteLocalPhoto(articlePicture(article), store);
}

} // namespace Catalog::Ui
