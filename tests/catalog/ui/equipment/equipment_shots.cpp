/*
 * Walks one visible main frame through a series of screens and grabs it to a PNG at each stage.
 * Each stage opens something, waits until a widget or value shows that it is ready, lets the event
 * loop run briefly and then saves. The stages share the frame, store and session, and each picture
 * takes in the whole frame, so a dialog has to be closed before the next stage or it would appear
 * in the later pictures.
 */
#include "catalog/ui/equipment/equipmentarticledialog.h"
#include "catalog/ui/equipment/equipmentinventoryscreen.h"
#include "catalog/ui/equipment/replacementpicker.h"

#include "core/store/localstore.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/update/updatebanner.h"

#include "support.h"
#include "updatefixture.h"
#include "widgetdriver.h"

#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// A picture that can't be written fails the test but doesn't stop it, so the remaining ones are
// still made. Files of an earlier run with the same name are overwritten.
void save(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + u'/' + name + u".png"_s));
}

// Lets a dialog's task run on its own: it ends only when the dialog closes, and the test has to go
// on meanwhile to click the button that closes it. The task is held by value, so it lives until it
// finishes, and its result or exception is discarded.
template <typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

} // namespace

// Writes PNGs of the inventory tab, the article dialog, the replacement picker, the update banner
// and the proof-photo notice when VENDALIA_SHOTS_DIR is set; otherwise nothing.
TEST(EquipmentShots, WritesPictures)
{
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    Core::Ui::installTheme();
    QTemporaryDir dir;
    Core::LocalStore store(dir.filePath(u"almacen.json"_s));
    TestSupport::runTask(store.load());
    auto session = std::make_shared<Core::BusinessSession>(
        Core::Json{{"tenant_id", "5d1b6f0e-8f7e-4c55-9a51-0d2f8c3e7a11"},
                   {"giro_negocio", "abarrotes"},
                   {"rol", "gerente"}},
        u"s"_s, std::nullopt);

    Core::Ui::MainFrame frame;
    // A fixed size keeps pictures from different runs comparable.
    frame.resize(1000, 720);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TestSupport::WidgetDriver driver(&frame);
    frame.navigator()->setHome(new Catalog::Ui::EquipmentInventoryScreen(
        Catalog::EquipmentBook(store, *session), session));
    // The list may not exist or be filled yet, so a null pointer counts as not ready.
    ASSERT_TRUE(waitUntil([&] {
        auto *list = frame.findChild<QListView *>(u"equipmentList"_s);
        return list && list->model()->rowCount() == 8;
    }));
    save(frame, u"inventario"_s);

    Catalog::EquipmentArticle article = Catalog::starterEquipment(u"abarrotes"_s).front();
    article["notas"] = "Serie IMB-22841, garantía hasta 2027, pasillo 1";
    drop(Catalog::Ui::editArticleInDialog(&frame, article, QString(), &store));
    ASSERT_TRUE(waitUntil([&] { return driver.isShown(u"articleNotes"_s); }));
    // Gives layout and painting time to settle after the field is first reported as shown.
    TestSupport::spin(std::chrono::milliseconds(100));
    save(frame, u"articulo-mas"_s);
    driver.click(u"cancelArticle"_s);

    drop(Catalog::Ui::openReplacementPicker(&frame, store, session));
    ASSERT_TRUE(waitUntil([&] { return driver.isShown(u"replacementOption0"_s); }));
    driver.type(u"replacementSearch"_s, u"epson"_s);
    TestSupport::spin(std::chrono::milliseconds(100));
    save(frame, u"reposicion"_s);
    driver.click(u"cancelReplacement"_s);

    TestSupport::ScriptedServer site;
    // One reply is queued, carrying a version and a well-formed SHA-256, here that of the text
    // "x".
    site.enqueue(TestSupport::ScriptedReply::json(200, "{\"version\":\"1.0.13\",\"sha256\":\"" +
                                                           TestSupport::sha256Of("x").toLatin1() +
                                                           "\"}"));
    Core::Updater::Options options;
    // The folder is passed without a slash at its end.
    options.folder = site.url().toString(QUrl::StripTrailingSlash);
    // The scripted server is reached over plain HTTP on this machine.
    options.allowLoopbackHttp = true;
    auto log = std::make_shared<TestSupport::FakeInstaller::Log>();
    options.installer = std::make_unique<TestSupport::FakeInstaller>(log);
    auto *banner = new Core::Ui::UpdateBanner(std::move(options), &frame);
    frame.setUpdateBanner(banner);
    // The version answer arrives through the event loop, so the banner has nothing to show right
    // after it is created.
    ASSERT_TRUE(waitUntil([&] { return banner->updateInfo().has_value(); }));
    TestSupport::spin(std::chrono::milliseconds(100));
    save(frame, u"actualizacion"_s);

    // The 15 s on screen far outlast the 100 ms wait before the picture. The button's action is
    // empty because nothing presses it.
    frame.notices()->showNotice(
        u"3 foto(s) de comprobantes de transferencia tienen casi 12 meses y se borrarán de "
        u"este equipo en 7 días."_s,
        std::chrono::seconds(15), u"Guardar en una carpeta"_s, [] {});
    TestSupport::spin(std::chrono::milliseconds(100));
    save(frame, u"aviso-comprobantes"_s);
}
