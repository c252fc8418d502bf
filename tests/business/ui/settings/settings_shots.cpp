// Pictures of the "Ajustes" tab (its top, its middle from the booking link down, and its bottom
// with the audit rows), the receipt dialog with its preview, the export chooser, the import dialog,
// the import's progress and the deletion dialog, light and dark, at 1400×900, 720×600 and 480×600,
// for people to look at (`./dev shots`).
#include "business/ui/settings/businessoptionspage.h"
#include "business/ui/settings/businesssettingsscreen.h"
#include "business/ui/settings/importprogressview.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include "../schemeshots.h"
#include "widgetdriver.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::kDemoTenant;
using TestSupport::waitUntil;

namespace {

class SettingsShots : public BusinessShotsSupport::SchemeShots
{
protected:
    // The frame at the three sizes; at each, `open` (when given) opens what is pictured over the
    // tab and `close` closes it again after the picture, so a dialog is laid out for that size.
    void save(const QString &name, const std::function<void()> &open = {},
              const std::function<void()> &close = {})
    {
        for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(480, 600)}) {
            frame->resize(size);
            TestSupport::spin(150ms);
            if (open)
                open();
            TestSupport::spin(100ms);
            saveFrame(u"settings-"_s + name);
            if (close)
                close();
            TestSupport::spin(50ms);
        }
    }
    void closeTopDialog() { Core::Ui::closeDialog(navigator()->currentPage()); }

    Business::Ui::BusinessSettingsScreen *openTab()
    {
        const std::string t = kDemoTenant;
        db->exec("UPDATE tenants SET configuracion = configuracion || "
                 "'{\"modulos\": {\"inventario\": true, \"agenda\": true}, \"portal\": "
                 "{\"activo\": true}}'::jsonb WHERE id = '" +
                 t + "'");
        signInAs("admin");
        auto *screen =
            new Business::Ui::BusinessSettingsScreen(Business::BusinessSettingsBackend(*backend),
                                                     session, {*backend, *store, clock, nullptr});
        navigator()->setHome(screen);
        EXPECT_TRUE(waitUntil(
            [&] { return !screen->findChildren<QWidget *>(u"auditRow"_s).isEmpty(); }, 5s));
        return screen;
    }
};

TEST_P(SettingsShots, Tab)
{
    qputenv("VENDALIA_WEB_URL", "https://reservas.vendalia.mx");
    Business::Ui::BusinessSettingsScreen *screen = openTab();
    qunsetenv("VENDALIA_WEB_URL");
    save(u"tab-top"_s);
    auto *scroll = screen->optionsPage()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    save(u"tab-middle"_s, [screen, scroll] {
        if (auto *link = screen->findChild<QWidget *>(u"portalSubtitle"_s))
            scroll->verticalScrollBar()->setValue(link->mapTo(scroll->widget(), QPoint()).y() - 40);
    });
    save(u"tab-bottom"_s, [scroll] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

TEST_P(SettingsShots, Dialogs)
{
    openTab();
    const auto close = [this] { closeTopDialog(); };
    save(
        u"receipt-dialog"_s,
        [this] {
            driver->click(u"editReceipt"_s);
            EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"receiptSettingsContent"_s); }));
        },
        close);
    save(
        u"transfer-chooser"_s,
        [this] {
            driver->click(u"configTransfer"_s);
            EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"configImport"_s); }));
        },
        close);
    save(
        u"import-dialog"_s,
        [this] {
            driver->click(u"configTransfer"_s);
            EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"configImport"_s); }));
            driver->click(u"configImport"_s);
            EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"configImportSubmit"_s); }));
        },
        close);
    save(
        u"delete-dialog"_s,
        [this] {
            driver->click(u"deleteBusiness"_s);
            EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"deleteSubmit"_s); }));
        },
        close);
    save(
        u"import-progress"_s,
        [this] {
            auto *progress = new Business::Ui::ImportProgressView;
            progress->showProgress({4201, 10502});
            Core::Ui::showDialog(navigator()->currentPage(), progress,
                                 {.dismissible = false, .name = u"configImportProgress"_s});
        },
        close);
}

INSTANTIATE_TEST_SUITE_P(, SettingsShots, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
