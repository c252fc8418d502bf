// The "Ajustes" tab's options page against the stand-in: switches change only the working copy,
// "Guardar" stores the whole copy with the keys this program does not know, and a save the
// backend refuses keeps the session's document and says so.
#include "business/settings/configexport.h"
#include "business/ui/settings/businessoptionspage.h"
#include "business/ui/settings/businesssettingsscreen.h"
#include "business/ui/team/teammemberspanel.h"

#include "core/ui/platform/filedialogs.h"

#include "dialoganswers.h"
#include "standinuitest.h"
#include "widgetdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Core::Json;
using TestSupport::waitUntil;

namespace {

// Answers the save and open dialogs with the path a test sets (nothing: the user chose no place).
class FakeFileDialogs final : public Core::Ui::FileDialogs
{
public:
    // The coroutine awaits nothing and goes straight to its answer, so the choice costs a test no
    // extra waiting. The suggested name is recorded even when `answer` is empty, which lets a test
    // check it after a cancelled dialog.
    QCoro::Task<std::optional<QString>> saveFile(QWidget *, QString, QString suggested,
                                                 QString) override
    {
        suggestedName = suggested;
        std::optional<QString> chosen = answer; // a returned member would be moved from
        co_return chosen;
    }
    QCoro::Task<std::optional<QString>> openFile(QWidget *, QString, QString, StartFolder) override
    {
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
    // No folder is ever chosen here, whatever `answer` holds.
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget *, QString, QString) override
    {
        co_return std::nullopt;
    }
    // One value serves both saving and opening, so a test that exports to a path can import the
    // same file without setting it again. It starts empty, meaning cancelled, and stays as set
    // until a test changes it.
    std::optional<QString> answer;
    QString suggestedName;
};

// The tests compare two views of one document: `stored()` reads the database row, and
// Core::businessConfiguration reads what the session holds. The usual order is storeConfiguration,
// signInAs, open, so that the session and the screen start from the prepared document.
class BusinessSettingsScreenTest : public TestSupport::StandInUiTest
{
protected:
    // The demo business with a configuration holding an unknown key and a lock time off the list.
    void storeConfiguration(const char *json)
    {
        // The text is pasted between single quotes in the SQL, so the JSON given must not contain
        // a single quote. The whole column is replaced, not merged, and the cast makes the
        // database reject malformed JSON.
        db->exec(std::string("UPDATE tenants SET configuracion = '") + json +
                 "'::jsonb WHERE id = '" + TestSupport::kDemoTenant + "'");
    }

    Business::Ui::BusinessSettingsScreen *open()
    {
        // The screen is kept in `m_screen` for `box()`, so `open()` has to run before any box is
        // looked up. The fake dialogs go in by pointer, which is why a test can still change
        // `fileDialogs.answer` after the screen is built.
        auto *screen = new Business::Ui::BusinessSettingsScreen(
            Business::BusinessSettingsBackend(*backend), session,
            {*backend, *store, clock, &fileDialogs});
        m_screen = screen;
        navigator()->setHome(screen);
        device->settle();
        return screen;
    }

    Json stored() const
    {
        // Read from the table and not from the session, so a check on it proves what really
        // reached the database. A jsonb column does not keep the order of keys, so comparing dumps
        // is only meaningful for parts with a single key.
        return Json::parse(
            db->scalar(std::string("SELECT configuracion::text FROM tenants WHERE id = '") +
                       TestSupport::kDemoTenant + "'"));
    }

