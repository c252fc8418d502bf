/*
 * Shows the business's promotions and runs what can be done with them: create, edit, switch,
 * delete and share. Loads fill m_data, redraw() hands its rows to the model, and the delegate's
 * signals lead back to coroutines here; those that change a promotion end by loading again instead
 * of patching the list. Each coroutine holds a FlowRun and asks it after an await, before touching
 * the screen's members, because the screen can be gone by then. Loads run under m_loading, which
 * drives the reading state, and user actions under m_actions.
 */
#include "catalog/ui/promotions/promotionsscreen.h"

#include "catalog/promotions/promotionsharetext.h"
#include "catalog/promotions/promotiontemplates.h"
#include "catalog/ui/promotions/promotioneditordialog.h"
#include "catalog/ui/promotions/promotionlistmodel.h"
#include "catalog/ui/promotions/promotionrowdelegate.h"
#include "catalog/ui/promotions/promotiontemplatepicker.h"
#include "core/clock/clock.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"

#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

PromotionsScreen::PromotionsScreen(PromotionsBackend promotions, SocialLinksStore links,
                                   const Core::Clock &clock, Core::SharedBusinessSession session,
                                   PromotionsServices services, QWidget *parent)
    : Core::Ui::ListScreen(new PromotionListModel, nullptr, parent),
      m_promotions(std::move(promotions)), m_links(std::move(links)), m_clock(clock),
      m_session(std::move(session)), m_services(std::move(services))
{
    setObjectName(u"promotionsScreen"_s);
    // Connected before loadPromotions() below, so that the first read is shown as well.
    connect(&m_loading, &Core::Ui::ScreenFlow::runningChanged, this, &ListScreen::setReading);
    // The cast holds because the base constructor was given a PromotionListModel.
    m_model = static_cast<PromotionListModel *>(view()->model());
    // The right is asked once here for the switch, and once below for the add button; opening a
    // line and its menu ask again on each use.
    auto *delegate = new PromotionRowDelegate(view(), mayManage());
    view()->setItemDelegate(delegate);
    view()->setObjectName(u"promotionsList"_s);
    // Subtitles wrap to different numbers of lines, so one row's height cannot stand for all.
    view()->setUniformItemSizes(false);
    view()->setResizeMode(QListView::Adjust); // the subtitles wrap to the list's width
    view()->setSelectionMode(QAbstractItemView::NoSelection);
    view()->setStyleSheet(u"QListView { padding-bottom: 80px; }"_s); // the button covers no line
    setListMargins(QMargins(16, 16, 16, 0));
    auto *intro = new QLabel(
        u"Se aplican solas al vender, dentro de sus fechas. Si dos le tocan a la misma línea, gana "
        "la que más descuenta."_s);
    intro->setObjectName(u"promotionsIntro"_s);
    intro->setWordWrap(true);
    addHeader(intro);
    setEmptyText(u"Sin promociones."_s);
    emptyLabel()->setObjectName(u"promotionsEmpty"_s);

    // The delegate reports a tap whoever is looking, so the right is tested here. The returned
    // task can be dropped: a QCoro task starts at the call and runs on without it.
    connect(delegate, &PromotionRowDelegate::openRequested, this, [this](const QModelIndex &index) {
        if (mayManage())
            openPromotionEditor(m_model->promotion(index.row()).row());
    });
    connect(delegate, &PromotionRowDelegate::switchToggled, this,
            [this](const QModelIndex &index, bool on) {
                togglePromotionActive(m_model->promotion(index.row()), on);
            });
    connect(delegate, &PromotionRowDelegate::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) {
                showLineMenu(m_model->promotion(index.row()), at);
            });

    if (mayManage()) {
        m_addButton = new QPushButton(u"Nueva promoción"_s);
        m_addButton->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary, 18));
        m_addButton->setObjectName(u"newPromotionButton"_s);
        Core::Ui::setButtonKind(m_addButton, Core::Ui::ButtonKind::Filled);
        connect(m_addButton, &QPushButton::clicked, this, [this] { newPromotion(); });
        setFloatingWidget(m_addButton);
    }
    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, this, [this] { loadPromotions(); });
    // Gives the model its day and an empty list before the first answer arrives.
    redraw();
    loadPromotions();
}

