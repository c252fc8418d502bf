#include "../../items/sessions.h"
#include "catalog/ui/items/catalogsectionscreen.h"
#include "catalog/ui/items/catalogtab.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/frame/noticebar.h"
#include "dialoganswers.h"
#include "fakerepository.h"
#include "uitest.h"

#include "core/ui/kit/theme/theme.h"
#include <QAbstractItemView>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace CatalogTest;
using namespace TestSupport;

namespace {

// Tests use these by position and by name. Row 0, Leche, is stocked with a minimum of 2 and no
// stock, so it counts as low; row 1, Pan, is not stocked and leaves out most fields.
const char *productRows = R"([
    {"id": "11111111-0000-4000-8000-000000000001", "nombre": "Leche", "codigo_barras": "7501", "categoria": "Viejas",
     "unidad": "pieza", "precio": 25, "costo": 20, "existencia_minima": 2, "inventariable": true, "activo": true,
     "atributos": {}, "inventario": []},
    {"id": "22222222-0000-4000-8000-000000000002", "nombre": "Pan", "precio": 5, "inventariable": false, "activo": true,
     "atributos": {}}
])";

// Sixteen products, every third one stocked and under its minimum: the list runs past the window.
std::string manyProductRows()
{
    Core::Json rows = Core::Json::array();
    for (int i = 1; i <= 16; ++i) {
        // True for 3, 6, 9, 12 and 15, so marked and unmarked rows are mixed in any stretch of the
        // list.
        const bool low = i % 3 == 0;
        // Adding 10 keeps the number at two digits (11 to 26), so the last group of the id has its
        // twelve digits for each product.
        rows.push_back({{"id", "11111111-0000-4000-8000-0000000000" + std::to_string(10 + i)},
                        {"nombre", "Producto de muestra " + std::to_string(i)},
                        {"unidad", "pieza"},
                        {"precio", 10 * i + 0.5},
                        {"existencia_minima", 2},
                        {"inventariable", low},
                        {"activo", true},
                        {"atributos", Core::Json::object()},
                        {"inventario", Core::Json::array()}});
    }
    return rows.dump();
}

class CatalogSectionScreenTest : public UiTest
{
protected:
    // Opens a section as the given role and returns once its rows are there. Calling it again in
    // one test replaces the home screen, so a pointer from the earlier call must not be used
    // afterwards; the repository, with its recorded calls, stays.
    Catalog::Ui::CatalogSectionScreen *open(Catalog::SectionId id, const char *role = "admin",
                                            const char *rows = productRows)
    {
        // Set before the screen exists, because the screen starts its first read without being
        // told to.
        repository->rows = Core::Json::parse(rows);
        auto s =
            session("papeleria", {{"inventario", true}, {"agenda", true}, {"membresias", true}},
                    nullptr, Core::Json::object(), role);
        Catalog::Ui::CatalogServices services;
        // Stands in for the stock dialog: it notes the product and the kind of movement and
        // reports completion at once, which makes the screen reload.
        services.openStockMovement = [this](QWidget *, const Core::Json &product,
                                            Catalog::StockMovementKind kind,
                                            std::function<void()> done) {
            stockOpened << Core::text(product, "nombre") + u' ' + Catalog::stockKindWire(kind);
            done();
        };
        auto *screen = new Catalog::Ui::CatalogSectionScreen(
            repository, Catalog::catalogSection(id, s), std::move(services));
        navigator()->setHome(screen);
        // The returned screen already has its rows, so callers can read them and the load count
        // straight away.
        EXPECT_TRUE(waitUntil([screen] { return screen->hasLoaded(); }));
        return screen;
    }

