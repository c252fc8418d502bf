#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

class QWidget;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

struct AccountsContext;

// The local-store keys of the addresses the user agreed to remember and declined to remember.
inline QString rememberedEmailsKey()
{
    return QStringLiteral("login:correos");
}
inline QString declinedEmailsKey()
{
    return QStringLiteral("login:correos_no");
}

// The addresses under "login:correos", empty when absent.
QStringList loadRememberedEmails(const Core::LocalStore &store);

// Appends `address` to the list under `key` unless it is there already.
QCoro::Task<> appendEmailToList(Core::LocalStore &store, QString key, QString address);

// After a password sign-in is sent: the address in lower case waits for the offer, unless it is
// already remembered or declined.
void noteEmailToRemember(const Core::LocalStore &store, AccountsContext &accounts,
                         const QString &email);

// The suggestions under the e-mail field: remembered addresses containing the trimmed, lower-case
// text and not equal to it, in stored order (all of them for an empty field).
QStringList emailSuggestions(const QStringList &remembered, const QString &typed);

// Offers to remember the pending address (consuming it): "Sí" remembers it, "No" never offers it
// again, "Más tarde" stores nothing.
QCoro::Task<> offerToRememberEmail(Core::LocalStore &store, AccountsContext &accounts,
                                   QWidget *context);

} // namespace Core::Ui
