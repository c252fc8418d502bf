#include "catalog/social/sociallinksstore.h"
#include "catalog/ui/social/publishdialog.h"
#include "catalog/ui/social/statuscard.h"
#include "core/store/localstore.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/platform/urlopening.h"

#include "dialoganswers.h"
#include "support.h"
#include "uitest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Launches nothing: it keeps the addresses in call order and answers from a flag. The two lists
// are separate so that a test can tell asking whether an address can open from opening it.
class RecordingLauncher final : public Core::Ui::UrlOpening
{
public:
    QCoro::Task<bool> canOpen(QUrl address) override
    {
        // The fully encoded form keeps the escapes visible, so the tests can check them; the
        // default text form would show some of them decoded.
        asked.append(address.toString(QUrl::FullyEncoded));
        co_return appsInstalled;
    }
    bool open(const QUrl &address) override
    {
        opened.append(address.toString(QUrl::FullyEncoded));
        return true;
    }
    bool appsInstalled = false;
    QStringList asked;
    QStringList opened;
};

class PublishDialogTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        store = std::make_unique<Core::LocalStore>(dir.filePath(u"store.json"_s));
        // The store is loaded to the end before the links store is built over it.
        TestSupport::runTask(store->load());
        links = std::make_unique<Catalog::SocialLinksStore>(*store);
        // This name is also the heading the card is compared with, so changing it here means
        // changing the expected card in the first test.
        session = std::make_shared<Core::BusinessSession>(
            Core::Json{{"tenant_id", "t1"}, {"nombre", "Barbería Don Pepe"}, {"rol", "admin"}},
            u"b1"_s, std::nullopt);
    }

    Catalog::Ui::PublishToStatusScreen *open(Catalog::SocialLinks social,
                                             QString description = u"Hola"_s)
    {
        Catalog::Ui::PublishServices services;
        services.launcher = &launcher;
        // Reads the flag at each call instead of capturing its value, so setting online to false
        // later affects a dialog that is already open.
        services.hasInternet = [this]() -> QCoro::Task<bool> { co_return online; };
        // Answers at once with a fixed file, so no file chooser blocks the test, and keeps the
        // proposed name for checking.
        services.chooseSavePath = [this](QWidget *, QString suggested) -> std::optional<QString> {
            suggestedName = suggested;
            return dir.filePath(u"card.png"_s);
        };
        Catalog::Ui::PublishToStatusScreen::show(frame.get(), session, *links, std::move(social),
                                                 {}, description, services);
        // The wait is for exactly one dialog, so open() expects a frame with none showing.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return frame->dialogs()->count() == 1; }));
        return driver->find<Catalog::Ui::PublishToStatusScreen>(u"publishToStatus"_s);
    }

    QTemporaryDir dir;
    std::unique_ptr<Core::LocalStore> store;
    // Declared after the store it is built on, so it is destroyed first.
    std::unique_ptr<Catalog::SocialLinksStore> links;
    Core::SharedBusinessSession session;
    RecordingLauncher launcher;
    bool online = true;
    QString suggestedName;
};

} // namespace

// The PNG is drawn at 5 pixels per point, whatever the screen, and carries what was typed last.
TEST_F(PublishDialogTest, CardPngIsFullSizeAndShowsTheEditedText)
{
    auto *dialog = open({});
    const QByteArray initial = dialog->card().renderPng();
    driver->find<QPlainTextEdit>(u"publishDescription"_s)->setPlainText(u"Corte y barba $150"_s);
    EXPECT_EQ(dialog->card().text(), u"Corte y barba $150"_s);
    const QByteArray edited = dialog->card().renderPng();
    QImage image;
    ASSERT_TRUE(image.loadFromData(edited, "PNG"));
    // At 5 pixels per point this is a card of 216 by 384 points.
    EXPECT_EQ(image.size(), QSize(1080, 1920));
    EXPECT_NE(edited, initial);
    // Equal bytes with a card drawn afresh from the same name and text show that nothing of the
    // first text, "Hola", is left in the picture.
    EXPECT_EQ(edited,
              Catalog::Ui::renderStatusCard(u"Barbería Don Pepe"_s, {}, u"Corte y barba $150"_s));
}

// WhatsApp opens its web address without asking; the description goes to the clipboard; the kept
// copy of the card is the PNG of what was shown.
TEST_F(PublishDialogTest, WhatsappOpensTheChatAddressAndSavesTheCard)
{
    auto *dialog = open({{u"whatsapp"_s, u"5512345678"_s}}, u"Día de promo"_s);
    // The single "whatsapp" entry brings up both buttons, and one configured network is enough to
    // hide the configure button.
    EXPECT_TRUE(driver->isShown(u"publish_whatsapp"_s));
    EXPECT_TRUE(driver->isShown(u"publish_whatsappBusiness"_s));
    EXPECT_FALSE(driver->isShown(u"publishConfigure"_s));
    // Taken before the click, because publishing closes the dialog and the card goes with it.
    const QByteArray png = dialog->card().renderPng();

    TestSupport::DialogAnswers answers;
    answers.confirmWith(true);
    ASSERT_TRUE(driver->click(u"publish_whatsappBusiness"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frame->dialogs()->count() == 0; }));
    EXPECT_TRUE(launcher.asked.isEmpty());
    ASSERT_EQ(launcher.opened.size(), 1);
    // The ten stored digits get 52 in front, and the text is percent-encoded as UTF-8: "í" becomes
    // %C3%AD and a space becomes %20.
    EXPECT_TRUE(launcher.opened[0].endsWith(u"/525512345678?text=D%C3%ADa%20de%20promo"_s))
        << launcher.opened[0].toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Día de promo"_s);
    EXPECT_TRUE(suggestedName.startsWith(u"estado-"_s) && suggestedName.endsWith(u".png"_s));
    QFile saved(dir.filePath(u"card.png"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), png);
}

// Facebook asks the launcher; with the application installed the user chooses, and dismissing the
// choice opens nothing and keeps the dialog.
TEST_F(PublishDialogTest, FacebookAsksWhereToOpenOnlyWhenTheAppCanOpen)
{
    launcher.appsInstalled = true;
    open({{u"facebook"_s, u"Mi Tienda"_s}});
    ASSERT_TRUE(driver->click(u"publish_facebook"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        // The panel is tested for null first, since this condition also runs while no panel is on
        // top.
        return frame->dialogs()->topPanel() &&
               frame->dialogs()->topPanel()->objectName() == u"appOrBrowserDialog"_s;
    }));
    ASSERT_EQ(launcher.asked.size(), 1);
    // The shared address travels inside the href parameter, so its own "://" must be escaped as
    // %3A%2F%2F.
    EXPECT_TRUE(launcher.asked[0].contains(u"href=https%3A%2F%2F"_s));
    // Closing with no value stands for dismissing the choice. The settle() after it lets the
    // waiting code resume, so an address opened late would still be caught below.
    frame->dialogs()->closeTop(std::nullopt);
    TestSupport::settle();
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_EQ(frame->dialogs()->count(), 1);

    online = false;
    ASSERT_TRUE(driver->click(u"publish_facebook"_s));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return frame->dialogs()->topPanel() &&
               frame->dialogs()->topPanel()->objectName() == u"noInternetDialog"_s;
    }));
    // Still the one question from the first click: without internet the dialog stops before it
    // asks the launcher.
    EXPECT_EQ(launcher.asked.size(), 1);
}
