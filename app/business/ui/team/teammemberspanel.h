#pragma once

#include "business/team/teambackend.h"
#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Business::Ui {

// The members of one business for its master account: each member's e-mail with a role list and a
// remove button (the owner's line is locked), "Crear correo" for a new login with its password and
// "Autorizar existente" for an account that already exists. Loads when first shown and after every
// change that reached the backend; the backend refuses what the caller may not do.
class TeamMembersPanel final : public QWidget
{
    Q_OBJECT
public:
    TeamMembersPanel(TeamBackend team, const QString &title, QWidget *parent = nullptr);

    const Core::Json &members() const { return m_members; }
    int finishedLoads() const { return m_finishedLoads; }

    QCoro::Task<> loadTeamMembers();
    QCoro::Task<> changeMemberRole(Core::Json member, QString role);
    QCoro::Task<> removeTeamMember(Core::Json member);
    QCoro::Task<> createTeamAccount();
    QCoro::Task<> authorizeExistingUser();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    QCoro::Task<> reloadAfter(QCoro::Task<> action, std::optional<QString> successText);

    TeamBackend m_team;
    Core::Json m_members = Core::Json::array();
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_list = nullptr;
    bool m_loadedOnce = false;
    int m_finishedLoads = 0;
    Core::Ui::ScreenFlow m_loading{this};
    Core::Ui::ScreenFlow m_actions{this};
};

} // namespace Business::Ui
