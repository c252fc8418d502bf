// The settings host: each page reads once, when first shown; "Guardar" and "Descartar" are there
// only for changes; a save keeps the host busy until it has answered.
#include "core/async/completion.h"
#include "core/ui/kit/settings/settingshost.h"
#include "core/ui/kit/settings/settingspage.h"

#include "uitest.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// A page whose save answers when the test says so.
class FakePage final : public Core::Ui::SettingsPage
{
public:
    explicit FakePage(QString title) : m_title(std::move(title)) {}

    QString title() const override { return m_title; }
    QCoro::Task<> load() override
    {
        ++loads;
        co_return;
    }
    QCoro::Task<bool> save() override
    {
        ++saves;
        QPointer<FakePage> self(this);
        const bool ok = co_await answer;
        if (ok && self)
            setHasChanges(false);
        co_return ok;
    }
    void discard() override
    {
        ++discards;
        setHasChanges(false);
    }
    void edit() { setHasChanges(true); }

    int loads = 0;
    int saves = 0;
    int discards = 0;
    Core::Ui::Completion<bool> answer;

private:
    QString m_title;
};

class SettingsHostTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = new Core::Ui::SettingsHost;
        first = new FakePage(u"Negocio"_s);
        second = new FakePage(u"Formas de pago"_s);
        host->addPage(first);
        host->addPage(second);
        navigator()->setHome(host);
    }
    bool enabled(const QString &name) const { return driver->find(name)->isEnabled(); }

    Core::Ui::SettingsHost *host = nullptr;
    FakePage *first = nullptr;
    FakePage *second = nullptr;
};

TEST_F(SettingsHostTest, APageReadsOnceWhenFirstShown)
{
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 0);
    host->showPage(1);
    host->showPage(0);
    host->showPage(1);
    EXPECT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 1);
}

// The list of pages shows only when there are two to choose from.
TEST_F(SettingsHostTest, TheListOfPagesOnlyWithTwoOrMore)
{
    EXPECT_TRUE(driver->find(u"settingsPages"_s)->isVisible());
    auto *single = new Core::Ui::SettingsHost;
    single->addPage(new FakePage(u"Negocio"_s));
    navigator()->setHome(single);
    ASSERT_TRUE(waitUntil([&] { return !single->isBusy(); }));
    EXPECT_FALSE(single->findChild<QListWidget *>(u"settingsPages"_s)->isVisible());
}

// While a page has changes the others wait; discarding frees them, and a save that was refused
// keeps the changes and the buttons.
TEST_F(SettingsHostTest, ChangesAreSavedOrDiscardedBeforeAnotherPage)
{
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    EXPECT_FALSE(enabled(u"settingsSave"_s));
    EXPECT_FALSE(enabled(u"settingsDiscard"_s));
    first->edit();
    EXPECT_TRUE(enabled(u"settingsSave"_s));
    EXPECT_FALSE(enabled(u"settingsPages"_s));

    ASSERT_TRUE(driver->click(u"settingsDiscard"_s));
    EXPECT_EQ(first->discards, 1);
    EXPECT_TRUE(enabled(u"settingsPages"_s));
    EXPECT_FALSE(enabled(u"settingsSave"_s));

    first->edit();
    ASSERT_TRUE(driver->click(u"settingsSave"_s));
    first->answer.complete(false);
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    EXPECT_TRUE(first->hasChanges());
    EXPECT_TRUE(enabled(u"settingsSave"_s));
    EXPECT_FALSE(enabled(u"settingsPages"_s));
}

// The host is busy for the whole save: a second press saves nothing twice, and nothing can be
// discarded under the save.
TEST_F(SettingsHostTest, ASaveKeepsTheHostBusyUntilItAnswers)
{
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    first->edit();
    ASSERT_TRUE(driver->click(u"settingsSave"_s));
    EXPECT_TRUE(host->isBusy());
    EXPECT_FALSE(enabled(u"settingsSave"_s));
    EXPECT_FALSE(enabled(u"settingsDiscard"_s));
    host->saveCurrentPage();
    host->discardCurrentPage();
    EXPECT_EQ(first->saves, 1);
    EXPECT_EQ(first->discards, 0);

    first->answer.complete(true);
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    EXPECT_FALSE(first->hasChanges());
    EXPECT_FALSE(enabled(u"settingsSave"_s));
    EXPECT_TRUE(enabled(u"settingsPages"_s));
}

// The screen can close while a save is waiting; the late answer touches nothing (ASan flags it).
TEST_F(SettingsHostTest, ClosingWhileSavingTouchesNothing)
{
    ASSERT_TRUE(waitUntil([&] { return !host->isBusy(); }));
    first->edit();
    const Core::Ui::Completion<bool> answer = first->answer;
    QPointer<Core::Ui::SettingsHost> alive(host);
    ASSERT_TRUE(driver->click(u"settingsSave"_s));
    delete host;
    answer.complete(true);
    settle();
    EXPECT_FALSE(alive);
}

} // namespace