    // Found shown or hidden.
    QCheckBox *box(const char *name) const
    {
        auto *found = m_screen->findChild<QCheckBox *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Becomes null by itself if the screen is destroyed, for example when another home page
    // replaces it, so it never points at a dead widget.
    QPointer<QWidget> m_screen;
    FakeFileDialogs fileDialogs;
};

TEST_F(BusinessSettingsScreenTest, SwitchesEditTheCopyAndSaveStoresItWhole)
{
    // Each key has its part below: one is unknown to the program, the lock time matches no choice,
    // `portal` carries an extra `tema`, and `recordatorios` has hours but no `activo`. The agenda
    // module is missing, so it counts as off.
    storeConfiguration(R"({"zz_futuro": {"a": 1}, "bloqueo_inactividad_min": 12,
                          "modulos": {"inventario": true}, "portal": {"activo": false, "tema": "x"},
                          "recordatorios": {"horas_antes": [48]}})");
    signInAs("admin");
    // A copy taken before the screen exists, used afterwards as the reference for both the session
    // and the table.
    const Json before = Core::businessConfiguration(*session);
    Business::Ui::BusinessSettingsScreen *screen = open();

    // The team panel sits on the page and lists the business's members.
    auto *team = m_screen->findChild<Business::Ui::TeamMembersPanel *>(u"teamMembers"_s);
    ASSERT_TRUE(team);
    // The members arrive asynchronously, so the wait asks for a finished load as well as a list
    // that is not empty.
    EXPECT_TRUE(waitUntil([&] { return team->finishedLoads() > 0 && !team->members().empty(); }));

    EXPECT_TRUE(box("module_inventario")->isChecked());
    EXPECT_FALSE(box("portal")->isVisible()) << "the booking rows follow the agenda module";
    EXPECT_EQ(driver->find<QComboBox>(u"lockMinutes"_s)->currentIndex(), -1)
        << "12 is none of the choices";
    // The hours come from the stored document, while the channels are not in it and are therefore
    // filled in by default.
    EXPECT_EQ(driver->find<QLabel>(u"remindersSubtitle"_s)->text().toStdString(),
              "Horas antes: 48 · canales: whatsapp, email");

    // The agenda goes on first because it reveals the booking row. One click then takes `portal`
    // from its stored false to true, and one click takes the reminders from on to off, since a
    // missing `activo` shows as on.
    box("module_agenda")->click();
    EXPECT_TRUE(box("portal")->isVisible());
    box("portal")->click();
    box("reminders")->click();
    EXPECT_EQ(Core::businessConfiguration(*session), before) << "nothing stored before Guardar";
    EXPECT_EQ(stored()["modulos"], before["modulos"]);

    driver->click(u"settingsSave"_s);
    // An unchanged working copy is the sign that the save ended well; a refused save leaves the
    // changes pending. Reading the table before this point could still find the old document.
    ASSERT_TRUE(waitUntil([&] { return !screen->optionsPage()->hasChanges(); }));
    const Json now = stored();
    EXPECT_EQ(now["zz_futuro"], before["zz_futuro"]);
    EXPECT_EQ(now["bloqueo_inactividad_min"], 12) << "never written back unless chosen";
    // A key the page does know is written anew, so `tema` inside `portal` is gone, whereas the
    // unknown key at the top level survives. `recordatorios` keeps its hours although only its
    // switch was touched.
    EXPECT_EQ(now["portal"].dump(), R"({"activo":true})");
    EXPECT_EQ(now["recordatorios"]["activo"], false);
    EXPECT_EQ(now["recordatorios"]["horas_antes"], Json::array({48}));
    EXPECT_EQ(now["modulos"]["agenda"], true);
    // The session holds the document as written (the database keeps its own key order).
    EXPECT_EQ(Core::businessConfiguration(*session)["modulos"].dump(),
              R"({"inventario":true,"agenda":true})");
    EXPECT_EQ(Core::businessConfiguration(*session).begin().key(), before.begin().key())
        << "in the order it was received";
    EXPECT_TRUE(notice().startsWith(u"Configuración guardada."_s)) << notice().toStdString();

