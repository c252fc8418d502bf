/*
 * Assembles the settings tab with a single page and offers a factory that builds the screen for a
 * session from the application's context.
 */
#include "business/ui/settings/businesssettingsscreen.h"

#include "business/ui/settings/businessoptionspage.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/platform/platformservices.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

BusinessSettingsScreen::BusinessSettingsScreen(BusinessSettingsBackend settings,
                                               Core::SharedBusinessSession session,
                                               ConfigTransferServices services, QWidget *parent)
    : SettingsHost(parent)
{
    setTitle(u"Ajustes"_s);
    m_options = new BusinessOptionsPage(settings, std::move(session), services);
    addPage(m_options);
}

Core::Ui::TabScreenFactory businessSettingsTabScreen(Core::Ui::AppContext &app)
{
    // The factory keeps this pointer, so the context must outlive it. Its members are read when a
    // tab is built, not when the factory is made.
    Core::Ui::AppContext *context = &app;
    return [context](const Core::SharedBusinessSession &session, Core::Ui::TabContext &,
                     Core::Ui::HomeShellActions) -> QWidget * {
        // Without a platform there are no file dialogs: exporting then ends at the clipboard, and
        // importing relies on pasted text.
        Core::Ui::FileDialogs *dialogs =
            context->platform ? &context->platform->fileDialogs() : nullptr;
        return new BusinessSettingsScreen(
            BusinessSettingsBackend(context->backend), session,
            {context->backend, context->store, context->clock, dialogs});
    };
}

} // namespace Business::Ui
