#include "business/ui/settings/businesssettingsscreen.h"

#include "business/ui/settings/businessoptionspage.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

BusinessSettingsScreen::BusinessSettingsScreen(Backend::BackendClient &backend,
                                               Core::SharedBusinessSession session, QWidget *parent)
    : SettingsHost(parent)
{
    setTitle(u"Ajustes"_s);
    m_options = new BusinessOptionsPage(backend, std::move(session));
    addPage(m_options);
}

Core::Ui::TabScreenFactory businessSettingsTabScreen(Backend::BackendClient &backend)
{
    Backend::BackendClient *client = &backend;
    return [client](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                    Core::Ui::HomeShellActions) -> QWidget * {
        return new BusinessSettingsScreen(*client, session);
    };
}

} // namespace Business::Ui
