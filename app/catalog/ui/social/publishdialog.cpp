#include "catalog/ui/social/publishdialog.h"

#include "catalog/social/sociallinksstore.h"
#include "catalog/ui/social/sociallinksdialog.h"
#include "catalog/ui/social/statuscard.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "core/ui/platform/urlopening.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

std::optional<QString> askPngSavePath(QWidget *context, QString suggestedName)
{
    Core::Ui::FileChoice choice;
    choice.filter = u"Imagen PNG (*.png)"_s;
    choice.folder = Core::Ui::FileFolder::Documents;
    choice.suggestedName = std::move(suggestedName);
    choice.save = true;
    return Core::Ui::chooseFileNow(context, choice);
}

QCoro::Task<> showNoInternetNotice(QWidget *context)
{
    auto *content = new QWidget;
    content->setObjectName(u"noInternetContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new Core::Ui::IconView(Core::Ui::icon(Core::Ui::Icon::WifiOff,
                                                            &Core::Ui::ColorScheme::onSurface, 40),
                                             40, content),
                      0, Qt::AlignHCenter);
    column->addWidget(Core::Ui::makeDialogTitle(u"No hay acceso a Internet"_s, content));
    auto *text =
        new QLabel(u"Conéctate a Internet para publicar en tus redes sociales."_s, content);
    text->setWordWrap(true);
    text->setFixedWidth(340);
    column->addWidget(text);
    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *ok =
        Core::Ui::addDialogButton(row, u"Entendido"_s, u"noInternetOk"_s, true, content);
    column->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    Core::Ui::submitOnEnter([content] { Core::Ui::closeDialog(content); }, content);
    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"noInternetDialog"_s});
    co_await shown;
}

namespace {

// "¿Dónde quieres compartir en …?": the application or the browser; nothing when dismissed.
QCoro::Task<std::optional<QString>> chooseAppOrBrowser(QWidget *context, SocialNetwork network,
                                                       ShareLinks links)
{
    const QString label = networkLabel(network);
    auto *content = new QWidget;
    content->setObjectName(u"appOrBrowserContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        Core::Ui::makeDialogTitle(u"¿Dónde quieres compartir en "_s + label + u"?"_s, content));
    auto *app = new QPushButton(u"Aplicación de "_s + label, content);
    app->setObjectName(u"shareInApp"_s);
    auto *web = new QPushButton(u"Navegador\n"_s + links.web, content);
    web->setObjectName(u"shareInBrowser"_s);
    column->addWidget(app);
    column->addWidget(web);
    QObject::connect(
        app, &QPushButton::clicked, content,
        [content, a = links.app.value_or(QString())] { Core::Ui::closeDialogWith(content, a); });
    QObject::connect(web, &QPushButton::clicked, content,
                     [content, w = links.web] { Core::Ui::closeDialogWith(content, w); });
    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"appOrBrowserDialog"_s});
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toString();
}

} // namespace

// Builds the card on the left and the description with the network buttons on the right. The card,
// the text box and m_networksLayout must all exist before the final calls that fill them.
PublishToStatusScreen::PublishToStatusScreen(Core::SharedBusinessSession session,
                                             SocialLinksStore &store, SocialLinks links,
                                             QString picture, QString description,
                                             PublishServices services, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_store(store), m_links(std::move(links)),
      m_services(std::move(services))
{
    setObjectName(u"publishToStatus"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Core::Ui::makeDialogTitle(u"Publicar en estados"_s, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    // The widths depend on each other: the body is fixed at 620 and the scroll area is at least
    // 640 wide, which leaves room for a vertical scroll bar.
    body->setFixedWidth(620);
    auto *row = new QHBoxLayout(body);
    row->setSpacing(16);
    m_card = new StatusCard(Core::businessName(*m_session),
                            picture.isEmpty() ? QImage() : QImage(picture), body);
    row->addWidget(m_card, 0, Qt::AlignTop);
    auto *side = new QWidget(body);
    side->setFixedWidth(320);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    // The hint appears for an empty path and also for a file that cannot be read as an image,
    // since both leave the card without a photo.
    if (picture.isEmpty() || QImage(picture).isNull()) {
        auto *noPhoto =
            new QLabel(u"Sin foto: agrégala al editar el artículo en el Catálogo."_s, side);
        noPhoto->setWordWrap(true);
        column->addWidget(noPhoto);
    }
    column->addWidget(new QLabel(u"Descripción"_s, side));
    m_description = new QPlainTextEdit(description, side);
    m_description->setObjectName(u"publishDescription"_s);
    // Sizes the box by the font so that about 6 to 12 lines fit. With a line spacing of 16 the
    // height runs from 108 to 204 pixels, the extra 12 allowing for the frame and margins.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(line * 6 + 12);
    m_description->setMaximumHeight(line * 12 + 12);
    column->addWidget(m_description);
    column->addSpacing(12);
    m_networks = new QWidget(side);
    m_networksLayout = new QVBoxLayout(m_networks);
    m_networksLayout->setContentsMargins(0, 0, 0, 0);
    m_networksLayout->setSpacing(6);
    column->addWidget(m_networks);
    column->addStretch();
    row->addWidget(side, 0, Qt::AlignTop);
    scroll->setWidget(body);
    scroll->setMinimumSize(640, 420);
    outer->addWidget(scroll, 1);
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *close =
        Core::Ui::addDialogButton(buttons, u"Cerrar"_s, u"publishClose"_s, false, this);
    outer->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { Core::Ui::closeDialog(this); });
    // Text given to the constructor of the box raises no textChanged here, because the connection
    // is made afterwards. The card therefore gets its first text directly, and later edits reach
    // it through the signal.
    m_card->setText(description);
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_card->setText(m_description->toPlainText()); });
    rebuildNetworks();
}

