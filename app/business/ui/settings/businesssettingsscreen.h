#pragma once

#include "core/session/businesssession.h"
#include "core/ui/app/hometabregistry.h"
#include "core/ui/kit/settings/settingshost.h"

namespace Backend {
class BackendClient;
}

namespace Business::Ui {

class BusinessOptionsPage;

// The "Ajustes" tab of the master account: the business's settings pages.
class BusinessSettingsScreen final : public Core::Ui::SettingsHost
{
    Q_OBJECT
public:
    BusinessSettingsScreen(Backend::BackendClient &backend, Core::SharedBusinessSession session,
                           QWidget *parent = nullptr);

    BusinessOptionsPage *optionsPage() const { return m_options; }

private:
    BusinessOptionsPage *m_options = nullptr;
};

Core::Ui::TabScreenFactory businessSettingsTabScreen(Backend::BackendClient &backend);

} // namespace Business::Ui
