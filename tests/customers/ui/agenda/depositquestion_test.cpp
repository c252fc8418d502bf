// The register asks the deposit of an appointment the book put in its cart, after its first frame.
#include "customers/agenda/bookingrules.h"
#include "customers/ui/agenda/depositquestion.h"
#include "sale/cart/cart.h"
#include "sale/ui/sale/salescreen.h"

#include "core/ui/kit/frame/noticebar.h"

#include "dialoganswers.h"
#include "fakeclock.h"
#include "fakesalereads.h"
#include "uitest.h"

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// The register runs on fake reads, with the checkout reduced to a counter and the real deposit
// question plugged in, so a test can tell whether the question led on to charging.
class DepositOnTheRegister : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        cart = std::make_unique<Sale::Cart>(clock);
        services.checkout = [this](std::shared_ptr<Sale::CheckoutHost>) -> QCoro::Task<> {
            ++checkouts;
            co_return;
        };
        services.chargeAppointmentDeposit = [](QWidget *screen) {
            return Customers::Ui::chargeAppointmentDeposit(screen);
        };
    }
    void TearDown() override
    {
        // The screen works on the cart by reference, so the cart is released last.
        UiTest::TearDown();
        cart.reset();
    }
    void openRegister()
    {
        auto session = std::make_shared<Core::BusinessSession>(
            Core::Json{{"tenant_id", "t1"}, {"rol", "cajero"}}, u"s1"_s, std::nullopt);
        navigator()->setHome(new Sale::SaleScreen(
            *cart, std::make_shared<SaleTest::FakeSaleReads>(), session, services));
    }

    TestSupport::FakeClock clock;
    std::unique_ptr<Sale::Cart> cart;
    Sale::SaleScreenServices services;
    int checkouts = 0;
};

} // namespace

TEST_F(DepositOnTheRegister, TheAmountIsAskedOnceAndCharged)
{
    cart->addCartLine(Customers::depositLine(u"c1"_s, u"Cita apartada · Corte 3 jun 09:30"_s));
    TestSupport::DialogAnswers answers;
    // The answer is queued before the register opens, because the question comes up without any
    // click.
    answers.submitForm({{u"Monto a cobrar"_s, u"150.555"_s}});
    openRegister();
    ASSERT_TRUE(waitUntil([&] { return checkouts == 1; }));
    // The form's title is made from the description of the line.
    EXPECT_EQ(answers.asked(),
              QStringList{u"form: Anticipo · Cita apartada · Corte 3 jun 09:30"_s});
    ASSERT_EQ(cart->lineCount(), 1);
    // The typed 150.555 is rounded to cents, which gives 150.56.
    EXPECT_EQ(cart->line(0).unitPrice, 150.56);
    EXPECT_FALSE(cart->line(0).depositLine);
    // Shown again, the register asks nothing: the flag is gone.
    navigator()->setHome(new QWidget);
    // The cart still holds the line, now an ordinary one. settle gives the new screen time to ask,
    // so a count still at 1 means that it did not.
    openRegister();
    TestSupport::settle();
    EXPECT_EQ(answers.asked().size(), 1);
}

TEST_F(DepositOnTheRegister, NoAmountDropsTheLineWithItsNotice)
{
    cart->addCartLine(Customers::depositLine(u"c1"_s, u"Cita apartada · Corte"_s));
    TestSupport::DialogAnswers answers;
    answers.cancelForm();
    openRegister();
    ASSERT_TRUE(waitUntil([&] { return cart->lineCount() == 0; }));
    // Cancelling ends the matter: the line goes and the checkout is not opened. The appointment
    // itself stays booked, as the notice says.
    EXPECT_EQ(checkouts, 0);
    ASSERT_TRUE(waitUntil([&] { return frame->notices()->isShowing(); }));
    EXPECT_EQ(frame->notices()->text(), u"La cita quedó agendada sin anticipo"_s);
}
