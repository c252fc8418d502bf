#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace Core {
class PasswordChangeFlag;
}

namespace Core::Ui {

class MainFrame;
class Navigator;

// Tells the root view that the backend client reported an authentication event (its content is not
// used: the view asks whether a session exists).
class AuthEventNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void authEvent();
};

// What the root view reads to choose its home.
struct RootInputs
{
    // The tenant of the public booking page named in the launch address; when present nothing else
    // is ever shown.
    std::optional<QString> bookingTenantId;
    // Whether the backend client holds a current session.
    std::function<bool()> hasSession;
    AuthEventNotifier *authEvents = nullptr;
    Core::PasswordChangeFlag *passwordChange = nullptr;
    // Runs each time the signed-in part (password gate) is shown for a signed-in user.
    std::function<void()> signedInShown;
};

// Builders of the pages the root view can show as its home.
struct RootPages
{
    std::function<QWidget *(const QString &tenantId)> booking;
    std::function<QWidget *()> signIn;
    std::function<QWidget *()> passwordChange;
    std::function<QWidget *()> businesses;
};

// The application's root: the frame (update banner, activity watcher, navigator, dialogs, notices,
// lock) and the choice of the navigator's home: booking page, sign-in, forced password change or
// the user's businesses. The choice is made again at every authentication event and flag change; a
// page is rebuilt only when the choice changes (a token refresh keeps the businesses screen as it
// is).
class RootView : public QWidget
{
    Q_OBJECT
public:
    enum class Home { None, Booking, SignIn, PasswordChange, Businesses };

    RootView(RootInputs inputs, RootPages pages, QWidget *parent = nullptr);

    MainFrame *frame() const { return m_frame; }
    Navigator *navigator() const;
    Home home() const { return m_home; }

    static QString title();

public slots:
    void authEventReceived();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Home chooseHome() const;
    void evaluate();

    RootInputs m_inputs;
    RootPages m_pages;
    MainFrame *m_frame = nullptr;
    Home m_home = Home::None;
};

} // namespace Core::Ui
