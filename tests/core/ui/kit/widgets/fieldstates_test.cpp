// How the outlined fields and the error line look as the focus moves and errors come and go.
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/dropdownpopup.h"
#include "core/ui/kit/widgets/errorline.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using Core::Ui::OutlinedField;

namespace {

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A shown, active column of fields: "Correo", "Contraseña" (with a trailing button), an error line.
struct Form
{
    QWidget window;
    QLineEdit *email = new QLineEdit;
    QLineEdit *password = new QLineEdit;
    OutlinedField *emailField = nullptr;
    OutlinedField *passwordField = nullptr;
    Core::Ui::ErrorLine *error = new Core::Ui::ErrorLine(2);

    Form()
    {
        Core::Ui::installTheme();
        // As the centred screens hold their column: in a scroll area that fits it to the window.
        auto *outer = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *canvas = new QWidget;
        auto *column = new QVBoxLayout(canvas);
        emailField = Core::Ui::outlinedFieldDecoration(u"Correo"_s, email);
        passwordField = Core::Ui::outlinedFieldDecoration(u"Contraseña"_s, password);
        auto *eye = new QToolButton;
        eye->setIconSize(QSize(22, 22));
        eye->setAutoRaise(true);
        passwordField->setTrailing(eye);
        column->addWidget(emailField);
        column->addWidget(passwordField);
        column->addWidget(error);
        error->hide();
        column->addStretch(1);
        scroll->setWidget(canvas);
        window.resize(300, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
    }
};

// The field that had the focus before must look like a field that never had it.
TEST(OutlinedFieldFocus, OnlyTheFocusedFieldShowsTheOutline)
{
    Form form;
    form.window.setFocus();
    settle();
    const QImage emailNever = grabbed(form.emailField);
    const QImage passwordNever = grabbed(form.passwordField);

    form.email->setFocus();
    ASSERT_TRUE(waitUntil([&] { return form.email->hasFocus(); }));
    const QImage emailFocused = grabbed(form.emailField);
    EXPECT_NE(emailFocused, emailNever);

    form.password->setFocus();
    ASSERT_TRUE(waitUntil([&] { return form.password->hasFocus(); }));
    settle();
    EXPECT_EQ(grabbed(form.emailField), emailNever); // the outline went with the focus
    EXPECT_NE(grabbed(form.passwordField), passwordNever);
}

// An icon button at the end must not make one field taller than the other, and an error of two
// lines appearing or going must neither move nor squeeze the fields.
TEST(OutlinedFieldHeight, FieldsKeepTheirHeightAndPlaceAroundErrors)
{
    Form form;
    EXPECT_EQ(form.emailField->height(), form.passwordField->height());
    const QRect emailBefore = form.emailField->geometry();
    const QRect passwordBefore = form.passwordField->geometry();
    const int errorTop = form.error->geometry().top();

    for (const QString &text :
         {u"Las contraseñas no coinciden."_s,
          u"El servidor no respondió. Revisa tu internet e inténtalo de nuevo."_s}) {
        SCOPED_TRACE(text.toStdString());
        form.error->setText(text);
        form.error->show();
        settle();
        EXPECT_EQ(form.emailField->geometry(), emailBefore);
        EXPECT_EQ(form.passwordField->geometry(), passwordBefore);
        EXPECT_EQ(form.error->geometry().top(), errorTop);
        form.error->hide();
        settle();
        EXPECT_EQ(form.passwordField->geometry(), passwordBefore);
    }
}

// The list of a framed drop-down opens as wide as the frame, from its left edge.
TEST(DropdownPopup, OpensAsWideAsTheFrame)
{
    Core::Ui::installTheme();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *combo = new QComboBox;
    combo->addItems({u"Abarrotes (venta)"_s, u"Spa (servicios)"_s});
    OutlinedField *field = Core::Ui::outlinedFieldDecoration(u"Giro"_s, combo);
    Core::Ui::fitDropdownPopupToFrame(combo, field);
    column->addWidget(field);
    window.resize(360, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_LT(combo->width(), field->width()); // the bare drop-down is narrower than its outline
    combo->showPopup();
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popup->width(), field->width());
    EXPECT_EQ(popup->x(), field->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_FALSE(popup->mask().contains(QPoint(0, 0))); // the corners are cut round
    EXPECT_TRUE(popup->mask().contains(popup->rect().center()));
    combo->hidePopup();
}

} // namespace
