#pragma once

#include "core/json/row.h"
#include "core/ui/kit/page/page.h"

namespace Backend {
class BackendClient;
}

namespace Business::Ui {

class TeamMembersPanel;

// "Usuarios y permisos": for each business the user owns (rows with `tenant_id` and `nombre`, in
// the order given), a card with the members of that business, each acting on its own.
class UsersAndPermissionsScreen final : public Core::Ui::Page
{
    Q_OBJECT
public:
    UsersAndPermissionsScreen(Backend::BackendClient &backend, const Core::Json &businesses,
                              QWidget *parent = nullptr);

    const QList<TeamMembersPanel *> &panels() const { return m_panels; }

private:
    QList<TeamMembersPanel *> m_panels;
};

} // namespace Business::Ui
