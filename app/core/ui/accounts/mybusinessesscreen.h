#pragma once

#include "core/accounts/businessdirectory.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Core::Ui {

struct AccountsContext;
struct AppContext;

// "Mis negocios": the businesses in which the signed-in user has a role. Opens one (register choice
// and home shell), creates a new one from a business type, and leads to the overviews, the team
// members and, for the service operator, the operator console.
class MyBusinessesScreen final : public QWidget
{
    Q_OBJECT
public:
    enum class LoadState { Pending, Failed, Loaded };

    // `app` and `accounts` are what the screen leads to: the register choice and the home shell,
    // sign-out, the remembered e-mail and the pages other modules lend.
    MyBusinessesScreen(Core::BusinessDirectory directory, AppContext &app,
                       AccountsContext &accounts, QWidget *parent = nullptr);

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

    Core::BusinessDirectory m_directory;
    AppContext &m_app;
    AccountsContext &m_accounts;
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