bool PromotionsScreen::mayManage() const
{
    return Core::isManagerOrAdmin(*m_session);
}

QDate PromotionsScreen::today() const
{
    // The day is the local one: at 02:00 UTC on the 2nd, a machine at UTC-5 still gets the 1st.
    return m_clock.now().toLocalTime().date();
}

QCoro::Task<> PromotionsScreen::loadPromotions()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    // This copy lives in the coroutine's frame, so it outlasts the screen if that closes during
    // the read.
    PromotionsBackend promotions = m_promotions;
    try {
        auto loading = promotions.loadPromotions(Core::tenantId(*m_session));
        PromotionsData data = co_await loading;
        if (!flow.alive())
            co_return;
        if (flow.current()) { // an older read answering late would show what was changed since
            m_data = std::move(data);
            redraw();
        }
    } catch (const std::exception &failure) {
        if (!flow.alive())
            co_return;
        // m_data is untouched on failure, so the list keeps the last good read.
        flow.fail(failure);
    }
    // Counts failed and outdated reads too, but not one whose screen is gone.
    ++m_finishedLoads;
}

void PromotionsScreen::redraw()
{
    // The day is taken anew at each redraw; a list left open past midnight keeps the old one until
    // the next load.
    m_model->setPromotions(m_data.promotions, today());
}

QStringList PromotionsScreen::menuChoices() const
{
    if (!mayManage())
        return {};
    return {u"editar"_s, u"estados"_s, u"borrar"_s};
}

void PromotionsScreen::showLineMenu(const Sale::PromotionRecord &promotion, const QPoint &at)
{
    const QStringList choices = menuChoices();
    if (choices.isEmpty())
        return;
    // The keys are those of menuChoices(). A new choice needs a label here, or its entry is blank,
    // and a branch in runMenuChoice(), or it does nothing.
    static const QHash<QString, QString> labels = {
        {u"editar"_s, u"Editar"_s}, {u"estados"_s, u"Compartir"_s}, {u"borrar"_s, u"Eliminar"_s}};
    auto *menu = new QMenu(this);
    menu->setObjectName(u"promotionMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &choice : choices) {
        QAction *action = menu->addAction(labels.value(choice));
        action->setObjectName(u"promotionMenu_"_s + choice);
        // popup() returns at once, so the action holds copies: a load finishing while the menu is
        // open replaces the model's records, and a reference would dangle.
        connect(action, &QAction::triggered, this,
                [this, promotion, choice] { runMenuChoice(promotion, choice); });
    }
    menu->popup(at);
}

void PromotionsScreen::runMenuChoice(const Sale::PromotionRecord &promotion, const QString &choice)
{
    // Asked again because the menu stays open while other work goes on.
    if (!mayManage())
        return;
    if (choice == u"editar"_s)
        openPromotionEditor(promotion.row());
    else if (choice == u"estados"_s)
        sharePromotion(promotion);
    else if (choice == u"borrar"_s)
        deletePromotion(promotion);
}

QCoro::Task<> PromotionsScreen::newPromotion()
{
    const Core::Ui::FlowRun flow = m_actions.start();
    std::vector<Core::Json> templates =
        promotionTemplates(Core::text(m_session->businessRow(), "giro_negocio"));
    // An empty object means a blank form and an empty optional means the picker was cancelled.
    // With no templates the picker is skipped and the form opens blank at once.
    std::optional<Core::Json> initial = Core::Json::object();
    if (!templates.empty()) {
        auto picking = pickPromotionTemplate(this, std::move(templates));
        initial = co_await picking;
    }
    if (!flow.alive() || !initial)
        co_return;
    auto editing = openPromotionEditor(std::move(*initial));
    co_await editing;
}