    // The save has made the agenda part of the saved document, so this click turns it off again.
    // Discarding must return to that new state, with the agenda on, and not to the document the
    // screen was opened with.
    box("module_agenda")->click();
    EXPECT_FALSE(box("portal")->isVisible());
    driver->click(u"settingsDiscard"_s);
    EXPECT_TRUE(box("module_agenda")->isChecked()) << "discarding shows the saved document again";
}

// The booking link is built on the web version's address given at run time, and can be selected.
TEST_F(BusinessSettingsScreenTest, TheBookingLinkIsOnTheWebVersionsAddress)
{
    // The variable has to be set before `open()`, because the link text is made from it while the
    // screen runs. The guard clears it on every way out of the test, so later tests do not inherit
    // the address.
    qputenv("VENDALIA_WEB_URL", "https://reservas.vendalia.mx/");
    const auto unset = qScopeGuard([] { qunsetenv("VENDALIA_WEB_URL"); });
    storeConfiguration(R"({"modulos": {"agenda": true}})");
    signInAs("admin");
    open();
    auto *link = driver->find<QLabel>(u"portalSubtitle"_s);
    // The address ends in a slash and the link has just one before the query, so the two parts are
    // joined without doubling it.
    EXPECT_EQ(link->text().toStdString(), std::string("Enlace: https://reservas.vendalia.mx/") +
                                              "?reservar=" + TestSupport::kDemoTenant);
    EXPECT_TRUE(link->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// The cashier can open the page and change switches; the refusal comes only on saving. Afterwards
// the edit must still be pending on the page, while the session and the table both hold the old
// document.
TEST_F(BusinessSettingsScreenTest, ARefusedSaveKeepsTheSessionsDocument)
{
    // With a single key the dump compared at the end cannot depend on the database's key order.
    storeConfiguration(R"({"zz_futuro": 1})");
    signInAs("cajero");
    const Json before = Core::businessConfiguration(*session);
    Business::Ui::BusinessSettingsScreen *screen = open();
    box("module_menu")->click();
    driver->click(u"settingsSave"_s);
    // (The team panel's own refusal to a cashier may show first.)
    EXPECT_TRUE(waitUntil([&] {
        // The wait is for this exact sentence, because stopping at the first notice that is not
        // empty could catch a different refusal.
        return notice() ==
               u"No se guardó la configuración: no tienes permiso para cambiarla en este negocio."_s;
    })) << notice().toStdString();
    EXPECT_TRUE(screen->optionsPage()->hasChanges());
    EXPECT_EQ(Core::businessConfiguration(*session), before);
    EXPECT_EQ(stored().dump(), R"({"zz_futuro":1})");
}

// "Configurar" opens the payment-methods dialog with a cancel action over the working copy; its
// answer is stored at once together with the switches changed before, and row 2 follows the save.
TEST_F(BusinessSettingsScreenTest, PaymentMethodsAreStoredWithTheWorkingCopy)
{
    storeConfiguration(R"({"zz_futuro": 1, "cobro": {"tarjeta": false}})");
    signInAs("admin");
    Business::Ui::BusinessSettingsScreen *screen = open();
    EXPECT_FALSE(driver->text(u"paymentMethodsSubtitle"_s).contains(u"Tarjeta"_s));
    // This switch is changed and deliberately not saved on the page. It must arrive in the table
    // through the dialog's own save, since `settingsSave` is never clicked in this test.
    box("module_membresias")->click();
    driver->click(u"configurePaymentMethods"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"paymentMethodsSave"_s); }));
    EXPECT_TRUE(driver->isShown(u"paymentMethodsCancel"_s));
    // The switch starts from the stored false, so one click makes `tarjeta` true.
    driver->click(u"paymentMethodSwitch_tarjeta"_s);
    driver->click(u"paymentMethodsSave"_s);
    ASSERT_TRUE(waitUntil([&] { return !screen->optionsPage()->hasChanges(); }));
    const Json now = stored();
    EXPECT_EQ(now["cobro"]["tarjeta"], true);
    EXPECT_EQ(now["modulos"]["membresias"], true);
    EXPECT_EQ(now["zz_futuro"], 1);
    EXPECT_TRUE(driver->text(u"paymentMethodsSubtitle"_s).contains(u"Tarjeta"_s));
}

