/*
 * Keeps two address lists in the local store, remembered and declined, and moves an address into
 * one of them by asking the user. A sign-in first parks its address in the shared accounts
 * context; a later call takes it from there, shows the dialog and stores the answer. The
 * remembered list also feeds the suggestions under the e-mail field. An address in either list is
 * not parked again, so the question is not repeated for it.
 */
#include "core/ui/accounts/rememberemail.h"

#include "core/store/localstore.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QStringList loadRememberedEmails(const Core::LocalStore &store)
{
    return store.getTextList(rememberedEmailsKey()).value_or(QStringList{});
}

// The key and address are taken by value so that they live in the coroutine while the write is
// awaited; the store is a reference and must outlive it. The list keeps its order, with new
// addresses at the end.
QCoro::Task<> appendEmailToList(Core::LocalStore &store, QString key, QString address)
{
    QStringList list = store.getTextList(key).value_or(QStringList{});
    if (list.contains(address))
        co_return;
    list << address;
    co_await store.setTextList(key, list);
}

// Lower case makes the lookups independent of how the address was typed, since contains compares
// case exactly. The pending address is overwritten or cleared on every call, so one left by an
// earlier attempt cannot be offered after this one.
void noteEmailToRemember(const Core::LocalStore &store, AccountsContext &accounts,
                         const QString &email)
{
    const QString address = email.toLower();
    const bool known =
        store.getTextList(rememberedEmailsKey()).value_or(QStringList{}).contains(address) ||
        store.getTextList(declinedEmailsKey()).value_or(QStringList{}).contains(address);
    if (known || address.isEmpty())
        accounts.pendingEmailToRemember.reset();
    else
        accounts.pendingEmailToRemember = address;
}

// Typing " Ana" searches for "ana" anywhere in an address, not only at its start. A fully typed
// address drops out, as there is nothing left to complete.
QStringList emailSuggestions(const QStringList &remembered, const QString &typed)
{
    const QString query = typed.trimmed().toLower();
    QStringList options;
    for (const QString &address : remembered) {
        if (address.contains(query) && address != query)
            options << address;
    }
    return options;
}

QCoro::Task<> offerToRememberEmail(Core::LocalStore &store, AccountsContext &accounts,
                                   QWidget *context)
{
    // The exchange empties the pending address before anything is awaited, so a second call made
    // while the dialog is open finds nothing to offer.
    const std::optional<QString> pending =
        std::exchange(accounts.pendingEmailToRemember, std::nullopt);
    if (!pending)
        co_return;
    const QString address = *pending;

    auto *content = new QWidget;
    content->setObjectName(u"rememberEmail"_s);
    content->setFixedWidth(
        420); // as wide as the other account dialogs, not as narrow as its wrapped title
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(
        makeDialogTitle(u"¿Desea guardar su correo para inicio de sesión?"_s, content));
    auto *body =
        new QLabel(address + u"\n\n"_s +
                   u"Se guarda solo en este equipo para autocompletar el correo al entrar."_s);
    body->setObjectName(u"rememberEmailText"_s);
    body->setWordWrap(true);
    setTextRole(body, TextRole::Body);
    column->addWidget(body);
    QHBoxLayout *row = makeButtonRow();
    // The answer strings are internal values compared after the dialog closes; they must match the
    // comparisons at the end of this function.
    const struct
    {
        const char16_t *text;
        const char16_t *name;
        const char16_t *answer;
        bool main;
    } buttons[] = {{u"Más tarde", u"rememberLater", u"tarde", false},
                   {u"No", u"rememberNo", u"no", false},
                   {u"Sí", u"rememberYes", u"si", true}};
    for (const auto &b : buttons) {
        QPushButton *button = addDialogButton(row, QString::fromUtf16(b.text),
                                              QString::fromUtf16(b.name), b.main, content);
        if (!b.main)
            setButtonKind(button, ButtonKind::Text);
        const QString answer = QString::fromUtf16(b.answer);
        QObject::connect(button, &QPushButton::clicked, content,
                         [content, answer] { closeDialogWith(content, answer); });
    }
    column->addLayout(row);

    DialogOptions options;
    // The user has to press one of the three buttons.
    options.dismissible = false;
    options.name = u"rememberEmailDialog"_s;
    auto shown = showDialog(context, content, options);
    const std::optional<QVariant> answer = co_await shown;
    // A dialog that ends without an answer counts as "Más tarde": neither list changes, and the
    // next sign-in with this address can raise the offer again.
    const QString choice = answer ? answer->toString() : u"tarde"_s;
    // The store outlives every screen, so the answer is kept even when the screen closed meanwhile.
    if (choice == u"si")
        co_await appendEmailToList(store, rememberedEmailsKey(), address);
    else if (choice == u"no")
        co_await appendEmailToList(store, declinedEmailsKey(), address);
}

} // namespace Core::Ui
