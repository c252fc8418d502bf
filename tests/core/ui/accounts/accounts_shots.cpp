// Pictures of the account screens in both schemes, for a person to look at. Written only when
// VENDALIA_SHOTS_DIR names a folder.
#include "accountsfixture.h"

#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/signinscreen.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

class AccountsScreenshots : public AccountsUiTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
        QDir().mkpath(folder);
        Core::Ui::setColorSchemeOverride(GetParam());
        AccountsUiTest::SetUp();
        frame->resize(1100, 760);
        spin(std::chrono::milliseconds(30));
    }
    void TearDown() override
    {
        if (folder.isEmpty())
            return;
        AccountsUiTest::TearDown();
        Core::Ui::setColorSchemeOverride(std::nullopt);
    }
    void shoot(const QString &name)
    {
        spin(std::chrono::milliseconds(80));
        const QString file = folder + u"/"_s + name + (GetParam() ? u"-dark.png"_s : u"-light.png"_s);
        EXPECT_TRUE(frame->grab().save(file));
    }
    QString folder;
};

TEST_P(AccountsScreenshots, AccountScreens)
{
    runTask(store->setTextList(u"login:correos"_s, {u"ana@tienda.mx"_s, u"caja2@tienda.mx"_s}));
    show(new Core::Ui::SignInScreen(*app, accounts));
    shoot(u"signin"_s);
    driver->find(u"signInEmail"_s)->setFocus();
    shoot(u"signin-suggestions"_s);

    auto *context = show(new QWidget);
    auto dialog = Core::Ui::showEmailCodeDialog(*app, context, u"ana@tienda.mx"_s);
    shoot(u"emailcode"_s);
    server.enqueue(ScriptedReply::json(200, R"({"ok":true})"));
    driver->click(u"emailCodeSubmit"_s);
    waitUntil([&] { return driver->isShown(u"emailCodeCode"_s); });
    server.enqueue(ScriptedReply::json(400, R"({"error":"Código incorrecto.","restantes":4})"));
    driver->type(u"emailCodeCode"_s, u"123456"_s);
    driver->click(u"emailCodeSubmit"_s);
    waitUntil([&] { return driver->isShown(u"emailCodeError"_s); });
    shoot(u"emailcode-step2"_s);
    driver->click(u"emailCodeCancel"_s);

    show(new Core::Ui::ForcedPasswordChangeScreen(*app));
    driver->type(u"newPassword"_s, u"Mostrador"_s);
    shoot(u"passwordchange"_s);

    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/rpc/mis_negocios"))
            return ScriptedReply::json(
                200, R"([{"tenant_id":"t1","nombre":"Abarrotes Doña Rosa","rol":"admin","giro_negocio":"abarrotes"},)"
                     R"({"tenant_id":"t2","nombre":"Barbería El Güero","rol":"gerente","giro_negocio":"barberia"},)"
                     R"({"tenant_id":"t3","nombre":"Papelería Central","rol":"cajero","giro_negocio":"papeleria"}])");
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    show(new Core::Ui::MyBusinessesScreen(*app, accounts));
    waitUntil([&] { return driver->isShown(u"businessRow2"_s); });
    shoot(u"businesses"_s);

    server.setHandler([](const RecordedRequest &r) {
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    show(new Core::Ui::MyBusinessesScreen(*app, accounts));
    waitUntil([&] { return driver->isShown(u"businessesEmpty"_s); });
    shoot(u"businesses-empty"_s);
}

INSTANTIATE_TEST_SUITE_P(, AccountsScreenshots, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Dark" : "Light"; });

} // namespace