// "Editar" opens the receipt settings over the working copy; the preview is the register's receipt
// and changes with the letter size; "Guardar" stores the nine keys with the switches changed
// before, "Cancelar" nothing.
TEST_F(BusinessSettingsScreenTest, ReceiptSettingsWithTheirPreview)
{
    // The width is the text "58" and not a number, `extra` is a key the receipt settings do not
    // know, and `pie` is present but empty. Each of them is checked after the dialog has read or
    // rewritten the block.
    storeConfiguration(R"({"zz_futuro": 1, "ticket": {"ancho": "58", "extra": true, "pie": ""}})");
    signInAs("admin");
    Business::Ui::BusinessSettingsScreen *screen = open();

    driver->click(u"editReceipt"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"receiptSave"_s); }));
    driver->click(u"receiptCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return !driver->isShown(u"receiptSave"_s); }));
    EXPECT_FALSE(screen->optionsPage()->hasChanges());
    // `extra` would be lost if the receipt block were written again, so finding it here shows that
    // cancelling left the block alone.
    EXPECT_EQ(stored()["ticket"]["extra"], true) << "cancelling stores nothing";

    box("module_agenda")->click();
    driver->click(u"editReceipt"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"receiptSave"_s); }));
    // The stored block has no `nombre`, so the field starts with the business's name.
    EXPECT_EQ(driver->text(u"receiptName"_s), Core::businessName(*session));
    EXPECT_TRUE(driver->find<QPushButton>(u"receiptWidth_80"_s)->isChecked())
        << "only the number 58 is 58 mm";
    EXPECT_TRUE(driver->find<QPushButton>(u"receiptLetters_normal"_s)->isChecked());
    EXPECT_TRUE(driver->find<QPlainTextEdit>(u"receiptFooter"_s)->toPlainText().isEmpty());

    QWidget *preview = driver->find(u"receiptPreview"_s);
    // The same widget is grabbed before and after the change and the images are compared. The
    // settle in between gives the preview time to redraw; without it the second picture could
    // still show the old letters.
    const QImage normal = preview->grab().toImage();
    driver->click(u"receiptLetters_grande"_s);
    TestSupport::settle();
    EXPECT_NE(preview->grab().toImage(), normal) << "the preview follows the letter size";

    // The blanks around both texts are there to be trimmed: "  Tienda Centro  " is stored as
    // "Tienda Centro" and " Calle 5 " as "Calle 5".
    driver->find<QLineEdit>(u"receiptName"_s)->setText(u"  Tienda Centro  "_s);
    driver->find<QPlainTextEdit>(u"receiptHeader"_s)->setPlainText(u" Calle 5 "_s);
    driver->click(u"receiptWidth_58"_s);
    frame->findChild<QCheckBox *>(u"receiptShowFolio"_s)
        ->click(); // may sit below the scrolled view
    driver->click(u"receiptSave"_s);
    ASSERT_TRUE(waitUntil([&] { return !screen->optionsPage()->hasChanges(); }));
    const Json now = stored();
    // Compared without key order: the database keeps its own.
    EXPECT_EQ(
        nlohmann::json::parse(now["ticket"].dump()),
        nlohmann::json::parse(R"({"ancho": 58, "letra": "grande", "folio": false, "fecha": true,
        "cliente": true, "formas_pago": true, "nombre": "Tienda Centro", "encabezado": "Calle 5", "pie": ""})"));
    EXPECT_EQ(now["modulos"]["agenda"], true);
    EXPECT_EQ(now["zz_futuro"], 1);
}

