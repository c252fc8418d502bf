#include "core/entry/entry.h"

#include "core/backend/settings.h"
#include "core/store/localstore.h"
#include "core/ui/app/apprun.h"
#include "customers/ui/customers/customersscreen.h"
#include "customers/ui/quotations/quotationeditor.h"
#include "sale/receipt/documentfonts.h"
#include "sale/ui/shifts/registertab.h"

#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

// The application's start: reads the launch, builds the run's owner as a child of the host window
// and lets it run the start-up sequence. The steps that wait (store, backend client) finish on the
// event loop; the root view then appears inside `host`.
extern "C" int vendalia_app_start(QWidget *host, int argc, const char *const *argv)
{
    if (!host)
        return 1;
    QStringList arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments << QString::fromUtf8(argv[i]);

    Core::Ui::AppRun::Options options;
    options.storePath = Core::LocalStore::defaultFilePath();
    options.settings = Backend::BackendSettings::fromBuildAndEnvironment();
    options.launch = Core::Ui::readLaunchOptions(arguments, qEnvironmentVariable("VENDALIA_LAUNCH_URL"));
    options.wireContext = [](Core::Ui::AppContext &app) {
        app.tabScreens[Core::HomeTabKey::Customers] = Customers::Ui::customersTabScreen(app.backend);
        app.tabScreens[Core::HomeTabKey::Register] = Sale::Ui::registerTabFactory(app, {});
        app.tabScreens[Core::HomeTabKey::Quotations] = Customers::Ui::quotationsTabScreen(
            app.backend, Customers::Ui::quotationEditorServices(app.backend));
    };
    Sale::loadDocumentFonts(); // receipts need their fonts; a font that fails leaves the default

    auto *run = new Core::Ui::AppRun(std::move(options), host);
    run->setObjectName(u"appRun"_s);
    run->start(host); // runs on; its failures are its own to report
    return 0;
}
