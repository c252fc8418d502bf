#pragma once

#include "core/accounts/passwordchange.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Core::Ui {

class IconView;

struct AppContext;

// Shown instead of the businesses while the password-change flag is set: the user picks a new
// password that meets the rules before going on, or signs out.
class ForcedPasswordChangeScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSaveLimit{20000};

    // `app` holds the password-change flag and serves "Salir".
    ForcedPasswordChangeScreen(Core::PasswordChange change, AppContext &app,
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
    AppContext &m_app;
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