    // Opens the menu of the listed row named `title` and chooses `entry`; false when either is
    // missing.
    bool chooseFromMenu(Catalog::Ui::CatalogSectionScreen *screen, const QString &title,
                        const QString &entry)
    {
        // Lets the list lay out its rows first; before that, a row's widgets may be missing or not
        // yet visible.
        settle();
        for (QWidget *row : screen->findChildren<QWidget *>(u"catalogRow"_s)) {
            // Hidden row widgets are skipped, since they can still carry a title from an earlier
            // state of the list.
            if (!row->isVisible() || row->findChild<QLabel *>(u"rowTitle"_s)->text() != title)
                continue;
            // The button has the same object name in every row, so the search is limited to this
            // one.
            WidgetDriver rowDriver(row);
            if (!rowDriver.click(u"rowMenuButton"_s))
                return false;
            // The menu belongs to the screen, not to the row, and is looked up after the click
            // that opens it. If there is none, the loop runs over an empty list and the failure
            // below is reported.
            auto *menu = screen->findChild<QMenu *>(u"rowMenu"_s);
            for (QAction *action : menu ? menu->actions() : QList<QAction *>())
                if (action->text() == entry) {
                    // Triggering an action from code does not close its menu, so it is closed by
                    // hand; an open popup would take the next clicks.
                    action->trigger();
                    menu->close();
                    return true;
                }
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
            return false;
        }
        // The counts in the message tell the causes apart: not loaded, filtered out of the list,
        // or listed but outside the visible part.
        int shown = 0;
        const auto all = screen->findChildren<QWidget *>(u"catalogRow"_s);
        for (QWidget *row : all)
            shown += row->isVisible();
        ADD_FAILURE() << "no shown row " << title.toStdString() << " of " << all.size() << " shown "
                      << shown << " list items " << screen->listedRows().size() << " rows "
                      << screen->rows().size();
        return false;
    }

    QString notice() const { return frame->notices()->text(); }

    // Shared with the screens, and one object for the whole test, so its recorded writes add up
    // across several open() calls until a test clears them.
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();
    // One text per opened stock dialog, the product's name followed by the kind, such as "Leche
    // ajuste".
    QStringList stockOpened;
};