QCoro::Task<> PromotionsScreen::openPromotionEditor(Core::Json initial)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    // The editor gets a copy because `initial` is needed again below: the save takes the row as it
    // was together with the edited content.
    auto editing = PromotionEditorDialog::edit(this, initial, m_data.targets, today());
    const std::optional<Core::Json> result = co_await editing;
    if (!result || !flow.shown())
        co_return;
    PromotionsBackend promotions = m_promotions;
    auto saving = Core::Ui::runWithFeedback(
        this, promotions.savePromotion(Core::tenantId(*m_session), std::move(initial), *result),
        u"Promoción guardada"_s);
    // The outcome is not read here, so the reload follows whenever this returns.
    co_await saving;
    if (!flow.alive())
        co_return;
    auto reloading = loadPromotions();
    co_await reloading;
}

QCoro::Task<> PromotionsScreen::togglePromotionActive(Sale::PromotionRecord promotion, bool active)
{
    // The promotion is taken by value, since the caller passes a reference into the model's rows,
    // which the reload at the end replaces.
    const Core::Ui::FlowRun flow = m_actions.start();
    PromotionsBackend promotions = m_promotions;
    auto switching =
        Core::Ui::runWithFeedback(this, promotions.setPromotionActive(promotion.id(), active));
    co_await switching;
    if (!flow.alive())
        co_return;
    auto reloading = loadPromotions();
    co_await reloading;
}

QCoro::Task<> PromotionsScreen::deletePromotion(Sale::PromotionRecord promotion)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    auto asking =
        Core::Ui::confirm(this, u"¿Eliminar la promoción \""_s + promotion.name() + u"\"?"_s);
    const bool yes = co_await asking;
    // A yes counts only while the screen is still shown.
    if (!yes || !flow.shown())
        co_return;
    PromotionsBackend promotions = m_promotions;
    try {
        auto deleting = promotions.deletePromotion(promotion.id());
        const PromotionRemoval removal = co_await deleting;
        if (!flow.alive())
            co_return;
        // A promotion already used in sales is switched off instead of removed, so the notice must
        // tell the two outcomes apart.
        flow.notice(removal == PromotionRemoval::Deleted
                        ? u"Promoción eliminada"_s
                        : u"Ya se usó en ventas: se desactivó en lugar de eliminarla"_s);
    } catch (const std::exception &failure) {
        if (!flow.alive())
            co_return;
        flow.fail(failure);
    }
    // Reached after a failure too, so the list again shows what is stored.
    auto reloading = loadPromotions();
    co_await reloading;
}

QCoro::Task<> PromotionsScreen::sharePromotion(Sale::PromotionRecord promotion)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    // The probe is optional; without one, sharing goes on as if online.
    if (m_services.publish.hasInternet) {
        auto probing = m_services.publish.hasInternet();
        const bool online = co_await probing;
        if (!flow.alive())
            co_return;
        if (!online) {
            if (flow.shown()) {
                auto notice = showNoInternetNotice(this);
                co_await notice;
            }
            co_return;
        }
    }
    const QString tenant = Core::tenantId(*m_session);
    const SocialLinks links = m_links.loadSocialLinks(tenant);
    QMap<QString, QString> photos;
    // Without a loader the photo map stays empty and sharing goes on. The names come from the
    // target lists of the last good load, keyed by id.
    if (m_services.loadCatalogPhotos) {
        QMap<QString, QString> productNames;
        QMap<QString, QString> serviceNames;
        for (const TargetOption &o : m_data.targets.products)
            productNames.insert(o.id, o.name);
        for (const TargetOption &o : m_data.targets.services)
            serviceNames.insert(o.id, o.name);
        auto loading = m_services.loadCatalogPhotos(tenant, productNames, serviceNames);
        photos = co_await loading;
    }
    // Loading photos can take a while; if the screen is no longer shown, the publishing screen
    // must not open over something else.
    if (!flow.shown())
        co_return;
    const QString text = promotionShareText(promotion, links.value(u"whatsapp"_s));
    auto publishing =
        PublishToStatusScreen::show(this, m_session, m_links, links,
                                    sharePictureFor(promotion, photos), text, m_services.publish);
    co_await publishing;
}

} // namespace Catalog::Ui
