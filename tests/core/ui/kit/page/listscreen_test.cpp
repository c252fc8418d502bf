// The page and list scaffolds: what a list screen shows for the rows of its model, what its
// controls ask of the screen, and what a busy page lets the user do.
#include "core/ui/kit/page/listrow.h"
#include "core/ui/kit/page/listscreen.h"

#include "uitest.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

class ListScreenTest : public UiTest
{
protected:
    Core::Ui::ListScreen *open(bool withEmptyState)
    {
        model = new QStringListModel;
        auto *screen = new Core::Ui::ListScreen(model, new Core::Ui::ListRowDelegate);
        screen->view()->setObjectName(u"rows"_s);
        screen->addSearch(u"Buscar"_s, u"search"_s);
        screen->addRefresh(u"refresh"_s);
        if (withEmptyState) {
            screen->setEmptyState(Core::Ui::Icon::People, u"Aún no hay nada."_s);
            screen->emptyLabel()->setObjectName(u"empty"_s);
        }
        navigator()->setHome(screen);
        return screen;
    }

    QStringListModel *model = nullptr;
};

// The empty state stands in for the list exactly while the model has no rows, whatever way the
// rows came or went; a screen without one shows its empty list.
TEST_F(ListScreenTest, TheEmptyStateFollowsTheModelsRows)
{
    auto *screen = open(true);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(screen->showsEmptyState());
    EXPECT_EQ(driver->text(u"empty"_s), u"Aún no hay nada."_s);
    EXPECT_FALSE(driver->isShown(u"rows"_s));

    model->setStringList({u"Rosa"_s, u"Juan"_s}); // reset
    EXPECT_FALSE(screen->showsEmptyState());
    EXPECT_TRUE(driver->isShown(u"rows"_s));
    model->removeRows(0, 2);
    EXPECT_TRUE(screen->showsEmptyState());
    model->insertRows(0, 1);
    EXPECT_FALSE(screen->showsEmptyState());

    auto *plain = open(false);
    EXPECT_FALSE(plain->showsEmptyState());
    EXPECT_TRUE(driver->isShown(u"rows"_s));
}

// Typing, the refresh button, F5 and a tap on a line each reach the screen once.
TEST_F(ListScreenTest, ItsControlsAskTheScreen)
{
    auto *screen = open(true);
    model->setStringList({u"Rosa"_s, u"Juan"_s});
    QSignalSpy searched(screen, &Core::Ui::ListScreen::searchChanged);
    QSignalSpy refreshed(screen, &Core::Ui::ListScreen::refreshRequested);
    QSignalSpy activated(screen, &Core::Ui::ListScreen::rowActivated);

    ASSERT_TRUE(driver->type(u"search"_s, u"ro"_s));
    ASSERT_FALSE(searched.isEmpty());
    EXPECT_EQ(searched.last().at(0).toString(), u"ro"_s);
    ASSERT_TRUE(driver->click(u"refresh"_s));
    ASSERT_TRUE(driver->press(u"rows"_s, Qt::Key_F5));
    EXPECT_EQ(refreshed.size(), 2);

    auto *view = driver->find<QListView>(u"rows"_s);
    const QRect second = view->visualRect(model->index(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0].at(0).value<QModelIndex>().row(), 1);
}

// Until the first answer a progress sign stands in for everything, a failed read shows its
// sentence, and the rows come back with the next answer.
TEST_F(ListScreenTest, ShowsLoadingFailureAndRows)
{
    auto *screen = open(true);
    screen->failureLabel()->setObjectName(u"failure"_s);
    screen->showLoading();
    EXPECT_TRUE(driver->isShown(u"listLoading"_s));
    EXPECT_FALSE(driver->isShown(u"search"_s));
    screen->showFailure(u"No hay conexión."_s);
    EXPECT_EQ(driver->text(u"failure"_s), u"No hay conexión."_s);
    EXPECT_FALSE(driver->isShown(u"listLoading"_s));
    model->setStringList({u"Rosa"_s});
    screen->showRows();
    EXPECT_TRUE(driver->isShown(u"rows"_s));
    EXPECT_TRUE(driver->isShown(u"search"_s));
    EXPECT_FALSE(driver->isShown(u"failure"_s));
}

// A busy page shows it and takes its actions away until it is done: the bar's actions, the bottom
// bar and the floating action; the back button stays.
TEST_F(ListScreenTest, ABusyPageDisablesItsActionsUntilDone)
{
    auto *page = new Core::Ui::Page;
    page->setTitle(u"Mis negocios"_s);
    page->showBack(u"Volver"_s);
    page->addAction(Core::Ui::Icon::Logout, u"Salir"_s, u"signOut"_s);
    auto *save = new QPushButton(u"Guardar"_s);
    save->setObjectName(u"save"_s);
    page->addBottomWidget(save);
    page->setFloatingAction(Core::Ui::Icon::Add, u"Agregar"_s, u"add"_s);
    navigator()->setHome(page);
    QSignalSpy back(page, &Core::Ui::Page::backRequested);

    EXPECT_EQ(driver->text(u"pageTitle"_s), u"Mis negocios"_s);
    EXPECT_FALSE(driver->isShown(u"pageBusy"_s));
    page->setBusy(true);
    EXPECT_TRUE(driver->isShown(u"pageBusy"_s));
    for (const QString &name : {u"signOut"_s, u"save"_s, u"add"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(page->findChild<QWidget *>(name)->isEnabled());
    }
    ASSERT_TRUE(driver->click(u"pageBack"_s));
    EXPECT_EQ(back.size(), 1);
    page->setBusy(false);
    EXPECT_FALSE(driver->isShown(u"pageBusy"_s));
    for (const QString &name : {u"signOut"_s, u"save"_s, u"add"_s})
        EXPECT_TRUE(driver->find(name)->isEnabled());
    // The floating action stands over the body, above the bottom bar.
    const QWidget *add = driver->find(u"add"_s);
    EXPECT_LE(add->geometry().bottom(), page->bottomBar()->geometry().top());
}

} // namespace
