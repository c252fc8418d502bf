/*
 * Drives the equipment inventory screen, its article dialog and the replacement picker through
 * their widgets, over a store kept in a temporary folder. A dialog is a coroutine that ends when
 * the user is done, so a test starts it, keeps a shared record of its result, types and clicks by
 * object name, and polls until the record says done. Results are then checked in three places: the
 * returned article, the list read back from the store, and the files left in the picture folder.
 * The store has to be loaded and the picture folder created before a screen opens, which the
 * fixture does for each test.
 */
#include "catalog/ui/equipment/equipmentarticledelegate.h"
#include "catalog/ui/equipment/equipmentarticledialog.h"
#include "catalog/ui/equipment/equipmentinventoryscreen.h"
#include "catalog/ui/equipment/replacementpicker.h"

#include "core/store/localstore.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"

#include "dialoganswers.h"
#include "uitest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Catalog::EquipmentArticle;
using Catalog::EquipmentList;
using Core::Json;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// The same id goes into the session and into the direct calls that save and load the list. If the
// two differed, a test would prepare one list while the screen read another.
const QString tenant = u"5d1b6f0e-8f7e-4c55-9a51-0d2f8c3e7a11"_s;

// A task started by the test and driven through the widgets until it completes.
struct Pending
{
    // Set last by capture(), so a test that sees it true can read the other two fields without a
    // further wait.
    bool done = false;
    // Stays empty when the dialog is cancelled, and also while the task is still running or after
    // it threw.
    std::optional<EquipmentArticle> value;
    // Keeps an exception from the task, which would otherwise have no one to receive it because
    // start() does not hold the task.
    std::exception_ptr error;
};

// Both parameters are taken by value so that they live in the coroutine's own frame. start() drops
// the returned task at once, and references to its locals would dangle at the first suspension.
QCoro::Task<> capture(QCoro::Task<std::optional<EquipmentArticle>> task,
                      std::shared_ptr<Pending> pending)
{
    try {
        pending->value = co_await task;
    } catch (...) {
        pending->error = std::current_exception();
    }
    // Placed after the try block so that a failure ends the test's wait as well, instead of
    // letting it run to its time limit.
    pending->done = true;
}

class EquipmentUiTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // GoogleTest builds a new fixture for each test, so `dir` is new too and the store starts
        // without a file. That is what lets tests count on a freshly seeded list.
        store = std::make_unique<Core::LocalStore>(dir.filePath(u"almacen.json"_s));
        runTask(store->load());
        // QFile does not create missing folders, so keptPicture() needs this one to exist. It is
        // not removed along with the store object, hence the explicit removal in TearDown().
        QDir().mkpath(Core::pictureFolder());
    }
    void TearDown() override
    {
        // The chooser is set through a free function and outlives the fixture. Without this reset,
        // a later test would be handed a path inside a folder that has been deleted.
        Core::Ui::setPhotoFileChooser({});
        UiTest::TearDown();
        QDir(Core::pictureFolder()).removeRecursively();
    }
    // The business type decides which list the first read seeds: the tests below find 8 articles
    // for "abarrotes" and 7 for "spa".
    Core::SharedBusinessSession session(const char *type = "abarrotes") const
    {
        return std::make_shared<Core::BusinessSession>(
            Json{{"tenant_id", tenant.toStdString()}, {"giro_negocio", type}, {"rol", "gerente"}},
            u"s"_s, std::nullopt);
    }
    std::shared_ptr<Pending> start(QCoro::Task<std::optional<EquipmentArticle>> task)
    {
        // Shared between the test and the coroutine, so a task that is still suspended when a
        // failed ASSERT leaves the test writes into memory that still exists.
        auto pending = std::make_shared<Pending>();
        capture(std::move(task), pending);
        return pending;
    }
    int shownRows(const QString &prefix) const
    {
        // Counts prefix0, prefix1 and so on up to the first name that is not shown. With options 0
        // and 1 on screen the result is 2; with none it is 0. Names after a gap would not be
        // counted.
        int n = 0;
        while (driver->isShown(prefix + QString::number(n)))
            ++n;
        return n;
    }
    // The inventory's lines.
    int listedArticles() const
    {
        // A missing list counts as 0 lines instead of failing, so this can be polled while the
        // screen is still being built.
        auto *list = driver->tryFind(u"equipmentList"_s);
        return list ? static_cast<QListView *>(list)->model()->rowCount() : 0;
    }
    // Clicks line `row` of the inventory at `at` (the point in the line's own rectangle).
    void clickLine(int row, const std::function<QPoint(const QRect &)> &at)
    {
        auto *list = driver->find<QListView>(u"equipmentList"_s);
        // visualRect() answers in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list. The line has to be scrolled into view for the click to
        // reach it.
        const QRect line = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(line));
    }
    // A picture file the file dialog stand-in hands over.
    QString pictureToPick()
    {
        const QString path = dir.filePath(u"elegida.png"_s);
        // A real, decodable image, unlike the placeholder bytes of keptPicture(), because this one
        // goes through the dialog's picking step.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path);
        return path;
    }
    QString keptPicture(const char *name)
    {
        const QString path = Core::pictureFolder() + u'/' + QString::fromLatin1(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is no valid picture. The tests that use this file check only whether it is
        // still there, by name or path. The QFile closes, and so flushes, when the function
        // returns.
        file.write("jpeg");
        return path;
    }

    // The inventory screen of a barber shop whose device keeps `articles`, once it lists them.
    Catalog::Ui::EquipmentInventoryScreen *openBarberInventory(const EquipmentList &articles)
    {
        // Saved before the screen is created, so its first read finds these articles rather than
        // seeding a list for the business type.
        runTask(Catalog::saveEquipmentInventory(*store, tenant, articles));
        const Core::SharedBusinessSession barber = session("barberia");
        auto *screen = new Catalog::Ui::EquipmentInventoryScreen(
            Catalog::EquipmentBook(*store, *barber), barber);
        navigator()->setHome(screen);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. Callers that depend on the size assert it again.
        EXPECT_TRUE(waitUntil([&] { return screen->articles().size() == articles.size(); }));
        return screen;
    }

    // Declared before the store, so it is destroyed after it: the folder is still there for as
    // long as the store lives.
    QTemporaryDir dir;
    std::unique_ptr<Core::LocalStore> store;
};

} // namespace

