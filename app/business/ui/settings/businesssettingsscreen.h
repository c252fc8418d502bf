/*
 * Declares the settings screen, which hosts the business options page, and the factory that
 * creates it for a session.
 */
#pragma once

#include "business/settings/businesssettingsbackend.h"
#include "business/ui/settings/configexportimport.h"
#include "core/session/businesssession.h"
#include "core/ui/app/hometabregistry.h"
#include "core/ui/kit/settings/settingshost.h"

namespace Core::Ui {
struct AppContext;
}

namespace Business::Ui {

class BusinessOptionsPage;

// The "Ajustes" tab of the master account: the business's settings pages.
class BusinessSettingsScreen final : public Core::Ui::SettingsHost
{
    Q_OBJECT
public:
    BusinessSettingsScreen(BusinessSettingsBackend settings, Core::SharedBusinessSession session,
                           ConfigTransferServices services, QWidget *parent = nullptr);

    BusinessOptionsPage *optionsPage() const { return m_options; }

private:
    // Set in the constructor and not replaced afterwards, so optionsPage() returns the same page
    // throughout.
    BusinessOptionsPage *m_options = nullptr;
};

// The returned factory refers to app, which must outlive it.
Core::Ui::TabScreenFactory businessSettingsTabScreen(Core::Ui::AppContext &app);

} // namespace Business::Ui
