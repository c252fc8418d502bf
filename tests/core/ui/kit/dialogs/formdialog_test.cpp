/*
 * Covers the form dialog: how its fields open, what it yields when submitted or closed, and its
 * suggestions, choices, help and photo slot. Tests pass a list of labels with starting texts plus
 * options, find each input under field_ followed by its label, and get back a FormResult keyed by
 * those labels, or an empty optional when the form was closed without saving. The photo tests
 * replace the file chooser with one that hands out prepared files, and count what is left in the
 * picture folder.
 */
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "uitest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Ui::FormFields;
using Core::Ui::FormOptions;
using Core::Ui::FormResult;
using Core::Ui::showFormDialog;

namespace {

class FormDialog : public UiTest
{
};

TEST_F(FormDialog, FilledAndSubmittedWithEnterYieldsTrimmedTexts)
{
    FormOptions options;
    options.numericFields = {u"Precio"_s};
    options.hiddenFields = {u"Clave"_s};
    auto task = showFormDialog(
        frame.get(), u"Nuevo gasto"_s,
        {{u"Concepto"_s, std::nullopt}, {u"Precio"_s, u"10"_s}, {u"Clave"_s, {}}}, options);
    ASSERT_TRUE(driver->isShown(u"formDialog"_s));
    EXPECT_EQ(driver->text(u"dialogTitle"_s), u"Nuevo gasto"_s);
    EXPECT_EQ(driver->text(u"field_Concepto"_s), QString()); // nothing shows as an empty field
    EXPECT_EQ(driver->text(u"formSubmit"_s), u"Guardar"_s);
    // The first text field has the focus, so typing and Enter work at once.
    ASSERT_TRUE(
        waitUntil([&] { return frame->focusWidget() == driver->find(u"field_Concepto"_s); }));

    // Spaces at both ends are dropped on submitting, but a numeric field is still handed back as
    // text: " $1,234.50 " becomes "$1,234.50", with its sign and comma, in place of the starting
    // 10.
    driver->type(u"field_Concepto"_s, u"  Renta de local  "_s);
    driver->type(u"field_Precio"_s, u" $1,234.50 "_s);
    driver->pressOnFocus(Qt::Key_Enter); // the keypad's Enter

    const std::optional<FormResult> result = runTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    // Clave was never typed in and is still part of the result, with an empty text: an untouched
    // field does not lose its key.
    EXPECT_EQ(*result, (FormResult{{u"Concepto"_s, u"Renta de local"_s},
                                   {u"Precio"_s, u"$1,234.50"_s},
                                   {u"Clave"_s, QString()}}));
    EXPECT_FALSE(driver->isShown(u"formDialog"_s));
}

// A dialog that opens with its field filled in has that text selected: typing replaces it, with
// no need to erase it first.
TEST_F(FormDialog, AFilledInFieldOpensSelected)
{
    auto task = showFormDialog(frame.get(), u"Editar producto"_s,
                               {{u"Nombre"_s, u"Agua 1 L"_s}, {u"Precio"_s, u"20"_s}}, {});
    auto *name = driver->find<QLineEdit>(u"field_Nombre"_s);
    ASSERT_TRUE(waitUntil([&] { return frame->focusWidget() == name; }));
    EXPECT_EQ(name->selectedText(), u"Agua 1 L"_s);
    // Plain key strokes, so only the selection can make the old text go; without it the field
    // would hold the old and the new text together.
    QTest::keyClicks(name, u"Agua 2 L"_s);
    EXPECT_EQ(name->text(), u"Agua 2 L"_s);
    Core::Ui::closeDialog(frame.get());
    EXPECT_FALSE(runTask(std::move(task)).has_value());
}

TEST_F(FormDialog, HiddenFieldsShowBullets)
{
    FormOptions options;
    options.hiddenFields = {u"Contraseña"_s};
    auto task = showFormDialog(frame.get(), u"Entrar"_s, {{u"Contraseña"_s, {}}}, options);
    auto *edit = driver->find<QLineEdit>(u"field_Contraseña"_s);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The character is asked of the style with the field as context, since a style may answer
    // differently for each widget. 0x2022 is the Unicode bullet.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
              0x2022);
    Core::Ui::closeDialog(frame.get());
    EXPECT_FALSE(runTask(std::move(task)).has_value());
}

struct Closing
{
    const char *name;
    std::function<void(WidgetDriver &)> close;
};

void PrintTo(const Closing &c, std::ostream *os)
{
    *os << c.name;
}

class FormDialogClosed : public FormDialog, public ::testing::WithParamInterface<Closing>
{
};