// The count line counts every article whatever the search; the list follows the search.
TEST_F(EquipmentUiTest, ScreenShowsTheSeededListAndSearchesNameAndBrand)
{
    const Core::SharedBusinessSession shop = session();
    navigator()->setHome(
        new Catalog::Ui::EquipmentInventoryScreen(Catalog::EquipmentBook(*store, *shop), shop));
    // Waiting for the complete text also waits for the load to end, since the count and the value
    // come from the loaded articles.
    const QString summary = u"8 artículos · valor $60,700.00 · guardado solo en este equipo"_s;
    ASSERT_TRUE(waitUntil([&] { return driver->text(u"equipmentSummary"_s) == summary; }));
    ASSERT_TRUE(waitUntil([&] { return listedArticles() == 8; }));
    // Watches the model for the rest of the test and aborts on an inconsistent row change, so each
    // search below also checks how the model inserts and removes its rows.
    QAbstractItemModelTester tester(driver->find<QListView>(u"equipmentList"_s)->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    struct Case
    {
        const char *search;
        int rows;
    };
    // Capitals and outer spaces do not matter, and a phrase may run from the name into the brand,
    // as in the second case. The third finds nothing although the brand alone finds two lines.
    for (const Case &c : {Case{"epson", 2}, Case{" 80 mm epson ", 1}, Case{"impresora epson", 0}}) {
        SCOPED_TRACE(c.search);
        driver->type(u"equipmentSearch"_s, QString::fromUtf8(c.search));
        EXPECT_EQ(listedArticles(), c.rows);
        EXPECT_EQ(driver->text(u"equipmentSummary"_s), summary);
    }
}

// A tap on a line's remove mark asks before removing that article (the removal itself has its
// own test); a tap elsewhere on the line opens that article to edit.
TEST_F(EquipmentUiTest, ALinesMarkRemovesAndTheRestOfTheLineEdits)
{
    const Core::SharedBusinessSession shop = session();
    auto *screen =
        new Catalog::Ui::EquipmentInventoryScreen(Catalog::EquipmentBook(*store, *shop), shop);
    navigator()->setHome(screen);
    ASSERT_TRUE(waitUntil([&] { return listedArticles() == 8; }));
    const QString second = Core::text(screen->articles()[1], "nombre");

    {
        TestSupport::DialogAnswers answers;
        answers.confirmWith(false);
        clickLine(1, [](const QRect &line) {
            return Catalog::Ui::EquipmentArticleDelegate::removeRect(line).center();
        });
        ASSERT_TRUE(waitUntil([&] { return !answers.asked().isEmpty(); }));
        EXPECT_EQ(answers.asked(),
                  QStringList{u"confirm: ¿Quitar \""_s + second + u"\" del inventario?"_s});
    }
    EXPECT_EQ(listedArticles(), 8);
    // The point has to lie outside removeRect(), or the click would ask for removal again instead
    // of opening the article.
    clickLine(1,
              [](const QRect &line) { return QPoint(line.center().x() - 40, line.center().y()); });
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"articleName"_s); }));
    EXPECT_EQ(driver->text(u"articleName"_s), second);
    // Ends the open dialog before the test finishes, so it does not reach TearDown() still waiting
    // for an answer.
    driver->click(u"cancelArticle"_s);
}

