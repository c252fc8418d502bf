#pragma once

#include "catalog/promotions/promotionsbackend.h"
#include "catalog/social/sociallinksstore.h"
#include "catalog/ui/social/publishdialog.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/listscreen.h"

#include <QMap>

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace Core {
class Clock;
class LocalStore;
} // namespace Core

namespace Catalog::Ui {

class PromotionListModel;

// What the promotions screen takes from other features. An empty photo loader means the card has no
// picture.
struct PromotionsServices
{
    // The catalog photos kept on this device for the tenant: item id -> local file path, given the
    // products' and the services' id -> name maps. Never fails.
    std::function<QCoro::Task<QMap<QString, QString>>(
        QString tenantId, QMap<QString, QString> productNames, QMap<QString, QString> serviceNames)>
        loadCatalogPhotos;
    PublishServices publish;
};

// The "Promociones" section: every promotion of the business with its kind, validity and schedule;
// managers create (blank or from a starter of the business type), edit, switch, share and delete.
class PromotionsScreen final : public Core::Ui::ListScreen
{
    Q_OBJECT
public:
    // `clock` tells today's date, for the validity the editor offers.
    PromotionsScreen(PromotionsBackend promotions, SocialLinksStore links, const Core::Clock &clock,
                     Core::SharedBusinessSession session, PromotionsServices services,
                     QWidget *parent = nullptr);

    const PromotionsData &data() const { return m_data; }
    int finishedLoads() const { return m_finishedLoads; }

    QCoro::Task<> loadPromotions();
    QCoro::Task<> newPromotion();
    QCoro::Task<> openPromotionEditor(Core::Json initial);
    QCoro::Task<> togglePromotionActive(Sale::PromotionRecord promotion, bool active);
    QCoro::Task<> deletePromotion(Sale::PromotionRecord promotion);
    QCoro::Task<> sharePromotion(Sale::PromotionRecord promotion);
    // A row menu's choice: "editar", "estados" (share) or "borrar"; any other choice does nothing.
    void runMenuChoice(const Sale::PromotionRecord &promotion, const QString &choice);
    // The choices of a line's menu for the signed-in role, in order (none for a cashier).
    QStringList menuChoices() const;

private:
    bool mayManage() const;
    QDate today() const;
    void redraw();
    void showLineMenu(const Sale::PromotionRecord &promotion, const QPoint &at);

    // Each flow calls a copy: a call may go on after the screen closed.
    PromotionsBackend m_promotions;
    SocialLinksStore m_links;
    const Core::Clock &m_clock;
    Core::SharedBusinessSession m_session;
    PromotionsServices m_services;
    PromotionsData m_data;
    int m_finishedLoads = 0;
    PromotionListModel *m_model = nullptr;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_actions{this};
    QPushButton *m_addButton = nullptr;
};

} // namespace Catalog::Ui
