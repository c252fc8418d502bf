// The businesses screen and the register choice against the stand-in.
#include "e2efixture.h"

#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/shell/homeshell.h"

#include <QComboBox>
#include <QLabel>

using namespace E2E;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// Drives the businesses home screen through the widget driver and checks the outcome in the shown
// widgets, the page stack, the database and the session of the opened shell. Most tests go through
// signInDemo(), which ends with the first business row on screen, so they can click it right away.
// Test data that the first load has to see is therefore written before that call. The page helpers
// look the screens up again on each call, so they stay usable after a push, a pop or a restart.
class AccountsBusinesses : public AccountsApp
{
protected:
    void signInDemo()
    {
        signIn(kDemoEmail, kDemoPassword);
        ASSERT_TRUE(waitForHome(Home::Businesses));
        // The offer to remember the address follows the sign-in and has to be answered before the
        // rows are used. Declining it stores no address.
        answerRememberOffer(u"rememberNo"_s);
        ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    }
    // Reads the home page even while a shell lies over it. The result is -1 when home is another
    // screen, which no real count can equal.
    int completedLoads() const
    {
        auto *screen = qobject_cast<Core::Ui::MyBusinessesScreen *>(navigator()->home());
        return screen ? screen->completedLoads() : -1;
    }
    // Null unless the page on top is a shell, so tests poll it to learn that a business has
    // opened.
    Core::Ui::HomeShell *shell() const
    {
        return qobject_cast<Core::Ui::HomeShell *>(navigator()->currentPage());
    }
};

// The account is new and owns nothing, so the business created here must become row 0.
TEST_F(AccountsBusinesses, ANewBusinessFromABusinessTypeIsListed)
{
    ASSERT_TRUE(waitForWidget(u"signInEmail"_s));
    driver->type(u"signInEmail"_s, u"duena@vendalia.local"_s);
    driver->type(u"signInPassword"_s, u"Barberia2024"_s);
    driver->click(u"signInSignUp"_s);
    ASSERT_TRUE(waitForHome(Home::Businesses));
    ASSERT_TRUE(waitForWidget(u"newBusinessButton"_s));

    driver->click(u"newBusinessButton"_s);
    ASSERT_TRUE(waitForWidget(u"field_Giro"_s));
    auto *types = driver->find<QComboBox>(u"field_Giro"_s);
    EXPECT_EQ(types->currentIndex(), -1) << "no type is chosen at first";
    EXPECT_EQ(types->itemText(0), u"Abarrotes (producto)"_s); // ordered by name
    // The blanks around the name are deliberate: the row further down must show it trimmed.
    driver->type(u"field_Nombre del negocio"_s, u"  Barberia La Esquina  "_s);
    driver->choose(u"field_Giro"_s, u"Barbería (servicio)"_s);
    driver->click(u"formSubmit"_s);

    EXPECT_TRUE(waitForNotice(u"Negocio creado con la plantilla del giro"_s));
    ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    QWidget *row = driver->find(u"businessRow0"_s);
    EXPECT_EQ(row->findChild<QLabel *>(u"businessName"_s)->text(), u"Barberia La Esquina"_s);
    EXPECT_EQ(row->findChild<QLabel *>(u"businessSubtitle"_s)->text(), u"barberia · admin"_s);
    EXPECT_TRUE(driver->isShown(u"usersButton"_s));
    EXPECT_TRUE(driver->isShown(u"newBusinessButton"_s));
}

TEST_F(AccountsBusinesses, CreateWithABlankNameChangesNothing)
{
    signInDemo();
    driver->click(u"newBusinessButton"_s);
    ASSERT_TRUE(waitForWidget(u"field_Giro"_s));
    driver->type(u"field_Nombre del negocio"_s, u"   "_s);
    driver->choose(u"field_Giro"_s, u"Spa (servicio)"_s);
    driver->click(u"formSubmit"_s);
    // That nothing happened can't be waited for, so requests settle first; a wrongly sent creation
    // would then show in the count. The expected 1 is the demo business already there.
    settleRequests();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM public.tenants"), "1");
    EXPECT_EQ(notice(), QString());
}

TEST_F(AccountsBusinesses, OneActiveRegisterOpensTheShellAtOnce)
{
    signInDemo();
    driver->click(u"businessRow0"_s);
    // The shell is pushed over the businesses screen, which stays as home, so one open business
    // means a count of 1.
    ASSERT_TRUE(waitUntil([&] { return navigator()->pushedCount() == 1; }));
    EXPECT_FALSE(driver->isShown(u"registerPicker"_s));
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->session()->registerId(), u"d0000000-0000-4000-8000-0000000000c1"_s);
    EXPECT_EQ(shell()->session()->branchId(), u"d0000000-0000-4000-8000-0000000000b1"_s);
}

