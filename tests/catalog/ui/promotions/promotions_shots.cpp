/*
 * Walks one admin session through the promotions screen and grabs the whole frame at each stop.
 * The order follows the dialogs: a template opens the editor, the editor opens the date picker,
 * and closing them all clears the way for the publish dialog and the notice.
 */
#include "catalog/ui/promotions/promotionsscreen.h"

#include "promotionsfixture.h"

#include <QDir>

using namespace PromotionsTests;
using namespace Qt::StringLiterals;

namespace {

void save(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    QDir().mkpath(dir);
    // Lets pending layout and paint events run, so the grab shows the dialog just opened.
    TestSupport::spin(std::chrono::milliseconds(60));
    EXPECT_TRUE(w.grab().save(dir + u'/' + name + u".png"_s));
}

} // namespace

// Writes PNGs of the promotions list and its dialogs when VENDALIA_SHOTS_DIR is set; otherwise
// nothing.
TEST_F(PromotionsStandIn, ScreenshotsWhenAsked)
{
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    // Changed before the screen loads, so its first read already has one promotion switched off
    // and one that ended 30 days ago.
    db->exec(
        "UPDATE promociones SET activa = false WHERE nombre = 'Papas 3x2';"
        "UPDATE promociones SET fecha_inicio = current_date - 60, fecha_fin = current_date - 30 "
        "WHERE nombre = 'Refresco por mayoreo';"
        "UPDATE tenants SET giro_negocio = 'comida_rapida'");
    signInAs("admin");
    Catalog::Ui::PromotionsServices services;
    // Answering true lets the "estados" choice below reach the publish dialog; the no-internet
    // notice is therefore shown by a direct call.
    services.publish.hasInternet = []() -> QCoro::Task<bool> { co_return true; };
    auto *screen = showScreen(std::move(services));
    save(*frame, u"promotions-list"_s);

    screen->newPromotion();
    ASSERT_TRUE(waitForDialog(u"templatePickerDialog"_s));
    save(*frame, u"promotions-templates"_s);
    ASSERT_TRUE(driver->click(u"template2"_s));
    ASSERT_TRUE(waitForDialog(u"promotionEditorDialog"_s));
    // The dates are still empty, so saving is refused and the editor stays open with its messages.
    ASSERT_TRUE(driver->click(u"promoSave"_s));
    save(*frame, u"promotions-editor-messages"_s);
    ASSERT_TRUE(driver->click(u"promoStart"_s));
    ASSERT_TRUE(waitForDialog(u"datePickerDialog"_s));
    save(*frame, u"promotions-datepicker"_s);
    frame->dialogs()->closeAll();
    TestSupport::spin(std::chrono::milliseconds(30));

    screen->runMenuChoice(screen->data().promotions.front(), u"estados"_s);
    ASSERT_TRUE(waitForDialog(u"publishDialog"_s));
    save(*frame, u"promotions-publish"_s);
    frame->dialogs()->closeAll();
    TestSupport::spin(std::chrono::milliseconds(30));
    Catalog::Ui::showNoInternetNotice(frame.get());
    ASSERT_TRUE(waitForDialog(u"noInternetDialog"_s));
    save(*frame, u"promotions-no-internet"_s);
    frame->dialogs()->closeAll();
}