TEST_P(FormDialogClosed, YieldsNothing)
{
    auto task = showFormDialog(frame.get(), u"Caja"_s, {{u"Nombre"_s, u"Caja 1"_s}});
    // Changes the text first, to show that closing drops an edit instead of handing it back.
    driver->type(u"field_Nombre"_s, u"Caja 2"_s);
    GetParam().close(*driver);
    EXPECT_FALSE(runTask(std::move(task)).has_value());
    EXPECT_FALSE(driver->isShown(u"formDialog"_s));
}

INSTANTIATE_TEST_SUITE_P(
    , FormDialogClosed,
    ::testing::Values(Closing{"Cancelled", [](WidgetDriver &d) { d.click(u"formCancel"_s); }},
                      Closing{"Escape",
                              [](WidgetDriver &d) { d.press(u"field_Nombre"_s, Qt::Key_Escape); }},
                      Closing{"TapOutside",
                              [](WidgetDriver &d) {
                                  // The scrim lies around the dialog, and a click five pixels from
                                  // its corner falls outside the form.
                                  QWidget *scrim = d.find(u"formDialogScrim"_s);
                                  QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(5, 5));
                              }}),
    [](const auto &info) { return std::string(info.param.name); });

struct SuggestionCase
{
    const char *typed;
    QStringList offered;
};

// The quotes make the leading space of a case such as " LU" visible.
void PrintTo(const SuggestionCase &c, std::ostream *os)
{
    *os << '"' << c.typed << '"';
}

class FormDialogSuggestions : public FormDialog,
                              public ::testing::WithParamInterface<SuggestionCase>
{
};

TEST_P(FormDialogSuggestions, OfferMatchingTextsWhileTyping)
{
    FormOptions options;
    options.suggestions = {{u"Concepto"_s, {u"Renta"_s, u"Luz"_s, u"Agua"_s}}};
    auto task = showFormDialog(frame.get(), u"Gasto"_s, {{u"Concepto"_s, {}}}, options);
    driver->type(u"field_Concepto"_s, QString::fromUtf8(GetParam().typed));

    QStringList shown;
    // The list may not exist when there is nothing to offer, so it is looked up with tryFind, and
    // a missing list counts as no offers.
    if (auto *list = qobject_cast<QListWidget *>(driver->tryFind(u"suggestionList"_s))) {
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
    }
    EXPECT_EQ(shown, GetParam().offered);
    Core::Ui::closeDialog(frame.get());
    runTask(std::move(task));
    EXPECT_FALSE(driver->isShown(u"suggestionList"_s)); // the list goes with its dialog
}

// The cases fix the rules: one letter offers nothing, even though "r" begins Renta; two are
// enough; case and a leading space are ignored, so " LU" finds Luz; and a text that already equals
// the suggestion, such as "renta", is not offered again.
INSTANTIATE_TEST_SUITE_P(, FormDialogSuggestions,
                         ::testing::Values(SuggestionCase{"r", {}},
                                           SuggestionCase{"re", {u"Renta"_s}},
                                           SuggestionCase{" LU", {u"Luz"_s}},
                                           SuggestionCase{"renta", {}}, SuggestionCase{"x", {}}));

TEST_F(FormDialog, TappingASuggestionPutsItInTheField)
{
    FormOptions options;
    options.suggestions = {{u"Concepto"_s, {u"Renta"_s, u"Luz"_s}}};
    auto task = showFormDialog(frame.get(), u"Gasto"_s, {{u"Concepto"_s, {}}}, options);
    driver->type(u"field_Concepto"_s, u"re"_s);
    auto *list = driver->find<QListWidget>(u"suggestionList"_s);
    ASSERT_NE(list, nullptr);
    // An item view takes its clicks on the viewport, and visualItemRect is given in the viewport's
    // coordinates, so both have to go together.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(driver->text(u"field_Concepto"_s), u"Renta"_s);
    EXPECT_FALSE(driver->isShown(u"suggestionList"_s));
    driver->click(u"formSubmit"_s);
    EXPECT_EQ(runTask(std::move(task))->value(u"Concepto"_s), u"Renta"_s);
}