TEST_F(AccountsBusinesses, SeveralRegistersAreOfferedByNameWithTheirBranch)
{
    // Apartada sorts before Caja 1, so if the inactive register were offered it would take option
    // 0 and move the other two down, failing the text checks as well.
    db->exec("INSERT INTO public.cajas (id, tenant_id, sucursal_id, nombre) VALUES "
             "('d0000000-0000-4000-8000-0000000000c2', 'd0000000-0000-4000-8000-0000000000a1', "
             "'d0000000-0000-4000-8000-0000000000b1', 'Caja 2'), "
             "('d0000000-0000-4000-8000-0000000000c3', 'd0000000-0000-4000-8000-0000000000a1', "
             "'d0000000-0000-4000-8000-0000000000b1', 'Apartada')");
    db->exec("UPDATE public.cajas SET activo = false WHERE nombre = 'Apartada'");
    signInDemo();
    driver->click(u"businessRow0"_s);
    ASSERT_TRUE(waitForWidget(u"registerPicker"_s));
    EXPECT_EQ(driver->text(u"registerOption0"_s), u"Caja 1 · Principal"_s);
    EXPECT_EQ(driver->text(u"registerOption1"_s), u"Caja 2 · Principal"_s);
    EXPECT_FALSE(driver->isShown(u"registerOption2"_s)) << "an inactive register was offered";
    driver->click(u"registerOption1"_s);
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }, 10s));
    // Option 1 was Caja 2, whose id ends in c2; this ties the clicked entry to the register the
    // session really uses.
    EXPECT_EQ(shell()->session()->registerId(), u"d0000000-0000-4000-8000-0000000000c2"_s);

    // Back on the businesses screen (which reads the list again), dismissing the question opens
    // nothing.
    const int loads = completedLoads();
    // The count was taken before this pop because returning starts the new read. Waiting for
    // exactly one more keeps the next click off the list from before the reload.
    navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return completedLoads() == loads + 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"businessRow0"_s); }, 10s));
    driver->click(u"businessRow0"_s);
    ASSERT_TRUE(waitForWidget(u"registerPicker"_s));
    // Closing with no value stands for dismissing the picker without an answer.
    frame()->dialogs()->closeTop(std::nullopt);
    settleRequests();
    EXPECT_EQ(navigator()->pushedCount(), 0);
    EXPECT_EQ(notice(), QString());
}

TEST_F(AccountsBusinesses, NoActiveRegisterIsSaid)
{
    // Registers are switched off, not deleted, and the business is still listed; the refusal comes
    // only when its row is clicked.
    db->exec("UPDATE public.cajas SET activo = false");
    signInDemo();
    driver->click(u"businessRow0"_s);
    EXPECT_TRUE(waitForNotice(u"El negocio no tiene cajas activas."_s));
    EXPECT_EQ(navigator()->pushedCount(), 0);
}

// Once loaded, the businesses and the registers are kept on the device, and a later start without
// the backend shows and opens them from there.
TEST_F(AccountsBusinesses, KeptCopiesStandInWhenTheBackendCannotBeReached)
{
    // This online visit fills both copies: signing in loads the businesses, and opening the row
    // loads the registers.
    signInDemo();
    driver->click(u"businessRow0"_s);
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }, 10s));
    navigator()->pop();

    StandIn::Fault down;
    down.dropConnection = true;
    // Set before the restart so that the new start's first read already fails. Only the data path
    // is cut, and the kept session leads to the businesses without another sign-in.
    gateway->injectFault(u"/rest/v1/"_s, down);
    restart();
    ASSERT_TRUE(waitForHome(Home::Businesses));
    ASSERT_TRUE(waitForWidget(u"businessRow0"_s));
    EXPECT_EQ(driver->find(u"businessRow0"_s)->findChild<QLabel *>(u"businessName"_s)->text(),
              u"Abarrotes Demo"_s);
    driver->click(u"businessRow0"_s);
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }, 15s));
    EXPECT_EQ(shell()->session()->registerId(), u"d0000000-0000-4000-8000-0000000000c1"_s);
}

TEST_F(AccountsBusinesses, NothingKeptAndNoBackendShowsTheNetworkSentence)
{
    signInDemo();
    // Only the cache: entries go. The session has to survive, or the restart would end at the
    // sign-in screen instead of the failure text.
    TestSupport::runTask(run->store().removeWithPrefix(u"cache:"_s));
    StandIn::Fault down;
    down.dropConnection = true;
    gateway->injectFault(u"/rest/v1/"_s, down);
    restart();
    ASSERT_TRUE(waitForHome(Home::Businesses));
    ASSERT_TRUE(waitForWidget(u"businessesFailure"_s));
    EXPECT_EQ(driver->text(u"businessesFailure"_s),
              u"Sin conexión con el servidor. Revisa tu internet."_s);
    EXPECT_FALSE(driver->isShown(u"usersButton"_s));
    // Signing out must stay possible even when no list could be loaded.
    EXPECT_TRUE(driver->isShown(u"signOutButton"_s));
}

// "--admin" for a user who is not the operator opens nothing and is used up.
TEST_F(AccountsBusinesses, OperatorRequestIsUsedUpByANonOperator)
{
    // The first list entry is the program name. The request is made before anyone signs in, so it
    // stays pending until the user is known.
    restart(Core::Ui::readLaunchOptions({u"tillora"_s, u"--admin"_s}, {}));
    EXPECT_TRUE(run->context().operatorConsoleRequested);
    signInDemo();
    ASSERT_TRUE(waitUntil([&] { return !run->context().operatorConsoleRequested; }));
    settleRequests();
    EXPECT_EQ(navigator()->pushedCount(), 0);
    EXPECT_FALSE(driver->isShown(u"operatorConsoleButton"_s));
}

} // namespace
