#include "entry/entry.h"

#include "core/backend/settings.h"
#include "core/housekeeping/localhousekeeping.h"
#include "core/store/localstore.h"
#include "core/ui/housekeeping/devicehousekeeping.h"
#include "core/ui/run/apprun.h"
#include "customers/ui/customersmodule.h"
#include "entry/wiring.h"
#include "sale/receipt/documentfonts.h"

#include <QPointer>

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
    const QString launchUrl = qEnvironmentVariable("VENDALIA_LAUNCH_URL");
    options.launch = Core::Ui::readLaunchOptions(arguments, launchUrl);
    options.forwardArguments = Core::Ui::launchArgumentsToForward(arguments, launchUrl);
    // The run's device housekeeping exists once the run does; the cash cut reaches it through this.
    auto runOfThisStart = std::make_shared<QPointer<Core::Ui::AppRun>>();
    options.bookingPage = &Customers::Ui::bookingPortalPage;
    options.wireContext = [runOfThisStart](Core::Ui::AppContext &app) {
        App::DeviceServices device;
        device.purgeOrphanPhotos = [runOfThisStart] {
            if (Core::Ui::AppRun *run = runOfThisStart->data())
                if (Core::LocalHousekeeping *housekeeping = Core::Ui::deviceHousekeeping(*run))
                    housekeeping->purgeOrphanPhotos();
        };
        App::wireModules(app, std::move(device));
    };
    Sale::loadDocumentFonts(); // receipts need their fonts; a font that fails leaves the default

    auto *run = new Core::Ui::AppRun(std::move(options), host);
    run->setObjectName(u"appRun"_s);
    *runOfThisStart = run;
    run->runHousekeepingWhenIdle = [run] {
        if (Core::LocalHousekeeping *housekeeping = Core::Ui::deviceHousekeeping(*run))
            housekeeping->runWhenIdle();
    };
    run->start(host); // runs on; its failures are its own to report
    return 0;
}