TEST_F(FormDialog, ChoiceFieldKeepsAnInitialTextThatIsNotAChoice)
{
    FormOptions options;
    options.choices = {{u"Unidad"_s, {u"Pieza"_s, u"Kilo"_s}},
                       {u"Tipo"_s, {u"Fijo"_s, u"Variable"_s}}};
    auto task = showFormDialog(frame.get(), u"Producto"_s,
                               {{u"Unidad"_s, u"Litro"_s}, {u"Tipo"_s, u"Fijo"_s}}, options);
    auto *unit = driver->find<QComboBox>(u"field_Unidad"_s);
    ASSERT_NE(unit, nullptr);
    // Litro is not among the choices, so the box has no current entry. The submit below still
    // yields Litro: an untouched box hands back the starting text, not an empty one.
    EXPECT_EQ(unit->currentIndex(), -1); // no value shown
    EXPECT_EQ(driver->text(u"field_Tipo"_s), u"Fijo"_s);
    // Every field is a choice: the dialog itself holds the focus, so Enter still saves.
    ASSERT_TRUE(waitUntil([&] { return frame->focusWidget() == driver->find(u"formContent"_s); }));
    driver->pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(*runTask(std::move(task)),
              (FormResult{{u"Unidad"_s, u"Litro"_s}, {u"Tipo"_s, u"Fijo"_s}}));

    // Opened again with the same starting text to show the other side: once a choice is made, it
    // replaces Litro.
    auto again = showFormDialog(frame.get(), u"Producto"_s, {{u"Unidad"_s, u"Litro"_s}}, options);
    driver->choose(u"field_Unidad"_s, u"Kilo"_s);
    driver->click(u"formSubmit"_s);
    EXPECT_EQ(runTask(std::move(again))->value(u"Unidad"_s), u"Kilo"_s);
}

TEST_F(FormDialog, HelpShowsUnderTheFieldAndExplainsInASecondDialog)
{
    FormOptions options;
    // The first text is shown under the field, the second is the longer explanation for the
    // message dialog.
    options.help = {
        {u"Fondo"_s,
         {u"Dinero con el que abre la caja."_s, u"El fondo es el efectivo inicial."_s}}};
    options.submitLabel = u"Abrir"_s;
    auto task = showFormDialog(frame.get(), u"Abrir caja"_s, {{u"Fondo"_s, {}}}, options);
    EXPECT_EQ(driver->text(u"helpText_Fondo"_s), u"Dinero con el que abre la caja."_s);
    EXPECT_EQ(driver->text(u"formSubmit"_s), u"Abrir"_s);
    EXPECT_EQ(driver->find(u"help_Fondo"_s)->toolTip(), u"¿Para qué sirve?"_s);

    driver->click(u"help_Fondo"_s);
    ASSERT_TRUE(driver->isShown(u"messageDialog"_s));
    EXPECT_EQ(driver->text(u"messageOk"_s), u"Entendido"_s);
    // The explanation is stacked on the form and does not replace it, so the layer holds two until
    // Entendido closes the upper one.
    EXPECT_EQ(frame->dialogs()->count(), 2);
    driver->click(u"messageOk"_s);
    ASSERT_TRUE(waitUntil([&] { return frame->dialogs()->count() == 1; }));
    driver->click(u"formSubmit"_s); // the form is still open under it
    EXPECT_TRUE(runTask(std::move(task)).has_value());
}

// Pop to the first page (what a sign-out does) closes the dialogs too.
TEST_F(FormDialog, OpenWhenAllPagesCloseResolvesAsDismissed)
{
    auto *page = new QWidget;
    auto pushed = navigator()->push(page);
    // Opened from the page, not from the frame, and left with unsaved text: the form must not hold
    // up the closing of its page.
    auto task = showFormDialog(page, u"Caja"_s, {{u"Nombre"_s, {}}});
    driver->type(u"field_Nombre"_s, u"Caja 1"_s);
    navigator()->popToFirst();
    EXPECT_FALSE(runTask(std::move(task)).has_value());
    EXPECT_FALSE(runTask(std::move(pushed)).has_value());
    EXPECT_EQ(frame->dialogs()->count(), 0);
}

// Photo slot: pictures picked here and not handed back are deleted; the starting one never is.
class FormDialogPhoto : public FormDialog
{
protected:
    void SetUp() override
    {
        FormDialog::SetUp();
        // The tests count the files in this folder, so pictures left by an earlier test would
        // spoil the numbers.
        QDir(Core::pictureFolder()).removeRecursively();
        ASSERT_TRUE(sources.isValid());
        for (int i = 0; i < 3; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            // Hues 0, 100 and 200 give each file a different picture, so a second pick really
            // changes the photo.
            image.fill(QColor::fromHsv(i * 100, 200, 200));
            const QString path = sources.filePath(u"foto%1.png"_s.arg(i));
            ASSERT_TRUE(image.save(path));
            files << path;
        }
        // Stands in for the file dialog: each pick gets the next file of the list, and past its
        // end an empty path. The lambda uses its captures without suspending first, but it holds
        // this, so it must not stay installed longer than the fixture lives.
        Core::Ui::setPhotoFileChooser([this](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return files.value(next++);
        });
    }
    void TearDown() override
    {
        // Taken out before the fixture is destroyed, as the chooser reads its members.
        Core::Ui::setPhotoFileChooser({});
        FormDialog::TearDown();
    }
    QStringList keptPictures() const { return QDir(Core::pictureFolder()).entryList(QDir::Files); }
    // The picked file is taken in after the click has returned, so the wait is for the thumbnail
    // to show another reference than before. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void pickAndWait()
    {
        const QString before = driver->text(u"formPhotoPick"_s);
        const auto *thumb = driver->find<Core::Ui::ItemPhotoThumbnail>(u"formPhoto"_s);
        const std::optional<QString> reference = thumb ? thumb->reference() : std::nullopt;
        driver->click(u"formPhotoPick"_s);
        ASSERT_TRUE(waitUntil([&] { return thumb->reference() != reference; }));
    }

