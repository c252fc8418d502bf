#pragma once

#include "core/accounts/businessdirectory.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Core::Ui {

// What "Mis negocios" takes of the rest of the program, over objects that outlive the screen. A
// member left empty leaves its place empty or does nothing.
struct MyBusinessesServices
{
    // The balance overview of all the user's businesses; `identity` changes with their number.
    std::function<QWidget *(const Json &businesses, const QString &identity)> balancePanel;
    // The monthly net of the businesses the user manages (rows of role admin or gerente).
    std::function<QWidget *(const Json &managed, const QString &identity)> monthlyNetPanel;
    // The service operator's console, as a full page.
    std::function<QWidget *()> operatorConsole;
    // The team members of the businesses the user owns (rows of role admin), as a full page.
    std::function<QWidget *(const Json &owned)> usersAndPermissions;
    // The register choice and the business's home shell above `screen`; yields once the shell
    // closed, and whether the choice ran without failure (a failure is shown on `screen`).
    std::function<QCoro::Task<bool>(QWidget *screen, Json business)> openBusiness;
    // "Salir": signs out on this device.
    std::function<QCoro::Task<>()> signOut;
    // The offer to remember the address of the password sign-in that led here, if one waits.
    std::function<QCoro::Task<>(QWidget *context)> offerToRememberEmail;
    // Whether the run asked to open the operator console by itself; asking consumes the request.
    std::function<bool()> takeConsoleRequest;
};

// "Mis negocios": the businesses in which the signed-in user has a role. Opens one (register choice
// and home shell), creates a new one from a business type, and leads to the overviews, the team
// members and, for the service operator, the operator console.
class MyBusinessesScreen final : public QWidget
{
    Q_OBJECT
public:
    enum class LoadState { Pending, Failed, Loaded };

    MyBusinessesScreen(Core::BusinessDirectory directory, MyBusinessesServices services,
                       QWidget *parent = nullptr);

    LoadState loadState() const { return m_state; }
    const Json &businesses() const { return m_rows; }
    // How many reads of the list have finished (each return from a business starts one).
    int completedLoads() const { return m_completedLoads; }

    // Reads the businesses again (the kept copy stands in when the backend can't be reached).
    QCoro::Task<> reload();
    QCoro::Task<> openBusiness(Json row);
    QCoro::Task<> createBusiness();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> askOperator(bool openConsole);
    QCoro::Task<> firstShown();
    void rebuildBody();
    void updateTitleButtons();
    void updateNewBusinessButtons(bool busy);
    QWidget *buildList();
    QWidget *newBusinessButton(QWidget *parent);
    QWidget *centred(QWidget *content);
    void pushPage(QWidget *page);

    // Each flow calls a copy: a call may go on after the screen closed.
    Core::BusinessDirectory m_directory;
    MyBusinessesServices m_services;
    QToolButton *m_operatorButton = nullptr;
    QPushButton *m_usersButton = nullptr;
    QToolButton *m_signOutButton = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    LoadState m_state = LoadState::Pending;
    Json m_rows = Json::array();
    QString m_failure;
    bool m_isOperator = false;
    bool m_shownOnce = false;
    int m_completedLoads = 0;
    ScreenFlow m_loads{this};
    ScreenFlow m_operatorCheck{this};
    ScreenFlow m_opening{this};
    ScreenFlow m_creating{this};
};

} // namespace Core::Ui
