#pragma once

#include "core/accounts/passwordchange.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Core {
class PasswordChangeFlag;
}

namespace Core::Ui {

class IconView;

// What the forced password change takes of the rest of the program.
struct PasswordChangeServices
{
    // Lowered once the new password is saved: the root view then moves on.
    Core::PasswordChangeFlag *flag = nullptr;
    // "Salir": signs out on this device only.
    std::function<QCoro::Task<>()> signOut;
};

// Shown instead of the businesses while the password-change flag is set: the user picks a new
// password that meets the rules before going on, or signs out.
class ForcedPasswordChangeScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSaveLimit{20000};

    ForcedPasswordChangeScreen(Core::PasswordChange change, PasswordChangeServices services,
                               QWidget *parent = nullptr);

    QCoro::Task<> saveNewPassword();
    void showPasswordChangeError(const QString &message, bool focusRepeat = false);
    // Tests shorten the 20-second limit.
    void setSaveLimit(std::chrono::milliseconds limit) { m_limit = limit; }

private:
    void updateRules();
    void clearError();
    void togglePasswordShown();

    Core::PasswordChange m_change;
    PasswordChangeServices m_services;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeat = nullptr;
    QToolButton *m_showPassword = nullptr;
    IconView *m_ruleIcons[3] = {};
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_signOut = nullptr;
    std::chrono::milliseconds m_limit = kSaveLimit;
    ScreenFlow m_saving{this};
    bool m_passwordShown = false;
};

} // namespace Core::Ui
