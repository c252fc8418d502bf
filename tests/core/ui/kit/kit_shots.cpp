/*
 * Draws the real root window around a made-up sign-in page and saves a picture of it in several
 * states, first in the light scheme and then in the dark one. Each pass builds a fresh window,
 * then opens the form dialog, types into it, asks a confirmation and shows two notices, saving
 * after each step. A short pause comes before each picture, and each dialog is closed and its task
 * run to the end before the next one opens, so the steps must stay in this order. Apart from the
 * window being exposed and the name field existing, nothing about the looks is checked.
 */
#include "core/session/passwordchangeflag.h"
#include "core/ui/app/rootview.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/brandlogo.h"
#include "core/ui/kit/widgets/outlineddropdownframe.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "shots.h"
#include "support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// A sign-in-like page built from the shared pieces, to look at the theme as a user would.
QWidget *samplePage()
{
    auto *page = new QWidget;
    page->setObjectName(u"samplePage"_s);
    auto *outer = new QVBoxLayout(page);
    // Equal stretches above and below the card keep it vertically centred at whatever height the
    // window has.
    outer->addStretch(1);
    auto *card = new QWidget;
    card->setFixedWidth(380);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(16);
    column->addWidget(new Core::Ui::BrandLogo(96), 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"Vendalia POS"_s);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::Headline);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *subtitle = new QLabel(u"Entra con tu correo para abrir tu negocio."_s);
    Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addWidget(
        Core::Ui::outlinedFieldDecoration(u"Correo"_s, new QLineEdit(u"ana@ejemplo.mx"_s)));
    auto *password = new QLineEdit(u"secreto1"_s);
    password->setEchoMode(QLineEdit::Password);
    column->addWidget(Core::Ui::outlinedFieldDecoration(u"Contraseña"_s, password));
    auto *currency = new QComboBox;
    currency->addItems({u"Pesos (MXN)"_s, u"Dólares (USD)"_s});
    column->addWidget(new Core::Ui::OutlinedDropdownFrame(currency));
    auto *buttons = new QHBoxLayout;
    auto *secondary = new QPushButton(u"Crear cuenta"_s);
    auto *main = new QPushButton(u"Entrar"_s);
    Core::Ui::setButtonKind(main, Core::Ui::ButtonKind::Filled);
    buttons->addWidget(secondary);
    // The stretch factor of 1 gives this button the spare width of the row; the other keeps its
    // preferred width.
    buttons->addWidget(main, 1);
    column->addLayout(buttons);
    auto *plain = new QLineEdit;
    plain->setPlaceholderText(u"Campo simple"_s);
    column->addWidget(plain);
    auto *remember = new QCheckBox(u"Recordar mi correo"_s);
    // One box is ticked and the next is not, so a single picture shows both looks.
    remember->setChecked(true);
    column->addWidget(remember);
    column->addWidget(new QCheckBox(u"Solo en un horario"_s));
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return page;
}

void save(QWidget &w, const QString &name)
{
    TestSupport::saveShot(w, name);
}

// Writes PNGs of the frame and the shared dialogs when VENDALIA_SHOTS_DIR is set; otherwise
// nothing.
TEST(Screenshots, WhenAskedSavesTheMainLooks)
{
    // Only the variable's presence counts here: set to an empty string, it still lets the test
    // run.
    if (!qEnvironmentVariableIsSet("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    Core::Ui::installTheme();
    for (const bool dark : {false, true}) {
        // Set before the window is built, so its widgets are created under the scheme being
        // pictured.
        Core::Ui::setColorSchemeOverride(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        // Declared before the root view, which is given its address through the inputs, so it is
        // destroyed after the view.
        Core::PasswordChangeFlag flag;
        Core::Ui::RootInputs inputs;
        inputs.hasSession = [] { return false; };
        inputs.passwordChange = &flag;
        Core::Ui::RootPages pages;
        pages.signIn = [] { return samplePage(); };
        Core::Ui::RootView root(inputs, pages);
        root.resize(1100, 760);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        root.activateWindow();
        spin(std::chrono::milliseconds(50));
        save(root, u"root"_s + suffix);

        Core::Ui::FormOptions options;
        // The options refer to fields by the labels passed to the dialog below, so a renamed label
        // has to change in both places.
        options.numericFields = {u"Precio"_s};
        options.choices = {{u"Unidad"_s, {u"Pieza"_s, u"Kilo"_s, u"Litro"_s}}};
        options.suggestions = {
            {u"Nombre"_s, {u"Café americano"_s, u"Café de olla"_s, u"Capuchino"_s}}};
        options.help = {
            {u"Precio"_s, {u"Precio de venta al público, con IVA."_s, u"Se cobra tal cual."_s}}};
        options.withPhoto = true;
        auto form = Core::Ui::showFormDialog(
            root.frame(), u"Nuevo producto"_s,
            {{u"Nombre"_s, {}}, {u"Precio"_s, u"35"_s}, {u"Unidad"_s, u"Pieza"_s}}, options);
        spin(std::chrono::milliseconds(50));
        save(root, u"form"_s + suffix);
        auto *name = root.findChild<QLineEdit *>(u"field_Nombre"_s);
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // "Ca" begins all three suggestions for this field, so none of them is ruled out by the
        // typed text.
        QTest::keyClicks(name, u"Ca"_s);
        spin(std::chrono::milliseconds(50));
        save(root, u"form-suggestions"_s + suffix);
        Core::Ui::closeDialog(root.frame());
        // Run only after the dialog is closed: nobody answers it here, so the close is what lets
        // the task finish.
        runTask(std::move(form));

        auto asking = Core::Ui::confirm(
            root.frame(),
            u"¿Borrar el producto «Café americano»? Esta acción no se puede deshacer."_s);
        spin(std::chrono::milliseconds(50));
        save(root, u"confirm"_s + suffix);
        Core::Ui::closeDialog(root.frame());
        runTask(std::move(asking));

        Core::Ui::showNotice(root.frame(), u"Sin conexión con el servidor. Revisa tu internet."_s);
        spin(std::chrono::milliseconds(50));
        save(root, u"notice"_s + suffix);
        // Ten seconds far outlasts the 50 ms pause, so the notice is still up when the picture is
        // taken.
        root.frame()->notices()->showNotice(u"Producto eliminado"_s, std::chrono::seconds(10),
                                            u"Deshacer"_s, {});
        spin(std::chrono::milliseconds(50));
        save(root, u"notice-action"_s + suffix);
        root.frame()->notices()->dismiss();
    }
    // Clears the override, so that tests run later in the same process don't inherit the dark
    // scheme.
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

} // namespace
