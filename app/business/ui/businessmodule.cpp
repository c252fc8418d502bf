#include "business/ui/businessmodule.h"

#include "business/ui/reports/reportsscreen.h"
#include "business/ui/settings/businesssettingsscreen.h"
#include "core/ui/app/appcontext.h"

using namespace Qt::StringLiterals;

namespace Business::Ui {

void registerBusinessModule(Core::Ui::AppContext &app)
{
    app.tabs.add({{u"reports"_s, u"Reportes"_s, u"insights"_s}, 70, Core::TabRole::ManagerOrAdmin},
                 reportsTabScreen(app));
    app.tabs.add({{u"settings"_s, u"Ajustes"_s, u"settings"_s}, 90, Core::TabRole::MasterAccount},
                 businessSettingsTabScreen(app));
}

} // namespace Business::Ui
