#pragma once

#include "business/team/teambackend.h"
#include "core/ui/kit/page/page.h"

#include <QString>

#include <vector>

namespace Business::Ui {

class TeamMembersPanel;

// One card of "Usuarios y permisos": a business the user owns and the logic object of its members.
struct OwnedBusinessTeam
{
    QString businessName;
    TeamBackend members;
};

// "Usuarios y permisos": for each business the user owns, in the order given, a card with the
// members of that business, each acting on its own.
class UsersAndPermissionsScreen final : public Core::Ui::Page
{
    Q_OBJECT
public:
    explicit UsersAndPermissionsScreen(std::vector<OwnedBusinessTeam> teams,
                                       QWidget *parent = nullptr);

    const QList<TeamMembersPanel *> &panels() const { return m_panels; }

private:
    QList<TeamMembersPanel *> m_panels;
};

} // namespace Business::Ui