// "Cambiar giro": choosing the current type asks nothing more and sends nothing; another type,
// confirmed, is changed and the screens above the first close.
TEST_F(BusinessSettingsScreenTest, BusinessTypeChange)
{
    signInAs("admin");
    const std::string giro = "SELECT giro_negocio FROM tenants WHERE id = '" +
                             std::string(TestSupport::kDemoTenant) + "'";
    const std::string before = db->scalar(giro);
    open();
    {
        // Each attempt has its own answers in its own scope, so nothing queued or recorded for one
        // attempt is seen by the next.
        TestSupport::DialogAnswers answers;
        answers.submitForm({{u"Giro"_s, u"Abarrotes"_s}});
        driver->click(u"changeBusinessType"_s);
        ASSERT_TRUE(waitUntil([&] { return answers.pending() == 0; }));
        // The queue is empty as soon as the form is answered, which is too early to know that no
        // question follows. Settling first gives a confirmation the time to appear in `asked()`.
        device->settle();
        EXPECT_EQ(answers.asked(), QStringList{u"form: Cambiar giro"_s});
    }
    EXPECT_EQ(db->scalar(giro), before);
    {
        TestSupport::DialogAnswers answers;
        answers.submitForm({{u"Giro"_s, u"Spa"_s}}).confirmWith(false);
        driver->click(u"changeBusinessType"_s);
        ASSERT_TRUE(waitUntil([&] { return answers.pending() == 0; }));
        device->settle();
    }
    EXPECT_EQ(db->scalar(giro), before) << "answering no sends nothing";
    {
        TestSupport::DialogAnswers answers;
        answers.submitForm({{u"Giro"_s, u"Spa"_s}}).confirmWith(true);
        driver->click(u"changeBusinessType"_s);
        ASSERT_TRUE(waitUntil([&] { return db->scalar(giro) == "spa"; }));
        // Entry 0 is the form and entry 1 the confirmation. `value(1)` gives an empty string when
        // there is no second entry, so a missing question fails the comparison and does not stop
        // the program.
        EXPECT_EQ(
            answers.asked().value(1).toStdString(),
            "confirm: Se activarán los módulos de \"Spa\". Tus productos, servicios y ventas se "
            "conservan. ¿Continuar?");
    }
}

TEST_F(BusinessSettingsScreenTest, AuditRowsOfTheBusiness)
{
    // The dates lie one and two days ahead so that these rows sort before whatever else the log
    // holds, such as entries made while the test runs. The list is newest first, so `citas` comes
    // before `productos`.
    db->exec(
        std::string(
            "INSERT INTO auditoria (tenant_id, tabla, operacion, datos, creado_en) VALUES ('") +
        TestSupport::kDemoTenant +
        "', 'productos', 'cambio', '{\"nombre\": \"Pan\"}', now() + interval '1 day'), ('" +
        TestSupport::kDemoTenant + "', 'citas', 'alta', '{}', now() + interval '2 days')");
    signInAs("admin");
    open();
    ASSERT_TRUE(
        waitUntil([&] { return frame->findChildren<QLabel *>(u"auditRow"_s).size() >= 2; }));
    const QList<QLabel *> rows = frame->findChildren<QLabel *>(u"auditRow"_s);
    // The data of this row is an empty object, so the place of the name stays blank and the
    // separator is followed directly by the line break. The other row has a `nombre` and shows
    // "Pan" there.
    EXPECT_TRUE(rows[0]->text().startsWith(u"citas · alta · \n"_s))
        << rows[0]->text().toStdString();
    EXPECT_TRUE(rows[1]->text().startsWith(u"productos · cambio · Pan\n"_s))
        << rows[1]->text().toStdString();
}

