#pragma once

#include "core/session/pinunlock.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace Core::Ui {

class IconView;
class OutlinedField;

// The register's lock screen: an opaque surface over the window that asks for a new PIN, the PIN or
// the account password, or lets another user sign in. The decisions are PinUnlock's; this widget
// only shows them. Built anew each time the lock shows, so it checks the PIN state again.
class PinLockScreen final : public QWidget
{
    Q_OBJECT
public:
    // `email` is the signed-in user's address (shown under the title); `switchUser` runs for
    // "Cambiar de usuario".
    PinLockScreen(std::shared_ptr<Core::PinUnlock> unlock, QString email,
                  std::function<void()> switchUser, QWidget *parent = nullptr);
    ~PinLockScreen() override;

    // Nothing until the opening check decided.
    std::optional<Core::PinLockMode> mode() const { return m_mode; }
    bool busy() const { return m_attempts.running(); }
    // The main button's action (Enter runs it too): one unlock attempt, none while one runs.
    void submitPin();
    // "Usar mi contraseña": the main field takes the account password; its text and the error stay.
    void usePassword();
    void focusMainInput();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> checkPinConfigured();
    QCoro::Task<> runAttempt();
    void applyMode(Core::PinLockMode mode);
    void setError(const std::optional<QString> &error);
    QLineEdit *mainInput() const;
    void restyle();

    std::shared_ptr<Core::PinUnlock> m_unlock;
    std::function<void()> m_switchUser;
    std::optional<Core::PinLockMode> m_mode;
    ScreenFlow m_check{this};
    ScreenFlow m_attempts{this};

    QStackedLayout *m_pages = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_form = nullptr;
    IconView *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_instruction = nullptr;
    QLineEdit *m_pinInput = nullptr;
    QLineEdit *m_passwordInput = nullptr;
    QLineEdit *m_repeatInput = nullptr;
    OutlinedField *m_pinField = nullptr;
    OutlinedField *m_passwordField = nullptr;
    OutlinedField *m_repeatField = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_usePassword = nullptr;
    QPushButton *m_switchUserButton = nullptr;
};

} // namespace Core::Ui