// In a low window the dialog scrolls; opening "Más" brings the notes it shows into view.
TEST_F(EquipmentUiTest, OpeningMoreBringsItsFieldsIntoView)
{
    // The window has to be too low for the opened form; in a taller one the notes would be in view
    // without any scrolling and the test would prove nothing.
    frame->resize(720, 420);
    auto pending = start(
        Catalog::Ui::editArticleInDialog(frame.get(), std::nullopt, u"Silla"_s, store.get()));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"moreSection"_s); }));
    TestSupport::settle();
    ASSERT_TRUE(driver->click(u"moreSection"_s));
    QWidget *notes = driver->find(u"articleNotes"_s);
    // The steps up are the form, the scroll area's viewport and the scroll area itself. This
    // relies on the notes being a direct child of the form; with another layer between them the
    // cast gives null and the next line stops the test.
    auto *area = qobject_cast<QScrollArea *>(notes->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    // Opening the section changes the layout first and the scroll position after it, so the events
    // have to run before anything is measured.
    TestSupport::settle();
    const QRect seen = area->viewport()->rect();
    // The field is mapped into viewport coordinates and has to fit whole; a partly visible one
    // fails.
    EXPECT_TRUE(seen.contains(QRect(notes->mapTo(area->viewport(), QPoint()), notes->size())));
    driver->click(u"cancelArticle"_s);
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
}

// Pins how typed text becomes stored numbers. The cost is kept as a decimal and unreadable text
// gives 0.0; the quantity is a whole number, and both "2.5" and "x" give 1. "$1,250.50" loses its
// sign and separator and is stored as 1250.5.
TEST_F(EquipmentUiTest, ArticleDialogStoresNumbersAsTheInventoryReadsThem)
{
    struct Case
    {
        const char *cost;
        const char *quantity;
        // Compared as a piece of the dumped JSON, so it also fixes the number type (28000.0, not
        // 28000) and that the quantity directly follows the price.
        const char *stored; // the saved article's numbers as JSON
    };
    for (const Case &c : {Case{"28000.0", "2.5", R"("precio":28000.0,"cantidad":1)"},
                          Case{"abc", "x", R"("precio":0.0,"cantidad":1)"},
                          Case{"$1,250.50", "3", R"("precio":1250.5,"cantidad":3)"}}) {
        SCOPED_TRACE(c.cost);
        auto pending = start(
            Catalog::Ui::editArticleInDialog(frame.get(), std::nullopt, u"Silla"_s, store.get()));
        ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"articleName"_s); }));
        EXPECT_EQ(driver->text(u"articleName"_s), u"Silla"_s);
        // The dialog opens on the name, selected: typing replaces it.
        auto *name = driver->find<QLineEdit>(u"articleName"_s);
        EXPECT_TRUE(waitUntil([&] { return frame->focusWidget() == name; }));
        EXPECT_EQ(name->selectedText(), u"Silla"_s);
        EXPECT_EQ(driver->text(u"articleQuantity"_s), u"1"_s);
        EXPECT_FALSE(driver->isShown(u"articleNotes"_s)); // "Más" starts closed without notes
        driver->type(u"articleCost"_s, QString::fromUtf8(c.cost));
        driver->type(u"articleQuantity"_s, QString::fromUtf8(c.quantity));
        driver->click(u"saveArticle"_s);
        ASSERT_TRUE(waitUntil([&] { return pending->done; }));
        ASSERT_TRUE(pending->value);
        EXPECT_TRUE(Core::dumpJson(*pending->value).contains(QString::fromUtf8(c.stored)));
    }
}

// A name of spaces counts as empty: saving is refused and the task keeps running. Cancelling is
// then what ends it, with no article.
TEST_F(EquipmentUiTest, EmptyNameKeepsTheDialogOpen)
{
    auto pending =
        start(Catalog::Ui::editArticleInDialog(frame.get(), std::nullopt, QString(), store.get()));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"saveArticle"_s); }));
    driver->type(u"articleName"_s, u"   "_s);
    driver->click(u"saveArticle"_s);
    // Gives a wrongly accepted save the time to finish; checked right after the click, `done`
    // could still be false for that reason alone.
    TestSupport::settle();
    EXPECT_FALSE(pending->done);
    EXPECT_TRUE(driver->isShown(u"saveArticle"_s));
    driver->click(u"cancelArticle"_s);
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    EXPECT_FALSE(pending->value);
}

