#include "catalog/ui/promotions/promotionsscreen.h"

#include "catalog/promotions/promotionsharetext.h"
#include "catalog/promotions/promotiontemplates.h"
#include "catalog/ui/promotions/promotioneditordialog.h"
#include "catalog/ui/promotions/promotiontemplatepicker.h"
#include "core/clock/clock.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/theme/theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

// The tag mark of a row: green while the promotion is in force, grey when off or expired.
QPixmap tagMark(const QColor &color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPolygonF tag({{3, 3}, {13, 3}, {21, 11}, {13, 21}, {3, 11}});
    painter.drawPolygon(tag);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(8, 8), 2, 2);
    return pixmap;
}

const char kRowIndex[] = "promotionRow";

} // namespace

PromotionsScreen::PromotionsScreen(PromotionsBackend promotions, SocialLinksStore links,
                                   const Core::Clock &clock, Core::SharedBusinessSession session,
                                   PromotionsServices services, QWidget *parent)
    : QWidget(parent), m_promotions(std::move(promotions)), m_links(std::move(links)),
      m_clock(clock), m_session(std::move(session)), m_services(std::move(services))
{
    setObjectName(u"promotionsScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"promotionsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(16, 16, 16, 80); // the floating button covers no row
    m_rowsLayout->setSpacing(4);
    scroll->setWidget(m_rows);
    outer->addWidget(scroll);

    if (mayManage()) {
        m_addButton = new QPushButton(u"+  Nueva promoción"_s, this);
        m_addButton->setObjectName(u"newPromotionButton"_s);
        Core::Ui::setButtonKind(m_addButton, Core::Ui::ButtonKind::Filled);
        connect(m_addButton, &QPushButton::clicked, this, [this] { newPromotion(); });
    }
    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, this, [this] { loadPromotions(); });
    redraw();
    loadPromotions();
}

bool PromotionsScreen::mayManage() const
{
    return Core::isManagerOrAdmin(*m_session);
}

QDate PromotionsScreen::today() const
{
    return m_clock.now().toLocalTime().date();
}

QCoro::Task<> PromotionsScreen::loadPromotions()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    try {
        auto loading = m_promotions.loadPromotions(Core::tenantId(*m_session));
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
        flow.fail(failure);
    }
    ++m_finishedLoads;
}

void PromotionsScreen::redraw()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto *intro = new QLabel(
        u"Se aplican solas al vender, dentro de sus fechas. Si dos le tocan a la misma línea, gana "
        "la que más descuenta."_s,
        m_rows);
    intro->setObjectName(u"promotionsIntro"_s);
    intro->setWordWrap(true);
    m_rowsLayout->addWidget(intro);
    if (m_data.promotions.empty()) {
        auto *empty = new QLabel(u"Sin promociones."_s, m_rows);
        empty->setObjectName(u"promotionsEmpty"_s);
        m_rowsLayout->addWidget(empty);
    }
    const QDate now = today();
    const bool manage = mayManage();
    for (int i = 0; i < int(m_data.promotions.size()); ++i) {
        const Sale::PromotionRecord promotion = m_data.promotions[std::size_t(i)];
        auto *row = new QWidget(m_rows);
        row->setObjectName(u"promotionRow%1"_s.arg(i));
        row->setProperty(kRowIndex, i);
        row->installEventFilter(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        const bool inForce = promotion.active() && !promotionExpired(promotion, now);
        auto *mark = new QLabel(row);
        mark->setObjectName(u"promotionMark"_s);
        mark->setProperty("inForce", inForce);
        mark->setPixmap(tagMark(inForce ? QColor(76, 175, 80) : QColor(158, 158, 158)));
        line->addWidget(mark);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(promotion.name(), row);
        title->setObjectName(u"promotionTitle"_s);
        Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
        auto *subtitle = new QLabel(promotionRowSubtitle(promotion, now), row);
        subtitle->setObjectName(u"promotionSubtitle"_s);
        subtitle->setWordWrap(true);
        Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        if (manage) {
            auto *active = new QCheckBox(row);
            active->setObjectName(u"promotionActive"_s);
            active->setChecked(promotion.active());
            connect(active, &QCheckBox::clicked, this,
                    [this, promotion](bool on) { togglePromotionActive(promotion, on); });
            line->addWidget(active);
        }
        auto *menuButton = new QToolButton(row);
        menuButton->setObjectName(u"promotionMenu"_s);
        menuButton->setText(u"⋮"_s);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(menuButton);
        if (manage) {
            const std::pair<QString, QString> entries[] = {{u"Editar"_s, u"editar"_s},
                                                           {u"Compartir"_s, u"estados"_s},
                                                           {u"Eliminar"_s, u"borrar"_s}};
            for (const auto &[label, choice] : entries) {
                QAction *action = menu->addAction(label);
                action->setObjectName(u"promotionMenu_"_s + choice);
                connect(action, &QAction::triggered, this,
                        [this, promotion, choice] { runMenuChoice(promotion, choice); });
            }
        }
        menuButton->setMenu(menu);
        line->addWidget(menuButton);
        m_rowsLayout->addWidget(row);
    }
    m_rowsLayout->addStretch();
    placeAddButton();
}

