/*
 * Drives the social links dialog through the test window and checks what ends up in the local
 * store. The fixture loads a store kept in a temporary directory, puts a links store over it and
 * makes an admin session for tenant t1. Each test opens the dialog on the shared frame and works
 * its widgets by name through the driver, first from stored values to saved ones, then for the
 * colour of the note under the number.
 */
#include "catalog/social/sociallinksstore.h"
#include "catalog/ui/social/sociallinksdialog.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/noticebar.h"

#include "uitest.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace TestSupport;

class SocialLinksDialog : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        store = std::make_unique<Core::LocalStore>(dir.filePath(u"store.json"_s));
        runTask(store->load());
        links = std::make_unique<Catalog::SocialLinksStore>(*store);
        session = std::make_shared<Core::BusinessSession>(
            Core::Json{{"tenant_id", "t1"}, {"rol", "admin"}}, u"b"_s, std::nullopt);
    }
    QTemporaryDir dir;
    // Declared between the directory and the links store, so it is destroyed after the one that
    // was built on it and before its folder goes.
    std::unique_ptr<Core::LocalStore> store;
    std::unique_ptr<Catalog::SocialLinksStore> links;
    Core::SharedBusinessSession session;
};

TEST_F(SocialLinksDialog, DigitsGateTheSaveAndOnlyTypedLinksAreKept)
{
    runTask(links->saveSocialLinks(
        u"t1"_s, {{u"whatsapp"_s, u"5512345678"_s}, {u"facebook"_s, u"Vieja"_s}}));
    bool done = false;
    // The dialog's task is not awaited: the callback only raises a flag when it ends, which leaves
    // the test free to type while the dialog is open.
    QCoro::connect(Catalog::Ui::editSocialLinks(frame.get(), *links, session), frame.get(),
                   [&] { done = true; });
    ASSERT_TRUE(driver->isShown(u"socialLinksDialog"_s));
    EXPECT_EQ(driver->text(u"socialWhatsapp"_s), u"5512345678"_s);
    EXPECT_EQ(driver->text(u"socialWhatsappNote"_s),
              u"Enlace para compartir: https://wa.me/525512345678"_s);

    ASSERT_TRUE(driver->type(u"socialWhatsapp"_s, u"12345"_s));
    EXPECT_EQ(driver->text(u"socialWhatsappNote"_s), u"Escribe al menos 10 dígitos"_s);
    EXPECT_FALSE(driver->find(u"socialSave"_s)->isEnabled());
    driver->press(u"socialWhatsapp"_s, Qt::Key_Return); // Enter does nothing while invalid
    EXPECT_FALSE(done);

    // An empty number can be saved although a short one cannot.
    ASSERT_TRUE(driver->type(u"socialWhatsapp"_s, u""_s));
    ASSERT_TRUE(driver->type(u"socialFacebook"_s, u"  "_s));
    ASSERT_TRUE(driver->type(u"socialInstagram"_s, u"@mi.tienda"_s));
    ASSERT_TRUE(driver->click(u"socialSave"_s));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The blank Facebook name removes the stored "Vieja", the emptied number goes too, and
    // "@mi.tienda" loses its "@".
    EXPECT_EQ(links->loadSocialLinks(u"t1"_s),
              (Catalog::SocialLinks{{u"instagram"_s, u"mi.tienda"_s}}));
    EXPECT_EQ(frame->notices()->text(), u"Redes guardadas en este equipo"_s);
}

// The warning under the number takes the error colour of the scheme in use, also after the desktop
// switches between light and dark with the dialog open.
TEST_F(SocialLinksDialog, TheWarningFollowsASwitchOfScheme)
{
    Core::Ui::setColorSchemeOverride(false);
    QCoro::connect(Catalog::Ui::editSocialLinks(frame.get(), *links, session), frame.get(), [] {});
    ASSERT_TRUE(driver->type(u"socialWhatsapp"_s, u"12345"_s));
    auto *note = driver->find(u"socialWhatsappNote"_s);
    // Reads the palette at every call, so each check sees the colour in use at that moment.
    const auto shown = [note] { return note->palette().color(note->foregroundRole()).rgb(); };
    EXPECT_EQ(shown(), Core::Ui::scheme(false).error.rgb());
    Core::Ui::setColorSchemeOverride(true);
    EXPECT_EQ(shown(), Core::Ui::scheme(true).error.rgb());
    ASSERT_TRUE(driver->type(u"socialWhatsapp"_s, u"5512345678"_s));
    EXPECT_NE(shown(), Core::Ui::scheme(true).error.rgb());
    Core::Ui::setColorSchemeOverride(std::nullopt);
}
