#include "business/ui/team/usersandpermissionsscreen.h"

#include "business/ui/team/teammemberspanel.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

UsersAndPermissionsScreen::UsersAndPermissionsScreen(std::vector<OwnedBusinessTeam> teams,
                                                     QWidget *parent)
    : Core::Ui::Page(parent)
{
    setObjectName(u"usersAndPermissionsScreen"_s);
    setTitle(u"Usuarios y permisos"_s);
    QToolButton *back = showBack(u"Atrás"_s);
    back->setObjectName(u"usersBack"_s);
    connect(this, &Page::backRequested, this, [this] {
        if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(this))
            navigator->pop();
    });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *intro = new QLabel(
        u"Crea aquí los correos de tu equipo con su contraseña, o autoriza uno que ya tenga cuenta, y su rol. Un cajero solo ve y vende en el negocio donde lo autorices."_s,
        content);
    intro->setObjectName(u"usersIntro"_s);
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (OwnedBusinessTeam &team : teams) {
        auto *card = new QFrame(content);
        card->setObjectName(u"businessTeamCard"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(16, 16, 16, 16);
        auto *panel = new TeamMembersPanel(std::move(team.members), team.businessName, card);
        inside->addWidget(panel);
        m_panels.append(panel);
        column->addWidget(card);
    }
    column->addStretch();
    scroll->setWidget(content);
    setBody(scroll);
}

} // namespace Business::Ui
