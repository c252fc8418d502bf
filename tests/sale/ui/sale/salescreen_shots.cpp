// Pictures of the register for people to look at (`./dev shots`); nothing here is asserted on
// pixels.
#include "salescreen_fixture.h"

#include "core/ui/kit/theme/theme.h"
#include "sale/ui/sale/ticketsheet.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace SaleScreenTests;
using TestSupport::waitUntil;

namespace {

class SaleScreenShots : public SaleScreenTest
{
protected:
    // The folder must already exist, since saving a picture does not create it; a failed save
    // fails the test.
    void save(const QString &name)
    {
        // Gives layout and painting time to finish, so the picture does not show a half-changed
        // window.
        TestSupport::spin(std::chrono::milliseconds(120));
        EXPECT_TRUE(frame->grab().save(
            QDir(qEnvironmentVariable("VENDALIA_SHOTS_DIR")).filePath(name + u".png"_s)));
    }

    // A ticket with a promotion, a manual discount, a weighed line and a customer.
    void fillTicket()
    {
        customers = {json(R"({"id":"c","nombre":"Lucía Pérez","puntos":4})")};
        driver->click(u"customerTile"_s);
        waitUntil([&] { return cart->customer().has_value(); });
        // Three scans of one barcode are expected to share a line, which is why the wait after the
        // meat looks for two lines and not four.
        for (int i = 0; i < 3; ++i) {
            driver->type(u"saleSearchField"_s, u"7501055300013"_s);
            driver->press(u"saleSearchField"_s, Qt::Key_Return);
        }
        // The answers must be ready before Enter is pressed on the meat, because a product sold by
        // weight opens a form. The amount is left empty, so the quantity decides: 0.750 kg at 120
        // is 90.
        TestSupport::DialogAnswers answers;
        answers.submitForm({{u"Cantidad en kg (ej. 0.750)"_s, u"0.750"_s},
                            {u"o importe a cobrar ($)"_s, QString()}});
        driver->type(u"saleSearchField"_s, u"CAR"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        waitUntil([&] { return cart->lineCount() == 2; });
        driver->type(u"saleSearchField"_s, u"corte"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        waitUntil([&] { return cart->lineCount() == 3; });
        // Lines count from 0, so this is the haircut, added last.
        cart->editLine(2, [](Sale::CartLine &l) { l.manualDiscount = 20; });
    }
};

TEST_F(SaleScreenShots, Register)
{
    // Without a target folder the test is skipped, so ordinary test runs write no pictures.
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    for (const bool dark : {false, true}) {
        Core::Ui::setColorSchemeOverride(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        // The cart outlives both rounds of the loop. Lines left from the light round would upset
        // the line counts that fillTicket waits for in the dark one.
        cart->clearCart();
        frame->resize(1200, 760);
        Sale::SaleScreen *screen = open();
        fillTicket();
        save(u"sale-wide"_s + suffix);
        const auto atSizes = [&](const QString &name, std::initializer_list<QSize> sizes) {
            for (const QSize size : sizes) {
                frame->resize(size);
                save(name + u"-%1x%2"_s.arg(size.width()).arg(size.height()) + suffix);
            }
        };
        // The edges of the ticket at a large and a small window of the wide layout.
        atSizes(u"sale-wide"_s, {QSize(1400, 900), QSize(720, 600)});
        // A total over a thousand and a name that wraps, at the small wide window and at the
        // narrowest window that still puts the ticket beside the catalog.
        const auto describe = [this](const QString &name, double quantity) {
            cart->editLine(2, [&](Sale::CartLine &l) {
                l.description = name;
                l.quantity = quantity;
            });
        };
        // Ten haircuts at 150 come to 1500 before the discount, which gives the total its
        // thousands.
        describe(u"Corte de cabello con lavado, peinado y tratamiento de keratina"_s, 10);
        atSizes(u"sale-wide-long"_s, {QSize(720, 600), QSize(560, 500)});
        // Puts the short name and single quantity back, so the pictures that follow show the
        // ordinary ticket again.
        describe(u"Corte de cabello"_s, 1);
        frame->resize(1200, 760);

        auto *menuButton = driver->find<QToolButton>(u"lineMenu2"_s);
        if (menuButton)
            menuButton->click();
        if (QMenu *menu = menuButton ? menuButton->findChild<QMenu *>() : nullptr) {
            TestSupport::spin(std::chrono::milliseconds(100));
            EXPECT_TRUE(menu->grab().save(QDir(qEnvironmentVariable("VENDALIA_SHOTS_DIR"))
                                              .filePath(u"sale-line-menu"_s + suffix + u".png"_s)));
            // An open popup menu takes the mouse input, so it is hidden before the next button is
            // clicked.
            menu->hide();
        }

        driver->click(u"promotionsButton"_s);
        waitUntil([&] { return driver->tryFind(u"choice0"_s) != nullptr; });
        save(u"sale-promotions"_s + suffix);
        navigator()->popToFirst();

        frame->resize(420, 800);
        // The sheet belongs to the narrow layout, so the switch has to happen before its position
        // is set and photographed.
        waitUntil([&] { return !screen->isWideLayout(); });
        screen->ticketSheet()->setFraction(0, false);
        save(u"sale-narrow-collapsed"_s + suffix);
        screen->ticketSheet()->setFraction(1, false);
        save(u"sale-narrow-expanded"_s + suffix);

        frame->resize(1200, 760);
        TestSupport::DialogAnswers answers;
        answers.showNext();
        // The meat is used because it is sold by weight and so brings up the quantity or amount
        // form, which stays open for the picture.
        driver->type(u"saleSearchField"_s, u"carne"_s);
        driver->press(u"saleSearchField"_s, Qt::Key_Return);
        TestSupport::spin(std::chrono::milliseconds(100));
        save(u"sale-quantity-or-amount"_s + suffix);
        navigator()->popToFirst();
        TestSupport::spin(std::chrono::milliseconds(50));
    }
    // The scheme override is shared by the whole process, so it is removed to keep later tests
    // from running in the dark scheme.
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

} // namespace