    QTemporaryDir sources;
    QStringList files;
    int next = 0;
};

TEST_F(FormDialogPhoto, PickingTwiceThenCancellingLeavesNeither)
{
    FormOptions options;
    options.withPhoto = true;
    auto task = showFormDialog(frame.get(), u"Producto"_s, {{u"Nombre"_s, {}}}, options);
    EXPECT_EQ(driver->text(u"formPhotoPick"_s), u"Foto (opcional)"_s);
    EXPECT_FALSE(driver->isShown(u"formPhotoRemove"_s));
    pickAndWait();
    EXPECT_EQ(driver->text(u"formPhotoPick"_s), u"Cambiar foto"_s);
    EXPECT_TRUE(driver->isShown(u"formPhotoRemove"_s));
    EXPECT_EQ(keptPictures().size(), 1);
    pickAndWait();
    // Still one file: the second pick is stored and the first is deleted at once, without waiting
    // for the form to close.
    EXPECT_EQ(keptPictures().size(), 1); // the first pick was replaced
    driver->click(u"formCancel"_s);
    EXPECT_FALSE(runTask(std::move(task)).has_value());
    EXPECT_TRUE(keptPictures().isEmpty());
}

TEST_F(FormDialogPhoto, SubmittedPickIsHandedBackAndKept)
{
    FormOptions options;
    options.withPhoto = true;
    auto task = showFormDialog(frame.get(), u"Producto"_s, {{u"Nombre"_s, {}}}, options);
    pickAndWait();
    driver->click(u"formSubmit"_s);
    const std::optional<FormResult> result = runTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    // The photo comes back in the same result as the fields, under its own key. The picked source
    // was foto0.png, so a path ending in .jpg shows that a kept copy is handed back, not the
    // source.
    const QString photo = result->value(Core::Ui::formPhotoKey());
    EXPECT_TRUE(QFile::exists(photo)) << photo.toStdString();
    EXPECT_TRUE(photo.endsWith(u".jpg"_s));
}

TEST_F(FormDialogPhoto, RemovingTheStartingPictureYieldsEmptyAndKeepsItsFile)
{
    // This file lies among the sources, outside the picture folder, and was not picked in the
    // form, so the form may not delete it.
    const QString start = files[2];
    FormOptions options;
    options.withPhoto = true;
    options.photo = start;
    auto task = showFormDialog(frame.get(), u"Producto"_s, {{u"Nombre"_s, {}}}, options);
    EXPECT_EQ(driver->text(u"formPhotoPick"_s), u"Cambiar foto"_s);
    driver->click(u"formPhotoRemove"_s);
    EXPECT_EQ(driver->text(u"formPhotoPick"_s), u"Foto (opcional)"_s);
    driver->click(u"formSubmit"_s);
    const std::optional<FormResult> result = runTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    // The fallback text tells two cases apart: a removed photo has its key with an empty text,
    // while a missing key would give "missing".
    EXPECT_EQ(result->value(Core::Ui::formPhotoKey(), u"missing"_s), QString());
    EXPECT_TRUE(QFile::exists(start));
}

TEST_F(FormDialogPhoto, AFileThatIsNoPictureIsRefusedWithANotice)
{
    // Replaces the prepared pictures while next is still 0, so the first pick gets this file. Its
    // name ends in .jpg, so only its content can give it away.
    files = QStringList{sources.filePath(u"nota.jpg"_s)};
    QFile text(files[0]);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("solo texto");
    // Closed here so that the text is on disk before the picker reads the file.
    text.close();
    EXPECT_EQ(runTask(Core::Ui::pickPhoto(frame.get())), std::nullopt);
    EXPECT_EQ(driver->text(u"noticeText"_s),
              u"El archivo no es una foto (JPG, PNG, GIF, WEBP o BMP)."_s);
    EXPECT_TRUE(keptPictures().isEmpty());
}

} // namespace
