// The businesses screen by role, against a scripted backend.
#include "accountsfixture.h"

#include "core/ui/accounts/mybusinessesscreen.h"

#include "dialoganswers.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

class AccountsBusinessesScreen : public AccountsUiTest
{
protected:
    // mis_negocios answers `rows`, es_saas_admin `isOperator`; everything else an empty list.
    void serve(QByteArray rows, bool isOperator = false)
    {
        server.setHandler([rows, isOperator](const RecordedRequest &r) {
            if (r.path.endsWith("/rpc/mis_negocios"))
                return ScriptedReply::json(200, rows);
            if (r.path.endsWith("/rpc/es_saas_admin"))
                return ScriptedReply::json(200, isOperator ? "true" : "false");
            return ScriptedReply::json(200, "[]");
        });
    }
    Core::Ui::MyBusinessesScreen *open()
    {
        auto *screen = show(new Core::Ui::MyBusinessesScreen(*app, accounts));
        EXPECT_TRUE(waitUntil([&] { return screen->loadState() != Core::Ui::MyBusinessesScreen::LoadState::Pending; }));
        spin(std::chrono::milliseconds(50));
        return screen;
    }
};

struct RoleCase
{
    const char *name;
    const char *rows;
    int entries;
    bool users;
    bool newBusiness;
    bool emptyText;
};

TEST_F(AccountsBusinessesScreen, WhatEachRoleSees)
{
    const RoleCase cases[] = {
        {"cashier in two", R"([{"tenant_id":"t1","nombre":"A","rol":"cajero","giro_negocio":"spa"},)"
                           R"({"tenant_id":"t2","nombre":"B","rol":"cajero","giro_negocio":"spa"}])",
         2, false, false, false},
        {"owner of one", R"([{"tenant_id":"t1","nombre":"A","rol":"admin","giro_negocio":"abarrotes"},)"
                         R"({"tenant_id":"t2","nombre":"B","rol":"gerente","giro_negocio":"spa"}])",
         2, true, true, false},
        {"no businesses", "[]", 0, false, true, true},
    };
    for (const RoleCase &c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.rows);
        open();
        EXPECT_EQ(driver->isShown(u"businessRow%1"_s.arg(c.entries - 1)), c.entries > 0);
        EXPECT_FALSE(driver->isShown(u"businessRow%1"_s.arg(c.entries)));
        EXPECT_EQ(driver->isShown(u"usersButton"_s), c.users);
        EXPECT_EQ(driver->isShown(u"newBusinessButton"_s), c.newBusiness);
        EXPECT_EQ(driver->isShown(u"businessesEmpty"_s), c.emptyText);
        EXPECT_TRUE(driver->isShown(u"signOutButton"_s));
        EXPECT_FALSE(driver->isShown(u"operatorConsoleButton"_s));
    }
}

TEST_F(AccountsBusinessesScreen, TheOperatorGetsTheConsoleButtonAndTheRequestOpensItOnce)
{
    serve(R"([{"tenant_id":"t1","nombre":"A","rol":"admin","giro_negocio":"spa"}])", true);
    int consoles = 0;
    accounts.operatorConsole = [&] {
        ++consoles;
        auto *page = new QWidget;
        page->setObjectName(u"console"_s);
        return page;
    };
    app->operatorConsoleRequested = true;
    open();
    ASSERT_TRUE(waitUntil([&] { return consoles == 1; }));
    EXPECT_FALSE(app->operatorConsoleRequested);
    navigator()->pop();
    open(); // a second visit in the same run does not open it again
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(consoles, 1);
    EXPECT_TRUE(driver->isShown(u"operatorConsoleButton"_s));
}

// "Crear" with a blank name or without a type closes the dialog and sends nothing.
TEST_F(AccountsBusinessesScreen, CreateWithoutNameOrTypeSendsNothing)
{
    serve("[]");
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/giros"))
            return ScriptedReply::json(200, R"([{"codigo":"spa","nombre":"Spa","modelo_negocio":"servicio"}])");
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    auto *screen = open();
    DialogAnswers answers;
    answers.submitForm({{u"Nombre del negocio"_s, u""_s}, {u"Giro"_s, u"Spa (servicio)"_s}})
        .submitForm({{u"Nombre del negocio"_s, u"Mi spa"_s}, {u"Giro"_s, u""_s}});
    runTask(screen->createBusiness());
    runTask(screen->createBusiness());
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(requestsTo("/rest/v1/rpc/crear_tenant"), 0);
    EXPECT_EQ(notice(), QString());
}

} // namespace
