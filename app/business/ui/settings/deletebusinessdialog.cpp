/*
 * Asks for an e-mail and a password in a dialog and hands them back through a coroutine. The
 * submit handler copies the typed texts into an optional it shares with the coroutine and then
 * closes the dialog, which wakes the coroutine to return that copy. A dialog closed without a
 * value gives nullopt.
 */
#include "business/ui/settings/deletebusinessdialog.h"

#include "business/ui/settings/dialogroom.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Business::Ui {

QCoro::Task<std::optional<DeletionProof>> askDeletionProof(QWidget *context, QString businessName)
{
    auto *content = new QWidget;
    content->setObjectName(u"deleteBusinessContent"_s);
    // 420 needs a window at least 524 wide; at 400 the room is 400 - 96 - 8 = 296, and that
    // becomes the width.
    content->setFixedWidth(dialogContentWidth(context, 420));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        Core::Ui::makeDialogTitle(u"Eliminar \""_s + businessName + u"\""_s, content));
    column->addWidget(new QLabel(u"Correo"_s));
    auto *email = new QLineEdit;
    email->setObjectName(u"deleteEmail"_s);
    column->addWidget(email);
    column->addWidget(new QLabel(u"Contraseña"_s));
    auto *password = new QLineEdit;
    password->setObjectName(u"deletePassword"_s);
    password->setEchoMode(QLineEdit::Password);
    column->addWidget(password);

    // The typed texts are read once, when the dialog closes with them.
    const auto proof = std::make_shared<std::optional<DeletionProof>>();
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"deleteCancel"_s, false, content);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    QPushButton *submit =
        Core::Ui::addDialogButton(buttons, u"Eliminar negocio"_s, u"deleteSubmit"_s, true, content);
    // The copy is made before the close, so the coroutine reads `proof` and not the fields.
    // Neither text is checked here: fields left blank come back as empty strings in an engaged
    // result.
    QObject::connect(submit, &QPushButton::clicked, content, [content, email, password, proof] {
        *proof = DeletionProof{email->text().trimmed(), password->text()};
        Core::Ui::closeDialogYes(content);
    });
    column->addLayout(buttons);

    auto shown = Core::Ui::showDialog(context, content, {.name = u"deleteBusinessDialog"_s});
    const std::optional<QVariant> value = co_await shown;
    if (!value)
        co_return std::nullopt;
    co_return *proof;
}

} // namespace Business::Ui
