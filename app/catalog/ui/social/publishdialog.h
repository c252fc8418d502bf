#pragma once

#include "catalog/social/socialnetworks.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QVBoxLayout;

namespace Catalog {
class SocialLinksStore;
} // namespace Catalog
namespace Core::Ui {
class UrlOpening;
}

namespace Catalog::Ui {

class StatusCard;

// What publishing needs of the device besides the links: the connectivity probe (empty = treated as
// online), the launcher, and where to save a copy of the card (empty = no copy offered).
struct PublishServices
{
    std::function<QCoro::Task<bool>()> hasInternet;
    Core::Ui::UrlOpening *launcher = nullptr;
    // Asks where to save the card; the chosen path or nothing.
    std::function<std::optional<QString>(QWidget *context, QString suggestedName)> chooseSavePath;
};

// The desktop's file-save dialog for the card: one file type "Imagen PNG"; nothing when cancelled.
std::optional<QString> askPngSavePath(QWidget *context, QString suggestedName);

// "No hay acceso a Internet": completes when closed.
QCoro::Task<> showNoInternetNotice(QWidget *context);

// "Publicar en estados": the card, the editable description and one button per configured network.
class PublishToStatusScreen final : public QWidget
{
    Q_OBJECT
public:
    PublishToStatusScreen(Core::SharedBusinessSession session, SocialLinksStore &store,
                          SocialLinks links, QString picture, QString description,
                          PublishServices services, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, Core::SharedBusinessSession session,
                              SocialLinksStore &store, SocialLinks links, QString picture,
                              QString description, PublishServices services);

    const StatusCard &card() const { return *m_card; }
    QCoro::Task<> publishToSocialStatus(SocialNetwork network);
    QCoro::Task<> editSocialLinksAndReload();

private:
    void rebuildNetworks();

    Core::SharedBusinessSession m_session;
    SocialLinksStore &m_store;
    SocialLinks m_links;
    PublishServices m_services;
    StatusCard *m_card = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QWidget *m_networks = nullptr;
    QVBoxLayout *m_networksLayout = nullptr;
    Core::Ui::ScreenFlow m_flows{this};
};

} // namespace Catalog::Ui