// Empties the area and fills it again from m_links, with either one button per offered network or,
// when there is none, a button that leads to the link settings.
void PublishToStatusScreen::rebuildNetworks()
{
    while (QLayoutItem *item = m_networksLayout->takeAt(0)) {
        // Deletion is deferred because the settings button itself can lead to this rebuild, and it
        // must outlive the handling of its own click.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<SocialNetwork> offered = offeredNetworks(m_links);
    if (offered.isEmpty()) {
        m_networksLayout->addWidget(
            new QLabel(u"No hay redes sociales configuradas."_s, m_networks));
        m_networksLayout->addSpacing(8);
        auto *configure = new QPushButton(u"Configurar redes sociales"_s, m_networks);
        configure->setObjectName(u"publishConfigure"_s);
        Core::Ui::setButtonKind(configure, Core::Ui::ButtonKind::Filled);
        connect(configure, &QPushButton::clicked, this, [this] { editSocialLinksAndReload(); });
        m_networksLayout->addWidget(configure);
        return;
    }
    for (SocialNetwork network : offered) {
        auto *button = new QPushButton(networkStatusName(network), m_networks);
        button->setObjectName(u"publish_"_s + networkValue(network));
        Core::Ui::setButtonKind(button, Core::Ui::ButtonKind::Filled);
        connect(button, &QPushButton::clicked, this,
                [this, network] { publishToSocialStatus(network); });
        m_networksLayout->addWidget(button);
    }
}

QCoro::Task<> PublishToStatusScreen::editSocialLinksAndReload()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    auto editing = editSocialLinks(this, m_store, m_session);
    co_await editing;
    if (!flow.alive())
        co_return;
    m_links = m_store.loadSocialLinks(Core::tenantId(*m_session));
    rebuildNetworks();
}

QCoro::Task<> PublishToStatusScreen::publishToSocialStatus(SocialNetwork network)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (m_services.hasInternet) {
        auto probing = m_services.hasInternet();
        const bool online = co_await probing;
        if (!flow.alive())
            co_return;
        if (!online) {
            auto notice = showNoInternetNotice(this);
            co_await notice;
            co_return;
        }
    }
    const QByteArray png = m_card->renderPng();
    const QString description = m_description->toPlainText();
    QGuiApplication::clipboard()->setText(description);
    const ShareLinks links = socialShareLinks(network, m_links, description);
    Core::Ui::UrlOpening *launcher = m_services.launcher;
    bool appOpens = false;
    if ((network == SocialNetwork::Facebook || network == SocialNetwork::Instagram) && links.app &&
        launcher) {
        auto asking = launcher->canOpen(QUrl(*links.app));
        appOpens = co_await asking;
    }
    if (!flow.alive())
        co_return;
    QString target = links.web;
    if (appOpens) {
        auto choosing = chooseAppOrBrowser(this, network, links);
        const std::optional<QString> chosen = co_await choosing;
        if (!flow.alive() || !chosen)
            co_return;
        target = *chosen;
    }
    if (launcher && !launcher->open(QUrl(target)) && target != links.web)
        launcher->open(QUrl(links.web));
    if (!flow.alive())
        co_return;
    auto asking =
        Core::Ui::confirm(this, u"La descripción quedó copiada: pégala en tu publicación de "_s +
                                    networkLabel(network) +
                                    u".\n\n¿Guardar un duplicado de la imagen en este equipo?"_s);
    const bool keep = co_await asking;
    if (!flow.alive())
        co_return;
    if (keep && m_services.chooseSavePath) {
        const QString suggested = u"estado-%1.png"_s.arg(QDateTime::currentMSecsSinceEpoch());
        if (const auto path = m_services.chooseSavePath(this, suggested)) {
            QFile file(*path);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
                Core::Ui::showNotice(this, u"No se pudo guardar la imagen."_s);
        }
    }
    if (flow.alive())
        Core::Ui::closeDialog(this);
}

// Creates the screen and finishes when its dialog closes, so the caller can await the whole visit.
QCoro::Task<> PublishToStatusScreen::show(QWidget *context, Core::SharedBusinessSession session,
                                          SocialLinksStore &store, SocialLinks links,
                                          QString picture, QString description,
                                          PublishServices services)
{
    auto *dialog =
        new PublishToStatusScreen(std::move(session), store, std::move(links), std::move(picture),
                                  std::move(description), std::move(services));
    auto shown =
        Core::Ui::showDialog(context, dialog, {.dismissible = true, .name = u"publishDialog"_s});
    co_await shown;
}

} // namespace Catalog::Ui