void PromotionsScreen::runMenuChoice(const Sale::PromotionRecord &promotion, const QString &choice)
{
    if (!mayManage())
        return;
    if (choice == u"editar"_s)
        openPromotionEditor(promotion.row());
    else if (choice == u"estados"_s)
        sharePromotion(promotion);
    else if (choice == u"borrar"_s)
        deletePromotion(promotion);
}

bool PromotionsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && mayManage()) {
        const QVariant index = watched->property(kRowIndex);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (index.isValid() && mouse->button() == Qt::LeftButton &&
            index.toInt() < int(m_data.promotions.size())) {
            openPromotionEditor(m_data.promotions[std::size_t(index.toInt())].row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> PromotionsScreen::newPromotion()
{
    const Core::Ui::FlowRun flow = m_actions.start();
    std::vector<Core::Json> templates =
        promotionTemplates(Core::text(m_session->businessRow(), "giro_negocio"));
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
    auto editing = PromotionEditorDialog::edit(this, initial, m_data.targets, today());
    const std::optional<Core::Json> result = co_await editing;
    if (!result || !flow.shown())
        co_return;
    auto saving = Core::Ui::runWithFeedback(
        this, m_promotions.savePromotion(Core::tenantId(*m_session), std::move(initial), *result),
        u"Promoción guardada"_s);
    co_await saving;
    if (!flow.alive())
        co_return;
    auto reloading = loadPromotions();
    co_await reloading;
}

QCoro::Task<> PromotionsScreen::togglePromotionActive(Sale::PromotionRecord promotion, bool active)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    auto switching =
        Core::Ui::runWithFeedback(this, m_promotions.setPromotionActive(promotion.id(), active));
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
    if (!yes || !flow.shown())
        co_return;
    try {
        auto deleting = m_promotions.deletePromotion(promotion.id());
        const PromotionRemoval removal = co_await deleting;
        if (!flow.alive())
            co_return;
        flow.notice(removal == PromotionRemoval::Deleted
                        ? u"Promoción eliminada"_s
                        : u"Ya se usó en ventas: se desactivó en lugar de eliminarla"_s);
    } catch (const std::exception &failure) {
        if (!flow.alive())
            co_return;
        flow.fail(failure);
    }
    auto reloading = loadPromotions();
    co_await reloading;
}

QCoro::Task<> PromotionsScreen::sharePromotion(Sale::PromotionRecord promotion)
{
    const Core::Ui::FlowRun flow = m_actions.start();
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
    if (!flow.shown())
        co_return;
    const QString text = promotionShareText(promotion, links.value(u"whatsapp"_s));
    auto publishing =
        PublishToStatusScreen::show(this, m_session, m_links, links,
                                    sharePictureFor(promotion, photos), text, m_services.publish);
    co_await publishing;
}

void PromotionsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void PromotionsScreen::placeAddButton()
{
    if (!m_addButton)
        return;
    m_addButton->adjustSize();
    m_addButton->move(width() - m_addButton->width() - 24, height() - m_addButton->height() - 24);
    m_addButton->raise();
}

} // namespace Catalog::Ui
