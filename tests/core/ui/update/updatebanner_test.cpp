/*
 * Drives the update banner from its two text builders up to a live widget whose check and download
 * get scripted answers. Replies are queued before the banner is made and are used in order, so the
 * version file comes first and the installer download after it. The work is asynchronous, so the
 * tests wait on updateInfo() or progress() before they look at labels and buttons.
 */
#include "core/ui/update/updatebanner.h"

#include "support.h"
#include "updatefixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Core::Updater;
using TestSupport::ScriptedReply;
using TestSupport::UpdaterTest;

TEST(UpdateBannerTexts, OfferAndRoundedPercentage)
{
    EXPECT_EQ(Core::Ui::updateOfferText(u"1.0.13"_s, u"1.0.12"_s),
              u"Hay una versión nueva de Vendalia POS (1.0.13). Tienes la 1.0.12."_s);
    struct Case
    {
        double progress;
        const char *percent;
    };
    // The share is rounded to a whole percent and held at 100: 0.125 is 12.5 and goes up to 13,
    // 0.994 stays at 99, and an overshoot of 1.7 still reads 100.
    for (const Case &c : {Case{0, "0"}, Case{0.125, "13"}, Case{0.25, "25"}, Case{0.994, "99"},
                          Case{0.995, "100"}, Case{1.7, "100"}}) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(Core::Ui::updateDownloadText(u"1.0.13"_s, c.progress),
                  u"Descargando la versión 1.0.13… "_s + QString::fromLatin1(c.percent) +
                      u"%. La app se cerrará y volverá a abrir sola."_s);
    }
}

TEST_F(UpdaterTest, BannerOffersTheUpdateAndGetsItsButtonBackAfterARefusal)
{
    m_server.enqueue(ScriptedReply::json(200, versionBody("\"1.0.13\"")));
    // Answers the download that the click starts, not the version check.
    m_server.enqueue(ScriptedReply{404, {}, "no"});
    Core::Ui::UpdateBanner banner(options());
    banner.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return banner.updateInfo().has_value(); }));
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.findChild<QLabel *>(u"updateText"_s)->text(),
              u"Hay una versión nueva de Vendalia POS (1.0.13). Tienes la 1.0.12."_s);
    auto *button = banner.findChild<QPushButton *>(u"updateButton"_s);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(banner.checkTimer().isActive());
    EXPECT_EQ(banner.checkTimer().interval(), 6 * 60 * 60 * 1000);

    button->click();
    // The download counts as running as soon as click() returns, before any reply is in, so the
    // hidden button can't start a second one.
    EXPECT_TRUE(banner.progress().has_value());
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !banner.progress().has_value(); }));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(m_log->starts, 0);
}

TEST_F(UpdaterTest, BannerWithoutInstallerSaysSoInsteadOfOfferingTheButton)
{
    m_log->supported = false;
    m_server.enqueue(ScriptedReply::json(200, versionBody("\"1.0.13\"")));
    Core::Ui::UpdateBanner banner(options());
    banner.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return banner.updateInfo().has_value(); }));
    EXPECT_FALSE(banner.findChild<QPushButton *>(u"updateButton"_s)->isVisible());
    EXPECT_TRUE(banner.findChild<QLabel *>(u"updateUnsupported"_s)->isVisible());
}

TEST(UpdateBannerHidden, NoUpdateFolderMeansNoCheckAndNoSpace)
{
    Updater::Options o;
    o.folder = QString();
    QWidget window;
    auto *banner = new Core::Ui::UpdateBanner(std::move(o), &window);
    window.show();
    TestSupport::settle();
    // The window was shown first, because a child of an unshown window is never visible and the
    // check would prove nothing.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(banner->checkTimer().isActive());
}