// A replaced picture goes only once the article is saved; cancelling drops only what was picked.
TEST_F(EquipmentUiTest, ReplacingThePictureDeletesTheRightFile)
{
    const QString picked = pictureToPick();
    Core::Ui::setPhotoFileChooser(
        [picked](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return picked; });
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        // Written anew in each round, because the saved round deletes it.
        const QString old = keptPicture("antigua.jpg");
        // The notes make the "Más" section start open, and the kept picture makes the button offer
        // a change; both are checked below.
        const EquipmentArticle article = {{"id", "a1"},
                                          {"nombre", "Silla"},
                                          {"marca", ""},
                                          {"precio", 9.0},
                                          {"cantidad", 1},
                                          {"notas", "serie 7"},
                                          {"imagen", old.toStdString()}};
        auto pending =
            start(Catalog::Ui::editArticleInDialog(frame.get(), article, QString(), store.get()));
        ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"pickPicture"_s); }));
        EXPECT_EQ(driver->text(u"pickPicture"_s), u"Cambiar imagen"_s);
        EXPECT_TRUE(driver->isShown(u"articleNotes"_s));
        driver->click(u"pickPicture"_s);
        auto *thumbnail = frame->findChild<Core::Ui::ItemPhotoThumbnail *>(u"articlePicture"_s);
        ASSERT_TRUE(thumbnail);
        // The pick ends some time after the click. The reference moving away from the old path
        // shows that the new picture has been taken over.
        ASSERT_TRUE(
            waitUntil([&] { return thumbnail->reference() != std::optional<QString>(old); }));
        // The old file and the new copy exist side by side until the dialog ends, which is what
        // makes cancelling possible without loss.
        EXPECT_EQ(QDir(Core::pictureFolder()).entryList(QDir::Files).size(), 2);
        driver->click(save ? u"saveArticle"_s : u"cancelArticle"_s);
        ASSERT_TRUE(waitUntil([&] { return pending->done; }));
        const QStringList after = QDir(Core::pictureFolder()).entryList(QDir::Files);
        ASSERT_EQ(after.size(), 1);
        // One file is left either way: the new one after saving, the old one after cancelling.
        EXPECT_EQ(after.contains(u"antigua.jpg"_s), !save);
        if (save) {
            ASSERT_TRUE(pending->value);
            EXPECT_EQ(Core::text(*pending->value, "id"), u"a1"_s);
            EXPECT_EQ(QFileInfo(Core::text(*pending->value, "imagen")).fileName(), after.front());
        }
        // The counts of 2 and 1 hold only if the next round starts from an empty folder.
        QDir(Core::pictureFolder()).removeRecursively();
        QDir().mkpath(Core::pictureFolder());
    }
}

// Enter takes the first match in list order: "toallas" fits both articles, and t1 was saved first.
// With no match, Enter leaves the picker open.
TEST_F(EquipmentUiTest, PickerEnterChargesTheFirstMatchAndNothingWithoutOne)
{
    const EquipmentArticle towels = {{"id", "t1"},          {"nombre", "Toallas"},
                                     {"marca", "Genérico"}, {"precio", 120.0},
                                     {"cantidad", 20},      {"notas", ""}};
    EquipmentArticle handTowels = towels;
    handTowels["id"] = "t2";
    handTowels["nombre"] = "Toallas de mano";
    runTask(Catalog::saveEquipmentInventory(*store, tenant, {towels, handTowels}));

    auto pending = start(Catalog::Ui::openReplacementPicker(frame.get(), *store, session()));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"replacementSearch"_s); }));
    EXPECT_EQ(shownRows(u"replacementOption"_s), 2);
    driver->type(u"replacementSearch"_s, u"sillas"_s);
    driver->press(u"replacementSearch"_s, Qt::Key_Return);
    TestSupport::settle();
    EXPECT_FALSE(pending->done);

    driver->type(u"replacementSearch"_s, u"toallas"_s);
    driver->press(u"replacementSearch"_s, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    ASSERT_TRUE(pending->value);
    EXPECT_EQ(Core::text(*pending->value, "id"), u"t1"_s);
}

