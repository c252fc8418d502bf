#pragma once

#include "core/accounts/passwordsignin.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

struct AccountsContext;

// What the sign-in screen takes of the rest of the program.
struct SignInServices
{
    // "¿Olvidaste tu contraseña?": the e-mailed code dialog, starting from the typed address.
    std::function<QCoro::Task<>(QWidget *context, QString startEmail)> openEmailCode;
    // Where the addresses the user agreed to remember are kept; none are offered without it.
    const Core::LocalStore *rememberedAddresses = nullptr;
};

// What the root view shows while nobody is signed in: sign-in with e-mail and password, sign-up,
// and the way to the e-mailed code. It never navigates: a sign-in makes the backend client report
// a session and the root view moves on.
class SignInScreen final : public QWidget
{
    Q_OBJECT
public:
    // `accounts` takes the address waiting for the offer to remember it.
    SignInScreen(Core::PasswordSignIn signIn, AccountsContext &accounts, SignInServices services,
                 QWidget *parent = nullptr);

    // "Entrar" (false) and "Crear cuenta" (true).
    QCoro::Task<> submitSignIn(bool signUp);
    bool isBusy() const { return m_submitting.running(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void togglePasswordShown();
    void updateSuggestions();
    void placeSuggestions();

    Core::PasswordSignIn m_signInCalls;
    AccountsContext &m_accounts;
    SignInServices m_services;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_showPassword = nullptr;
    QPushButton *m_signIn = nullptr;
    QPushButton *m_signUp = nullptr;
    QPushButton *m_forgot = nullptr;
    QListWidget *m_suggestions = nullptr;
    QWidget *m_emailField = nullptr;
    QStringList m_remembered;
    ScreenFlow m_submitting{this};
    bool m_passwordShown = false;
};

} // namespace Core::Ui