TEST_F(CatalogSectionScreenTest, ManagerAddsAProduct)
{
    auto *screen = open(Catalog::SectionId::Products);
    DialogAnswers answers;
    // The barcode, cost and minimum are left blank on purpose; the insert below shows what becomes
    // of each.
    answers.submitForm({{u"Nombre"_s, u"Queso"_s},
                        {u"Código de barras"_s, u""_s},
                        {u"Categoría"_s, u"Lácteos"_s},
                        {u"Se vende por"_s, u"Kilo (kg)"_s},
                        {u"Precio (por pieza, kilo, litro o metro)"_s, u"120"_s},
                        {u"Costo"_s, u""_s},
                        {u"Existencia mínima"_s, u""_s},
                        {u"foto"_s, u""_s}});
    const int loads = screen->loadsDone();
    ASSERT_TRUE(driver->click(u"addItemButton"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    EXPECT_EQ(answers.asked(), QStringList{u"form: Nuevo"_s});
    ASSERT_EQ(repository->writes.size(), 1);
    // The blank barcode and cost are left out, while the blank minimum is sent as 0. The unit's
    // label "Kilo (kg)" becomes "kg", the price is a number, and the tenant is added to the form's
    // values.
    EXPECT_EQ(
        repository->writes[0],
        QString(u"insert productos "
                u"{\"nombre\":\"Queso\",\"categoria\":\"Lácteos\",\"unidad\":\"kg\",\"precio\":120,"
                u"\"existencia_minima\":0,\"tenant_id\":\"%1\"}"_s)
            .arg(QString::fromLatin1(tenantA)));
    EXPECT_EQ(notice(), u"Guardado"_s);
    // The photo step runs after the insert even though no picture was chosen, and it uses the new
    // row's id, which is none of those in productRows.
    EXPECT_EQ(repository->photoCalls,
              QStringList{u"99999999-0000-4000-8000-000000000099 Queso - -"_s});
}

// Photo names depend on every item's name (a shared name takes the long form): without the loaded
// list, a new item's photo could take the name of another item's photo and overwrite it. Adding
// waits for the list.
TEST_F(CatalogSectionScreenTest, AddingWaitsForTheLoadedList)
{
    repository->rows = Core::Json::parse(productRows);
    // Makes the first read fail, so the screen is up without a list.
    repository->loadFailure = Core::BackendError(u"PGRST000"_s, u"Sin conexión de prueba"_s);
    auto s = session("papeleria", {{"inventario", true}}, nullptr, Core::Json::object(), "admin");
    auto *screen = new Catalog::Ui::CatalogSectionScreen(
        repository, Catalog::catalogSection(Catalog::SectionId::Products, s), {});
    navigator()->setHome(screen);
    // A failed read counts as done too. open() is of no use here, since it expects a screen that
    // has loaded.
    ASSERT_TRUE(waitUntil([screen] { return screen->loadsDone() == 1; }));
    QWidget *add = driver->find(u"addItemButton"_s);
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    DialogAnswers answers;
    QTest::mouseClick(add, Qt::LeftButton); // pressed anyway
    // A dialog or a write would come only with later events, so they are run before checking that
    // nothing happened.
    settle();
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_TRUE(repository->writes.isEmpty());

    // Once a read succeeds the same button works again; the screen need not be reopened.
    repository->loadFailure.reset();
    runTask(screen->loadCatalogSection());
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(CatalogSectionScreenTest, InvalidNumberIsRefusedWithoutSaving)
{
    auto *screen = open(Catalog::SectionId::Products);
    DialogAnswers answers;
    // Name and price are valid, so the refusal can come only from the cost, whose two commas fit
    // no number. The message repeats the text and names the field.
    answers.submitForm({{u"Nombre"_s, u"Leche"_s},
                        {u"Precio (por pieza, kilo, litro o metro)"_s, u"25"_s},
                        {u"Costo"_s, u"12,5,0"_s}});
    ASSERT_TRUE(chooseFromMenu(screen, u"Leche"_s, u"Editar"_s));
    // Nothing is saved and so nothing reloads; the notice is the sign to wait for, not the load
    // count.
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"\"12,5,0\" no es un número válido en Costo"_s);
    EXPECT_EQ(answers.asked(), QStringList{u"form: Editar Leche"_s});
    EXPECT_TRUE(repository->writes.isEmpty());
}

// A save that waits shows it on the pressed button and keeps the dialog open: the old price stays
// neither silent nor behind a closed dialog. The time-out ends it with its sentence, the texts
// still there to try again; the next answer closes the dialog and the list reloads.
TEST_F(CatalogSectionScreenTest, TheProductDialogWaitsOpenForItsSave)
{
    auto *screen = open(Catalog::SectionId::Products);
    // Keeps the update waiting until the test completes it, so the saving state can be looked at
    // for as long as needed.
    repository->holdUpdate.emplace();
    ASSERT_TRUE(chooseFromMenu(screen, u"Leche"_s, u"Editar"_s));
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"formDialog"_s); }));
    ASSERT_TRUE(driver->type(u"field_Precio (por pieza, kilo, litro o metro)"_s, u"27"_s));
    ASSERT_TRUE(driver->click(u"formSubmit"_s));
    // The same button is checked again after the time-out. The pointer stays good because the
    // dialog stays open in between.
    auto *submit = driver->find<QPushButton>(u"formSubmit"_s);
    EXPECT_EQ(submit->text(), u"Guardando…"_s);
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(driver->find(u"formCancel"_s)->isEnabled());
    settle();
    EXPECT_TRUE(driver->isShown(u"formDialog"_s));

    // Completing with false makes the held update end as a time-out instead of a success.
    repository->holdUpdate->complete(false); // the limit is reached
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    // The expected text comes from the same translation, so this pins the kind of error and its 15
    // seconds rather than the wording.
    EXPECT_EQ(notice(), Core::translateBackendError(Core::TimeoutError(std::chrono::seconds(15))));
    EXPECT_TRUE(driver->isShown(u"formDialog"_s));
    EXPECT_EQ(submit->text(), u"Guardar"_s);
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(driver->text(u"field_Precio (por pieza, kilo, litro o metro)"_s), u"27"_s);

    // Without the hold, the second try is answered directly.
    repository->holdUpdate.reset();
    const int loads = screen->loadsDone();
    ASSERT_TRUE(driver->click(u"formSubmit"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    EXPECT_FALSE(driver->isShown(u"formDialog"_s));
    // The try that timed out left no entry, so this one write is the second try, with the price
    // typed before the first.
    ASSERT_EQ(repository->writes.size(), 1);
    EXPECT_TRUE(repository->writes[0].contains(u"\"precio\":27"_s))
        << repository->writes[0].toStdString();
}

// A read of the list that waits shows its running line at once, and the line goes with the answer.
TEST_F(CatalogSectionScreenTest, AWaitingReadShowsItsLine)
{
    auto *screen = open(Catalog::SectionId::Products);
    EXPECT_FALSE(driver->isShown(u"sectionLoading"_s));
    Core::Ui::Completion<bool> hold;
    // Added after open(), so the first read is not held and the next one is. The list gets a copy,
    // yet completing `hold` releases the read, because copies share one state.
    repository->rowReadHolds << hold;
    const int loads = screen->loadsDone();
    ASSERT_TRUE(driver->click(u"refreshButton"_s));
    // Checked right after the click with no wait: the line has to appear before the read answers,
    // not on a later event.
    EXPECT_TRUE(driver->isShown(u"sectionLoading"_s));
    hold.complete(true);
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    EXPECT_FALSE(driver->isShown(u"sectionLoading"_s));
}

TEST_F(CatalogSectionScreenTest, EditTogglePhotoAndStockEntries)
{
    auto *screen = open(Catalog::SectionId::Products);
    const Core::Json milk = screen->rows().row(0);
    // A stocked product has two more entries than one that is not, for purchases and for adjusting
    // the stock. The photo entry reads "Poner foto" because neither product has a picture.
    EXPECT_EQ(screen->menuEntries(milk),
              (QStringList{u"Editar"_s, u"Desactivar"_s, u"Poner foto"_s, u"Registrar compra"_s,
                           u"Ajustar existencia"_s, u"Eliminar"_s}));
    EXPECT_EQ(screen->menuEntries(screen->rows().row(1)),
              (QStringList{u"Editar"_s, u"Desactivar"_s, u"Poner foto"_s, u"Eliminar"_s}));

    int loads = screen->loadsDone();
    ASSERT_TRUE(chooseFromMenu(screen, u"Leche"_s, u"Desactivar"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    // Only the changed field is sent. value(0) gives an empty text when nothing was written, so a
    // missing write shows as a failed comparison and not as a crash.
    EXPECT_EQ(repository->writes.value(0),
              u"update productos 11111111-0000-4000-8000-000000000001 {\"activo\":false}"_s);

    // Read again before each step; the earlier number is already exceeded, and the wait would end
    // at once.
    loads = screen->loadsDone();
    ASSERT_TRUE(chooseFromMenu(screen, u"Leche"_s, u"Ajustar existencia"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    EXPECT_EQ(stockOpened, QStringList{u"Leche ajuste"_s});

    // Has to outlive the upload, since the chooser passes only a path into this folder.
    QTemporaryDir dir;
    const QString picture = dir.path() + u"/foto.png"_s;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    Core::Ui::setPhotoFileChooser(
        [picture](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return picture; });
    loads = screen->loadsDone();
    ASSERT_TRUE(chooseFromMenu(screen, u"Pan"_s, u"Poner foto"_s));
    ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
    // The chooser is not part of the fixture, so it is reset as soon as the photo is done; a later
    // test would otherwise be given a deleted file.
    Core::Ui::setPhotoFileChooser({});
    // The single entry also shows that deactivating Leche and adjusting its stock did not touch
    // any photo.
    EXPECT_EQ(repository->photoCalls,
              QStringList{u"22222222-0000-4000-8000-000000000002 Pan - new"_s});
    EXPECT_EQ(notice(), u"Foto guardada"_s);
}

// A product with stock movements, or one that sales refer to, is deactivated instead, with the
// reason.
TEST_F(CatalogSectionScreenTest, DeleteFallsBackToDeactivation)
{
    // Covers both ways to learn that a product is in use: the check for movements before the
    // delete, and the database refusing the delete itself.
    const struct
    {
        const char *name;
        bool movements;
        bool referenced;
        QString notice;
    } cases[] = {
        {"movements", true, false,
         u"Tiene compras o movimientos de inventario registradas, así que se desactivó en lugar de borrarse."_s},
        {"sales", false, true,
         u"Tiene ventas registradas, así que se desactivó en lugar de borrarse."_s},
        {"free to go", false, false, u"Eliminado"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The repository is the same in each round, so the writes are cleared and both conditions
        // are set again, including back to none.
        repository->writes.clear();
        repository->movements = c.movements;
        // 23503 is PostgreSQL's code for a foreign key violation: another table still refers to
        // the row.
        if (c.referenced)
            repository->removeFailure =
                Core::BackendError(u"23503"_s, u"violates foreign key"_s, {}, {}, 409);
        else
            repository->removeFailure.reset();
        auto *screen = open(Catalog::SectionId::Products);
        DialogAnswers answers;
        answers.confirmWith(true);
        const int loads = screen->loadsDone();
        ASSERT_TRUE(chooseFromMenu(screen, u"Leche"_s, u"Eliminar"_s));
        ASSERT_TRUE(waitUntil([&] { return screen->loadsDone() > loads; }));
        EXPECT_EQ(answers.asked(), QStringList{u"confirm: ¿Eliminar \"Leche\"?"_s});
        EXPECT_EQ(notice(), c.notice);
        // One write is expected in each round. In the refused case that is the update alone, as
        // the failed removal is not among the recorded writes.
        const QString expected =
            c.notice == u"Eliminado"_s
                ? u"remove productos 11111111-0000-4000-8000-000000000001"_s
                : u"update productos 11111111-0000-4000-8000-000000000001 {\"activo\":false}"_s;
        EXPECT_EQ(repository->writes, QStringList{expected});
    }
}

// The screen closes while a confirmed delete waits for the stock check: the delete still ends, its
// cloud photo included, and nothing of the closed screen is read (ASan watches the late steps).
TEST_F(CatalogSectionScreenTest, ADeleteConfirmedBeforeTheScreenClosesStillEnds)
{
    // The photo is kept under the product's id as a reference with a prefix and a folder; the
    // delete recorded at the end names just the file.
    repository->photos.insert(u"11111111-0000-4000-8000-000000000001"_s,
                              u"nube:tenant/leche.jpg"_s);
    Core::Ui::Completion<bool> checked;
    repository->holdMovementCheck = checked;
    auto *screen = open(Catalog::SectionId::Products);
    // A copy owned by the test, so it stays valid when the screen and its rows are gone.
    const Core::Json milk = screen->rows().row(0);
    DialogAnswers answers;
    answers.confirmWith(true);
    auto deleting = screen->deleteCatalogItem(milk);
    // The check having been asked for shows that the question was answered and the delete is now
    // waiting; closing earlier would test another moment.
    ASSERT_TRUE(waitUntil([&] { return repository->movementChecks == 1; }));

    navigator()->setHome(new QWidget); // the old home, the section screen, is deleted
    // The value ends the wait and is not the check's result: the product is removed below, not
    // deactivated as one with movements would be.
    checked.complete(true);
    runTask(std::move(deleting));

    EXPECT_EQ(repository->writes,
              QStringList{u"remove productos 11111111-0000-4000-8000-000000000001"_s});
    EXPECT_EQ(repository->photoCalls, QStringList{u"delete leche.jpg"_s});
}

// A read started before a change answers after the read that followed the change: the list keeps
// the newer rows instead of going back to the older ones.
TEST_F(CatalogSectionScreenTest, AnOlderReadAnsweringLateDoesNotReplaceTheNewerRows)
{
    auto *screen = open(Catalog::SectionId::Products);
    Core::Ui::Completion<bool> olderAnswers;
    // There is one hold for two reads. The older read takes it and waits, so the one started after
    // the change goes through and answers first.
    repository->rowReadHolds.append(olderAnswers);
    auto older = screen->loadCatalogSection();
    repository->rows.push_back({{"id", "33333333-0000-4000-8000-000000000003"},
                                {"nombre", "Queso"},
                                {"precio", 90},
                                {"activo", true},
                                {"atributos", Core::Json::object()}});
    runTask(screen->loadCatalogSection());
    ASSERT_EQ(screen->rows().size(), 3);

    olderAnswers.complete(true);
    // The late answer has to be fully handled before the last check, or the 3 rows would prove
    // nothing.
    runTask(std::move(older));

    EXPECT_EQ(screen->rows().size(), 3);
}

// A cashier adds nothing and sees only the photo entries; sections without photos have no menu.
TEST_F(CatalogSectionScreenTest, CashierSeesOnlyPhotoEntries)
{
    auto *screen = open(Catalog::SectionId::Products, "cajero");
    settle();
    EXPECT_FALSE(driver->isShown(u"addItemButton"_s));
    EXPECT_EQ(screen->menuEntries(screen->rows().row(0)), QStringList{u"Poner foto"_s});
    EXPECT_TRUE(driver->isShown(u"rowMenuButton"_s));

    // The first screen is deleted by this call. Categories have no photos, and a cashier may do
    // nothing else, so the row is shown without a menu button.
    open(Catalog::SectionId::Categories, "cajero",
         R"([{"id": "c1", "nombre": "Lácteos", "activo": true}])");
    settle();
    EXPECT_TRUE(driver->isShown(u"catalogRow"_s));
    EXPECT_FALSE(driver->isShown(u"rowMenuButton"_s));
    EXPECT_FALSE(driver->isShown(u"addItemButton"_s));
}

TEST_F(CatalogSectionScreenTest, SearchByNameOrExactBarcodeAndLowStockFilter)
{
    auto *screen = open(Catalog::SectionId::Products);
    EXPECT_EQ(screen->listedRows(), (QList<int>{0, 1}));
    // Typed one after the other: a longer search narrows the names found before, and a barcode
    // typed on from a search that found nothing is still found.
    const struct
    {
        // Names match on any part and without regard to capitals ("PAN" finds Pan, "e" finds
        // Leche), a barcode only in full ("7501" but not "750"), and outer spaces are dropped ("
        // an " finds Pan).
        QString typed;
        // Positions in the loaded rows, not on screen: {1} means Pan, even when it is the only
        // line shown.
        QList<int> listed;
    } steps[] = {{u"PAN"_s, {1}},  {u"7501"_s, {0}}, {u"750"_s, {}}, {u"7501"_s, {0}},
                 {u"e"_s, {0}},    {u"ec"_s, {0}},   {u"ecx"_s, {}}, {u"a"_s, {1}},
                 {u" an "_s, {1}}, {u""_s, {0, 1}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        ASSERT_TRUE(driver->type(u"searchField"_s, step.typed));
        EXPECT_EQ(screen->listedRows(), step.listed);
        // The rows on screen are the listed ones, not what they showed before.
        QStringList shown;
        for (QWidget *row : screen->findChildren<QWidget *>(u"catalogRow"_s))
            if (row->isVisible())
                shown << row->findChild<QLabel *>(u"rowTitle"_s)->text();
        // findChildren() gives no promise about screen order, so the titles are sorted. The
        // expected names need no sorting, as Leche comes before Pan already.
        shown.sort();
        QStringList expected;
        for (const int i : step.listed)
            expected << Core::text(screen->rows().row(i), "nombre");
        EXPECT_EQ(shown, expected);
    }
    // The last search was empty, so the filter starts from the full list and is tested alone.
    ASSERT_TRUE(driver->click(u"lowStockFilter"_s));
    EXPECT_EQ(screen->listedRows(), QList<int>{0}); // stocked, no stock at this branch, minimum 2
}

// Every row keeps the room of the low-stock mark, so names line up whether the mark shows or not;
// scrolled to the end, the last row comes out from under the add button.
TEST_F(CatalogSectionScreenTest, RowsLineUpAndTheLastOneClearsTheAddButton)
{
    // Kept in a variable because open() gets a bare pointer to its characters.
    const std::string products = manyProductRows();
    auto *screen = open(Catalog::SectionId::Products, "admin", products.c_str());
    settle();
    // Run again after scrolling rather than kept, since the visible rows and the titles they carry
    // change.
    const auto shownTitles = [screen] {
        QList<QLabel *> titles;
        for (QWidget *row : screen->findChildren<QWidget *>(u"catalogRow"_s))
            if (row->isVisible())
                titles << row->findChild<QLabel *>(u"rowTitle"_s);
        return titles;
    };
    const QList<QLabel *> titles = shownTitles();
    // Four neighbouring products hold at least one under its minimum and two that are not, so the
    // checks on the number of marks below have both kinds to find.
    ASSERT_GE(titles.size(), 4);
    int marked = 0;
    for (QLabel *title : titles) {
        SCOPED_TRACE(title->text().toStdString());
        const QWidget *mark = title->parentWidget()->findChild<QWidget *>(u"lowStockMark"_s);
        marked += mark && mark->isVisible();
        // Mapped to the screen, because a label's own position is relative to its row.
        EXPECT_EQ(title->mapTo(screen, QPoint()).x(), titles[0]->mapTo(screen, QPoint()).x());
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, titles.size());

    auto *list = screen->findChild<QAbstractItemView *>(u"itemList"_s);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The rows at the end of the list get their widgets and titles only after the scroll has been
    // handled.
    settle();
    QLabel *last = nullptr;
    for (QLabel *title : shownTitles())
        if (title->text() == u"Producto de muestra 16"_s)
            last = title;
    ASSERT_NE(last, nullptr);
    const QWidget *row = last->parentWidget();
    // Height, and not height minus one, gives the first pixel below the row, so being equal to the
    // button's top still means no overlap.
    const int rowBottom = row->mapTo(screen, QPoint(0, row->height())).y();
    // geometry() is relative to the button's parent, so this comparison relies on the button
    // sitting directly on the screen.
    EXPECT_LE(rowBottom, driver->find(u"addItemButton"_s)->geometry().top());
}

// The strip scrolls from the start with five or more sections and shares its width with four or
// fewer.
TEST_F(CatalogSectionScreenTest, CatalogTabStrip)
{
    const struct
    {
        const char *modules;
        int count;
        // A strip that scrolls does not stretch its tabs, so this is the opposite of the tab bar's
        // expanding().
        bool scrolls;
    } cases[] = {
        {R"({"menu": true, "inventario": true, "agenda": true, "membresias": true})", 6, true},
        {R"({"inventario": true, "agenda": true})", 4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modules);
        Catalog::Ui::CatalogTab::Backing backing;
        backing.repository = std::make_shared<FakeRepository>();
        auto *tab = new Catalog::Ui::CatalogTab(session("comida", Core::Json::parse(c.modules)),
                                                backing, {});
        navigator()->setHome(tab);
        EXPECT_EQ(tab->tabs()->count(), c.count);
        EXPECT_EQ(tab->tabs()->tabBar()->expanding(), !c.scrolls);
        // Promotions come last whichever modules are on, and their empty state exists even though
        // that tab has not been opened: findChild() finds hidden widgets too.
        EXPECT_EQ(tab->tabs()->tabText(tab->tabs()->count() - 1), u"Promociones"_s);
        EXPECT_TRUE(tab->findChild<QWidget *>(u"promotionsEmpty"_s));
    }
}

} // namespace

namespace {
// Writes PNGs of two sections, light and dark, when VENDALIA_SHOTS_DIR is set; otherwise nothing.
TEST_F(CatalogSectionScreenTest, WhenAskedSavesTheSectionLooks)
{
    const QString dir = qEnvironmentVariable("VENDALIA_SHOTS_DIR");
    if (dir.isEmpty()) {
        // Marks the test as skipped and leaves it, so a normal run writes no files.
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    const std::string products = manyProductRows();
    for (bool dark : {false, true}) {
        const QString scheme = dark ? u"oscuro"_s : u"claro"_s;
        // The scheme is set before the theme is installed, so that the theme is built for it; the
        // other order would leave the previous round's look.
        Core::Ui::setColorSchemeOverride(dark);
        Core::Ui::installTheme();
        for (const QSize size : {QSize(1400, 900), QSize(720, 600)}) {
            frame->resize(size);
            // Gives names such as catalogo-productos-1400x900-claro, to which the two endings for
            // the top and the end of the list are added.
            const QString name = u"%1/catalogo-productos-%2x%3-%4"_s.arg(dir)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scheme);
            auto *screen = open(Catalog::SectionId::Products, "admin", products.c_str());
            settle();
            frame->grab().save(name + u".png"_s);
            auto *list = screen->findChild<QAbstractItemView *>(u"itemList"_s);
            // The second picture shows the last rows next to the add button, which the first one
            // cannot.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            settle();
            frame->grab().save(name + u"-final.png"_s);
        }
        frame->resize(900, 700);
        // One membership limited by days and active, one by sessions and inactive, so both kinds
        // and both states are in one picture.
        open(
            Catalog::SectionId::Memberships, "admin",
            R"([{"id": "m1", "nombre": "Mensualidad", "tipo": "vigencia", "duracion_dias": 30, "precio": 450, "activo": true},
                 {"id": "m2", "nombre": "Paquete 10", "tipo": "sesiones", "sesiones_incluidas": 10, "precio": 900, "activo": false}])");
        settle();
        frame->grab().save(u"%1/catalogo-membresias-%2.png"_s.arg(dir, scheme));
    }
    // The override reaches beyond this test, so it is dropped for the tests that follow.
    Core::Ui::setColorSchemeOverride(std::nullopt);
}
} // namespace