// No list has been saved for this tenant, so opening the picker seeds 7 articles. The new one
// takes the typed search as its name and is appended, which gives 8.
TEST_F(EquipmentUiTest, MissingArticleIsCreatedStoredAndCharged)
{
    auto pending = start(Catalog::Ui::openReplacementPicker(frame.get(), *store, session("spa")));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"replacementSearch"_s); }));
    EXPECT_EQ(shownRows(u"replacementOption"_s), 7); // the first read seeded the list
    driver->type(u"replacementSearch"_s, u"Canasta de mimbre"_s);
    EXPECT_EQ(shownRows(u"replacementOption"_s), 0);
    driver->click(u"addMissingArticle"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"articleName"_s); }));
    EXPECT_EQ(driver->text(u"articleName"_s), u"Canasta de mimbre"_s);
    driver->type(u"articleCost"_s, u"250"_s);
    driver->click(u"saveArticle"_s);

    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    ASSERT_TRUE(pending->value);
    EXPECT_EQ(Core::text(*pending->value, "nombre"), u"Canasta de mimbre"_s);
    // Read back from the store rather than from the picker, to show that the charged article was
    // saved too and equals the returned one in every field.
    const EquipmentList stored = runTask(Catalog::loadEquipmentInventory(*store, tenant, u"spa"_s));
    ASSERT_EQ(stored.size(), 8);
    EXPECT_EQ(stored.back(), *pending->value);
}

// Removing asks first; only "Sí" removes the article, saves the list and deletes its picture.
TEST_F(EquipmentUiTest, RemovingAnArticleAsksThenDropsItsPicture)
{
    const QString picture = keptPicture("silla.jpg");
    const EquipmentArticle chair = {{"id", "c1"},
                                    {"nombre", "Silla de barbero"},
                                    {"marca", "Belmont"},
                                    {"precio", 12000.0},
                                    {"cantidad", 3},
                                    {"notas", ""},
                                    {"imagen", picture.toStdString()}};
    const EquipmentArticle cape = {{"id", "c2"},    {"nombre", "Capa de corte"},
                                   {"marca", ""},   {"precio", 150.0},
                                   {"cantidad", 6}, {"notas", ""}};
    auto *screen = openBarberInventory({chair, cape});
    ASSERT_EQ(screen->articles().size(), 2);

    // The refusal has to come first: it leaves the article in place for the second round, whereas
    // the other order would have nothing left to refuse.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Sí" : "No");
        TestSupport::DialogAnswers answers;
        answers.confirmWith(yes);
        // Returns once the whole removal has ended, so the store, the screen and the file can be
        // checked without polling.
        runTask(screen->removeEquipmentArticle(chair));
        EXPECT_EQ(answers.asked(),
                  QStringList{u"confirm: ¿Quitar \"Silla de barbero\" del inventario?"_s});
        const EquipmentList stored =
            runTask(Catalog::loadEquipmentInventory(*store, tenant, u"barberia"_s));
        EXPECT_EQ(stored.size(), yes ? 1 : 2);
        EXPECT_EQ(screen->articles().size(), yes ? 1 : 2);
        EXPECT_EQ(QFile::exists(picture), !yes);
    }
    // Only the cape is left: 6 pieces at 150 make 900. The count is of articles, not of pieces.
    EXPECT_EQ(driver->text(u"equipmentSummary"_s),
              u"1 artículos · valor $900.00 · guardado solo en este equipo"_s);
}

// The screen closes while the list without the article is being saved: the save ends and the
// picture still goes, read from nothing of the closed screen (ASan watches the late steps).
TEST_F(EquipmentUiTest, RemovingAnArticleEndsAfterTheScreenCloses)
{
    const QString picture = keptPicture("secador.jpg");
    const EquipmentArticle dryer = {{"id", "d1"},
                                    {"nombre", "Secadora"},
                                    {"marca", ""},
                                    {"precio", 900.0},
                                    {"cantidad", 1},
                                    {"notas", ""},
                                    {"imagen", picture.toStdString()}};
    auto *screen = openBarberInventory({dryer});
    ASSERT_EQ(screen->articles().size(), 1);
    TestSupport::DialogAnswers answers;
    answers.confirmWith(true);
    // The task is kept instead of awaited, so the test can act between its steps.
    auto removing = screen->removeEquipmentArticle(dryer);
    // The screen drops the article before the save ends, and this is the moment to close it. After
    // the next statement `screen` points to a deleted object.
    ASSERT_TRUE(waitUntil([&] { return screen->articles().isEmpty(); })); // the save is under way

    navigator()->setHome(new QWidget); // the old home, the inventory screen, is deleted
    runTask(std::move(removing));

    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_TRUE(runTask(Catalog::loadEquipmentInventory(*store, tenant, u"barberia"_s)).isEmpty());
}