// "Eliminar este negocio": the e-mail must be the session's (capitals and blanks aside), the
// password is used exactly as typed, and only the owner's right password deletes the business.
TEST_F(BusinessSettingsScreenTest, DeletionAfterTheOwnersPassword)
{
    signInAs("admin");
    const std::string deleted = "SELECT eliminado_en IS NOT NULL FROM tenants WHERE id = '" +
                                std::string(TestSupport::kDemoTenant) + "'";
    open();
    // Opens the dialog, submits it and returns the notice. The notice is dismissed before
    // returning because the wait only asks for some text: a message left standing would be taken
    // for the answer to the next attempt.
    const auto attempt = [&](const QString &email, const QString &password) {
        driver->click(u"deleteBusiness"_s);
        EXPECT_TRUE(waitUntil([&] { return driver->isShown(u"deleteSubmit"_s); }));
        driver->find<QLineEdit>(u"deleteEmail"_s)->setText(email);
        driver->find<QLineEdit>(u"deletePassword"_s)->setText(password);
        driver->click(u"deleteSubmit"_s);
        EXPECT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
        const QString shown = notice();
        frame->notices()->dismiss();
        return shown.toStdString();
    };
    const QString password = QString::fromLatin1(TestSupport::kDemoOwnerPassword);
    EXPECT_EQ(attempt(u"otro@vendalia.local"_s, password),
              "El correo no coincide con el de tu sesión.");
    // The e-mail passes in spite of its blanks and capitals, so the different message shows that
    // this attempt got as far as the password. The added blank in front is not trimmed, which
    // makes the password wrong.
    EXPECT_EQ(attempt(u"  DEMO@vendalia.local "_s, u" "_s + password),
              "Correo o contraseña incorrectos.");
    EXPECT_EQ(db->scalar(deleted), "f");
    EXPECT_EQ(attempt(u"  DEMO@vendalia.local "_s, password), "Negocio eliminado");
    EXPECT_EQ(db->scalar(deleted), "t");
}

