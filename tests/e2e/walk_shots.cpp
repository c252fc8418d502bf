// Pictures of every screen of the wired program at the window sizes a shop uses (1400×900,
// 720×600, 480×600) in both schemes, then of every tab with the backend gone and with it hanging
// (`./dev shots`). For people to look at; nothing here is compared.
#include "pinfixture.h"
#include "wholesalefixture.h"

#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/shell/homeshell.h"

#include "dialoganswers.h"
#include "shots.h"

#include <QListView>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

using namespace E2E;
using TestSupport::saveShot;

namespace {

const QSize kSizes[] = {{1400, 900}, {720, 600}, {480, 600}};

QString sized(const QString &name, QSize size, bool dark)
{
    return u"walk-%1-%2x%3-%4"_s.arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(dark ? u"dark"_s : u"light"_s);
}

class WholeProgramWalk : public WholeSaleApp
{
protected:
    // The modules wired as the program's entry does, at start.
    void SetUp() override
    {
        wireContext = [](Core::Ui::AppContext &app) { App::wireModules(app); };
        WholeSaleApp::SetUp();
    }

    void settleReads()
    {
        TestSupport::settleWhile([&] { return run->backend().requestsInFlight() > 0; });
    }

    // A picture of the window at each size, light then dark.
    void everySize(const QString &name)
    {
        for (const bool dark : {false, true}) {
            Core::Ui::setColorSchemeOverride(dark);
            for (const QSize size : kSizes) {
                host->resize(size);
                settleReads();
                TestSupport::spin(100ms); // the resized layout is painted
                saveShot(*host, sized(name, size, dark));
            }
        }
        Core::Ui::setColorSchemeOverride(false);
        host->resize(1400, 900);
    }

    Core::Ui::HomeShell *shell() const { return host->findChild<Core::Ui::HomeShell *>(); }
    QList<Core::HomeTab> tabs() const { return shell()->tabs(); }
    void selectTab(const QString &key)
    {
        const QList<Core::HomeTab> all = tabs();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).key == key)
                shell()->selectTab(i);
        settleReads();
    }
    // Pictures of the form dialog that opens, then its one field filled and sent, until
    // `shownAfter` shows.
    void pictureAndSend(const QString &name, const QString &field, const QString &value,
                        const QString &shownAfter)
    {
        ASSERT_TRUE(waitForWidget(u"formSubmit"_s));
        everySize(name);
        driver->type(u"field_"_s + field, value);
        driver->click(u"formSubmit"_s);
        ASSERT_TRUE(waitForWidget(shownAfter));
    }
    // Each section of the tab's own tab bar after the first.
    void everySection(const QString &name)
    {
        auto *bar = host->findChild<QTabBar *>();
        for (int i = 1; bar && i < bar->count(); ++i) {
            bar->setCurrentIndex(i);
            everySize(name + u'-' + QString::number(i));
        }
    }
};

