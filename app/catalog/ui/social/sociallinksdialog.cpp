#include "catalog/ui/social/sociallinksdialog.h"

#include "catalog/social/sociallinksstore.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

QCoro::Task<> editSocialLinks(QWidget *context, SocialLinksStore &store,
                              Core::SharedBusinessSession session)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(context);
    const QString tenant = Core::tenantId(*session);
    const SocialLinks stored = store.loadSocialLinks(tenant);

    auto *content = new QWidget;
    content->setObjectName(u"socialLinksContent"_s);
    content->setFixedWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Redes sociales"_s, content));
    column->addWidget(new QLabel(u"Se guardan solo en este equipo."_s, content));
    auto *whatsapp = new QLineEdit(stored.value(u"whatsapp"_s), content);
    whatsapp->setObjectName(u"socialWhatsapp"_s);
    whatsapp->setPlaceholderText(u"10 dígitos, p. ej. 5512345678"_s);
    whatsapp->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9 +-]*"_s), whatsapp));
    column->addWidget(new Core::Ui::OutlinedField(u"Número de WhatsApp"_s, whatsapp, content));
    auto *whatsappNote = new QLabel(content);
    whatsappNote->setObjectName(u"socialWhatsappNote"_s);
    whatsappNote->setWordWrap(true);
    Core::Ui::setTextRole(whatsappNote, Core::Ui::TextRole::BodySmall);
    column->addWidget(whatsappNote);
    auto *facebook = new QLineEdit(stored.value(u"facebook"_s), content);
    facebook->setObjectName(u"socialFacebook"_s);
    column->addWidget(
        new Core::Ui::OutlinedField(u"Página de Facebook (enlace o nombre)"_s, facebook, content));
    auto *instagram = new QLineEdit(stored.value(u"instagram"_s), content);
    instagram->setObjectName(u"socialInstagram"_s);
    column->addWidget(
        new Core::Ui::OutlinedField(u"Usuario de Instagram (@usuario)"_s, instagram, content));
    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(row, u"Cancelar"_s, u"socialCancel"_s, false, content);
    QPushButton *save =
        Core::Ui::addDialogButton(row, u"Guardar"_s, u"socialSave"_s, true, content);
    column->addLayout(row);

    const auto check = [whatsapp, whatsappNote, save] {
        const WhatsappFieldCheck result = checkWhatsappField(whatsapp->text());
        save->setEnabled(result.valid);
        whatsappNote->setText(result.valid ? result.help : result.error);
        whatsappNote->setVisible(!whatsappNote->text().isEmpty());
        Core::Ui::setTextTone(whatsappNote, result.valid ? Core::Ui::TextTone::Variant
                                                         : Core::Ui::TextTone::Error);
    };
    check();
    QObject::connect(whatsapp, &QLineEdit::textChanged, content, check);
    // The texts are read before the dialog goes away.
    auto typed = std::make_shared<SocialLinks>();
    const auto submit = [content, save, typed, whatsapp, facebook, instagram] {
        if (!save->isEnabled())
            return;
        *typed = socialLinksFromFields(whatsapp->text(), facebook->text(), instagram->text());
        Core::Ui::closeDialogWith(content, true);
    };
    for (QLineEdit *field : {whatsapp, facebook, instagram})
        QObject::connect(field, &QLineEdit::returnPressed, content, submit);
    QObject::connect(save, &QPushButton::clicked, content, submit);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    whatsapp->setFocus();

    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"socialLinksDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    if (!result)
        co_return;
    auto saving = store.saveSocialLinks(tenant, *typed);
    QString outcome = u"Redes guardadas en este equipo"_s;
    try {
        co_await saving;
    } catch (const std::exception &failure) {
        outcome = Core::translateBackendError(failure);
    }
    if (flow.shown())
        Core::Ui::showNotice(flow.screen(), outcome);
}

} // namespace Catalog::Ui
