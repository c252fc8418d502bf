// The businesses screen by role, against a scripted backend.
#include "accountsfixture.h"

#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/run/accountscreenservices.h"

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
        auto *screen =
            show(new Core::Ui::MyBusinessesScreen(Core::BusinessDirectory(app->backend, app->store),
                                                  Core::Ui::myBusinessesServices(*app, accounts)));
        EXPECT_TRUE(waitUntil([&] {
            return screen->loadState() != Core::Ui::MyBusinessesScreen::LoadState::Pending;
        }));
        settle();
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
        {"cashier in two",
         R"([{"tenant_id":"t1","nombre":"A","rol":"cajero","giro_negocio":"spa"},)"
         R"({"tenant_id":"t2","nombre":"B","rol":"cajero","giro_negocio":"spa"}])",
         2, false, false, false},
        {"owner of one",
         R"([{"tenant_id":"t1","nombre":"A","rol":"admin","giro_negocio":"abarrotes"},)"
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
    // The button shows once the visit's operator check has answered.
    EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"operatorConsoleButton"_s); }));
    EXPECT_EQ(consoles, 1);
}

// "Crear" with a blank name or without a type closes the dialog and sends nothing.
TEST_F(AccountsBusinessesScreen, CreateWithoutNameOrTypeSendsNothing)
{
    serve("[]");
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/giros"))
            return ScriptedReply::json(
                200, R"([{"codigo":"spa","nombre":"Spa","modelo_negocio":"servicio"}])");
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    auto *screen = open();
    DialogAnswers answers;
    answers.submitForm({{u"Nombre del negocio"_s, u""_s}, {u"Giro"_s, u"Spa (servicio)"_s}})
        .submitForm({{u"Nombre del negocio"_s, u"Mi spa"_s}, {u"Giro"_s, u""_s}});
    runTask(screen->createBusiness());
    runTask(screen->createBusiness());
    EXPECT_EQ(requestsTo("/rest/v1/rpc/crear_tenant"), 0);
    EXPECT_EQ(notice(), QString());
}

// The busy flag covers the whole creation (types, dialog, call and the list read again): a second
// press while it runs asks nothing and sends nothing, and the button shows it.
TEST_F(AccountsBusinessesScreen, CreatingABusinessKeepsTheButtonDisabledUntilTheListIsReadAgain)
{
    serve("[]");
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/giros"))
            return ScriptedReply::json(
                200, R"([{"codigo":"spa","nombre":"Spa","modelo_negocio":"servicio"}])");
        if (r.path.endsWith("/rpc/crear_tenant")) {
            ScriptedReply reply = ScriptedReply::json(200, "null");
            reply.delay = std::chrono::milliseconds(300);
            return reply;
        }
        return ScriptedReply::json(200, r.path.endsWith("es_saas_admin") ? "false" : "[]");
    });
    auto *screen = open();
    const auto buttonEnabled = [&] {
        const QWidget *button = driver->tryFind(u"newBusinessButton"_s);
        return button && button->isEnabled();
    };
    ASSERT_TRUE(buttonEnabled());
    DialogAnswers answers;
    answers.submitForm({{u"Nombre del negocio"_s, u"Mi spa"_s}, {u"Giro"_s, u"Spa (servicio)"_s}});

    auto first = screen->createBusiness();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/rest/v1/rpc/crear_tenant") == 1; }));
    EXPECT_FALSE(buttonEnabled());
    runTask(screen->createBusiness()); // a second press: nothing happens
    const int loadsBefore = screen->completedLoads();
    runTask(std::move(first));

    EXPECT_EQ(screen->completedLoads(),
              loadsBefore + 1); // the list was read again before the flag ends
    EXPECT_EQ(requestsTo("/rest/v1/giros"), 1);
    EXPECT_EQ(requestsTo("/rest/v1/rpc/crear_tenant"), 1);
    EXPECT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(waitUntil(buttonEnabled)); // on the list built again
}

// A failure of the list is read in full: it wraps across the screen, not in a narrow strip cut
// above and below, and the title has the same type as the home shell's title.
TEST_F(AccountsBusinessesScreen, TheFailureShowsWholeAcrossTheScreen)
{
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith("/rpc/mis_negocios"))
            return ScriptedReply::json(
                403, R"({"code":"42501","message":"permission denied for function mis_negocios"})");
        return ScriptedReply::json(200, "false");
    });
    auto *screen = open();
    ASSERT_EQ(screen->loadState(), Core::Ui::MyBusinessesScreen::LoadState::Failed);
    auto *text = driver->find<QLabel>(u"businessesFailure"_s);
    ASSERT_FALSE(text->text().isEmpty());
    for (const QSize size : {QSize(1400, 900), QSize(720, 600), QSize(400, 600)}) {
        SCOPED_TRACE(size.width());
        frame->resize(size);
        settle();
        EXPECT_GE(text->width(),
                  text->parentWidget()->width() - 48); // the content's width, less margins
        EXPECT_GE(text->height(), text->heightForWidth(text->width())); // every line shows whole
    }

    QLabel shellTitle;
    Core::Ui::setTextRole(&shellTitle, Core::Ui::TextRole::Title); // the home shell's title bar
    shellTitle.ensurePolished();
    auto *title = driver->find<QLabel>(u"businessesTitle"_s);
    EXPECT_EQ(QFontInfo(title->font()).weight(), QFontInfo(shellTitle.font()).weight());
    EXPECT_EQ(QFontInfo(title->font()).pixelSize(), QFontInfo(shellTitle.font()).pixelSize());
}

} // namespace