// The export goes to the clipboard, and to a file when a place is chosen; the import dialog takes
// a file or pasted text, refuses what is not an export and, after importing, leaves the business.
TEST_F(BusinessSettingsScreenTest, ExportAndImportThroughTheirDialogs)
{
    storeConfiguration(R"({"zz_futuro": 1})");
    signInAs("admin");
    open();
    // Cleared first, so that the text read back can only come from this export. No path is set
    // yet, so the save dialog counts as cancelled and the clipboard is the only destination.
    QApplication::clipboard()->clear();
    driver->click(u"configTransfer"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configExport"_s); }));
    driver->click(u"configExport"_s);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice().toStdString(), "Configuración copiada al portapapeles.");
    const QString copied = QApplication::clipboard()->text();
    const Business::ParsedConfigExport parsed = Business::parseConfigExport(copied);
    ASSERT_TRUE(parsed.document);
    EXPECT_EQ((*parsed.document)["configuracion"]["zz_futuro"], 1);
    EXPECT_TRUE(fileDialogs.suggestedName.startsWith(u"config-"_s));
    frame->notices()->dismiss();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"config.json"_s);
    // From here on the fake answers with this path, first for the export and later for opening the
    // file in the import dialog. The temporary folder lives until the end of the test, so the file
    // is still there by then.
    fileDialogs.answer = path;
    driver->click(u"configTransfer"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configExport"_s); }));
    driver->click(u"configExport"_s);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), u"Exportado a "_s + path + u" (también quedó en el portapapeles)"_s);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), copied);
    frame->notices()->dismiss();

    // Pasted words are refused with the parser's sentence; the opened file is imported.
    driver->click(u"configTransfer"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImport"_s); }));
    driver->click(u"configImport"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImportSubmit"_s); }));
    driver->find<QPlainTextEdit>(u"configImportText"_s)->setPlainText(u"hola"_s);
    driver->click(u"configImportSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice().toStdString(), "El texto no es un JSON válido.");
    frame->notices()->dismiss();

    // The table now differs from the export, which gives the import something to undo. At the end
    // `zz_futuro` is back and `otra` is gone, so the imported configuration replaces the stored
    // one and is not merged into it.
    storeConfiguration(R"({"otra": 2})");
    driver->click(u"configTransfer"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImport"_s); }));
    driver->click(u"configImport"_s);
    ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImportOpen"_s); }));
    ASSERT_TRUE(QFile::exists(path));
    driver->click(u"configImportOpen"_s);
    auto *field = driver->find<QPlainTextEdit>(u"configImportText"_s);
    // Opening a file only fills the text field, and not at once, hence the wait. Nothing is
    // imported until the submit below.
    ASSERT_TRUE(waitUntil([&] { return !field->toPlainText().isEmpty(); }, 2s))
        << notice().toStdString();
    EXPECT_EQ(field->toPlainText(), copied);
    driver->click(u"configImportSubmit"_s);
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_TRUE(notice().startsWith(u"Importado: "_s)) << notice().toStdString();
    EXPECT_TRUE(notice().endsWith(u" Vuelve a entrar al negocio para ver los cambios."_s));
    EXPECT_EQ(stored()["zz_futuro"], 1);
    EXPECT_FALSE(stored().contains("otra"));
}

// A long import shows how far it has come in a dialog of its own until it ends; one the backend
// stops midway says, after the failure, how far it came, and the screen stays.
TEST_F(BusinessSettingsScreenTest, ALongImportShowsHowFarItHasCome)
{
    struct Case
    {
        const char *name;
        // Index of the product the backend refuses; -1 matches no index, so the whole import goes
        // through.
        int refusedAt;
        const char *shownStart;
        const char *shownEnd;
    };
    // The total is 451 for 450 products, so one step is not a product. In the second case index
    // 299 is refused but the count stops at 201, so the products shortly before the refused one
    // are not counted as done.
    const Case cases[] = {
        {"all of it", -1, "Importado: 0 categorías, 450 productos", "para ver los cambios."},
        {"stopped at the 300th product", 299, "Uno de los textos es demasiado largo.",
         " Se avanzó 201 de 451 antes de la falla: lo importado se queda y, si importas de nuevo, "
         "solo se agrega lo que falta."},
    };
    signInAs("admin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        Json document = {{"formato", "pos-config"}, {"version", 1}, {"productos", Json::array()}};
        for (int i = 0; i < 450; ++i) {
            // The case's name is part of each product's name. An import adds only what is missing,
            // so names repeated from the first round could be skipped in the second and the
            // refusal would never be reached.
            Json row = {{"nombre", std::string(c.name) + " " + std::to_string(i)}, {"precio", 5}};
            if (i == c.refusedAt)
                row["descripcion"] = std::string(600, 'x');
            document["productos"].push_back(row);
        }
        driver->click(u"configTransfer"_s);
        ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImport"_s); }));
        driver->click(u"configImport"_s);
        ASSERT_TRUE(waitUntil([&] { return driver->isShown(u"configImportSubmit"_s); }));
        driver->find<QPlainTextEdit>(u"configImportText"_s)
            ->setPlainText(QString::fromStdString(document.dump()));
        driver->click(u"configImportSubmit"_s);
        // Looks for a moment in the middle of the import: the label exists, is visible, shows the
        // full total and has moved past 0. The label is looked up on each try because the dialog
        // may not exist yet.
        ASSERT_TRUE(waitUntil([&] {
            auto *text = frame->findChild<QLabel *>(u"configImportProgressText"_s);
            return text && text->isVisible() && text->text().endsWith(u" de 451"_s) &&
                   !text->text().startsWith(u"Importando: 0 "_s);
        }));
        ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
        const QString shown = notice();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.shownStart))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.shownEnd))) << shown.toStdString();
        // The progress dialog must close after a failure just as after a success.
        EXPECT_TRUE(waitUntil([&] { return !driver->isShown(u"configImportProgressText"_s); }));
        frame->notices()->dismiss();
    }
}

} // namespace