TEST_F(WholeProgramWalk, WhenAskedSavesEveryScreenAtEachSize)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    // The book on, with one chair, so the "Agenda" tab shows too.
    db->exec("UPDATE public.tenants SET configuracion = jsonb_set(coalesce(configuracion, '{}'), "
             "'{modulos,agenda}', 'true') WHERE id = '" +
             std::string(kDemoTenant) +
             "';"
             "INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre) VALUES "
             "('d0000000-0000-4000-8000-000000000701', '" +
             std::string(kDemoTenant) + "', '" + TestSupport::kDemoBranch + "', 'Silla 1');");
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    everySize(u"signin"_s);
    signIn(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    answerRememberOffer(u"rememberNo"_s);
    ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    everySize(u"businesses"_s);
    driver->click(u"usersButton"_s);
    ASSERT_TRUE(waitForWidget(u"usersAndPermissionsScreen"_s));
    everySize(u"users"_s);
    navigator()->pop();
    ASSERT_NO_FATAL_FAILURE(openFirstBusiness());
    ASSERT_TRUE(waitForWidget(u"paymentMethodsSave"_s));
    everySize(u"payment-methods"_s);
    driver->click(u"paymentMethodsSave"_s);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !driver->isShown(u"paymentMethodsSave"_s); }));

    for (const Core::HomeTab &tab : tabs()) {
        if (tab.key == u"settings"_s)
            continue; // the business settings take their own pictures
        selectTab(tab.key);
        everySize(u"tab-"_s + tab.key);
    }

    selectTab(u"sale"_s);
    auto *sale = qobject_cast<Sale::SaleScreen *>(driver->tryFind(u"saleScreen"_s));
    ASSERT_NE(sale, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sale->catalog()->size() > 0; }));
    driver->type(u"saleSearchField"_s, u"7500000000028"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_TRUE(waitForWidget(u"lineTitle0"_s));
    driver->type(u"saleSearchField"_s, u"queso fresco"_s);
    driver->press(u"saleSearchField"_s, Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(
        pictureAndSend(u"weight"_s, u"Cantidad en kg (ej. 0.750)"_s, u"0.5"_s, u"lineEditor"_s));
    everySize(u"ticket"_s);
    driver->click(u"chargeButton"_s);
    ASSERT_TRUE(waitForWidget(u"paymentConfirm"_s));
    everySize(u"payment"_s);
    driver->click(u"paymentCancel"_s);

    selectTab(u"catalog"_s);
    everySection(u"catalog"_s);
    selectTab(u"customers"_s);
    auto *customers = driver->find<QListView>(u"customersList"_s);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return customers->model()->rowCount() > 0; }));
    QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                      customers->visualRect(customers->model()->index(0, 0)).center());
    ASSERT_TRUE(waitForWidget(u"customerCloseButton"_s));
    everySize(u"customer-detail"_s);
    driver->click(u"customerCloseButton"_s);
    selectTab(u"quotations"_s);
    driver->click(u"quotationsEmptyNew"_s);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return navigator()->pushedCount() > 1; }));
    everySize(u"quotation-editor"_s);
    navigator()->pop();
    selectTab(u"register"_s);
    driver->click(u"openShiftButton"_s);
    ASSERT_NO_FATAL_FAILURE(
        pictureAndSend(u"open-shift"_s, u"Fondo inicial"_s, u"500"_s, u"cashCutButton"_s));
    everySize(u"shift"_s);
    everySection(u"register"_s);

    // The backend gone: each tab built afresh, as a tab change does.
    const quint16 port = server->port();
    server->stop();
    for (const Core::HomeTab &tab : tabs()) {
        if (tab.key == u"settings"_s)
            continue;
        selectTab(tab.key);
        for (const QSize size : kSizes) {
            host->resize(size);
            settleReads();
            saveShot(*host, sized(u"down-"_s + tab.key, size, false));
        }
    }

    // The backend hanging: it takes every request and never answers, until the client's limit.
    QTcpServer hanging;
    ASSERT_TRUE(hanging.listen(QHostAddress::LocalHost, port));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&hanging, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = hanging.nextPendingConnection())
            held.emplace_back(socket);
    });
    host->resize(720, 600);
    for (const Core::HomeTab &tab : tabs()) {
        if (tab.key == u"settings"_s)
            continue;
        const QList<Core::HomeTab> all = tabs();
        shell()->selectTab(int(all.indexOf(tab)));
        TestSupport::spin(300ms); // the sign a user sees while the read hangs
        saveShot(*host, sized(u"hanging-"_s + tab.key, host->size(), false));
        // Past the client's limit on a call: what the tab shows when its reads gave up.
        TestSupport::spin(run->backend().settings().callLimit + 1s);
        saveShot(*host, sized(u"hanging-"_s + tab.key + u"-limit"_s, host->size(), false));
    }
}

// The lock screen as it asks for a new PIN, refuses a short one and asks for the PIN.
TEST_F(PinLockFlow, WhenAskedSavesTheLockAtEachSize)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    const auto everySize = [&](const QString &name) {
        for (const bool dark : {false, true}) {
            Core::Ui::setColorSchemeOverride(dark);
            for (const QSize size : kSizes) {
                frame->resize(size);
                TestSupport::spin(100ms);
                saveShot(*frame, sized(name, size, dark));
            }
        }
        Core::Ui::setColorSchemeOverride(false);
    };
    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    EXPECT_EQ(attempt(u"123"_s, u"123"_s), u"El PIN debe tener de 4 a 6 números."_s);
    everySize(u"lock-creating"_s);
    EXPECT_EQ(attempt(u"2468"_s, u"2468"_s), QString());
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    driver->type(u"lockPinInput"_s, u"24"_s);
    everySize(u"lock-pin"_s);
}

} // namespace
