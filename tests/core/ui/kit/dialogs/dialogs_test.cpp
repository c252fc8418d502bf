/*
 * Drives a frame through the widget driver to check its dialogs, page navigator, notice bar and
 * lock layer: what they show and what the code awaiting them gets back. A call such as confirm,
 * showDialog or push returns a task that is already under way; the test then answers, pops or
 * deletes something, and runTask gives the task's outcome. A dialog that ends without a choice
 * yields an empty optional, or false in the case of confirm. Tasks are run to their end even where
 * their result does not matter.
 */
#include "core/errors/failures.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/noticebar.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/theme/theme.h"
#include "dialoganswers.h"
#include "contrast.h"
#include "uitest.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace TestSupport;

namespace {

// One way of answering the question and the result it must give. The name ends up in the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct ConfirmCase
{
    const char *name;
    std::function<void(WidgetDriver &)> answer;
    bool yields;
};

// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// the struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ConfirmCase &c, std::ostream *os)
{
    *os << c.name;
}

class Confirm : public UiTest, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(Confirm, YieldsTrueOnlyForYesOrEnter)
{
    // The task starts when it is called, not when it is awaited, so the dialog is already open on
    // the next line.
    auto task = Core::Ui::confirm(frame.get(), u"¿Borrar el producto?"_s);
    ASSERT_TRUE(driver->isShown(u"confirmDialog"_s));
    EXPECT_EQ(driver->text(u"dialogText"_s), u"¿Borrar el producto?"_s);
    EXPECT_EQ(driver->text(u"confirmNo"_s), u"No"_s);
    EXPECT_EQ(driver->text(u"confirmYes"_s), u"Sí"_s);
    QWidget *content = driver->find(u"confirmContent"_s);
    // The key cases send their key to whatever has the focus, so the answer has to wait until the
    // content has it.
    ASSERT_TRUE(waitUntil([&] { return frame->focusWidget() == content; })); // Enter works at once
    GetParam().answer(*driver);
    EXPECT_EQ(runTask(std::move(task)), GetParam().yields);
    EXPECT_FALSE(driver->isShown(u"confirmDialog"_s));
}

INSTANTIATE_TEST_SUITE_P(
    , Confirm,
    ::testing::Values(
        ConfirmCase{"Escape", [](WidgetDriver &d) { d.pressOnFocus(Qt::Key_Escape); }, false},
        ConfirmCase{"Enter", [](WidgetDriver &d) { d.pressOnFocus(Qt::Key_Return); }, true},
        ConfirmCase{"No", [](WidgetDriver &d) { d.click(u"confirmNo"_s); }, false},
        ConfirmCase{"Yes", [](WidgetDriver &d) { d.click(u"confirmYes"_s); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UiTest, NonDismissibleDialogIgnoresEscapeAndOutsideTaps)
{
    auto *content = new QLabel(u"Espera"_s);
    auto task =
        Core::Ui::showDialog(frame.get(), content, {.dismissible = false, .name = u"busy"_s});
    driver->press(u"busy"_s, Qt::Key_Escape);
    QTest::mouseClick(driver->find(u"busyScrim"_s), Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    EXPECT_TRUE(driver->isShown(u"busy"_s));
    // Only the user's input is ignored: code can still close the dialog, and the value given here
    // reaches the awaiting task as a QVariant.
    Core::Ui::closeDialogWith(frame.get(), 7);
    EXPECT_EQ(runTask(std::move(task)), std::optional<QVariant>(7));
}

TEST_F(UiTest, DialogAnswersStandInForTheSharedDialogs)
{
    DialogAnswers answers;
    // Answers are used up in the order they are queued: true goes to the confirm, Ana to the first
    // form and the cancel to the second, which then yields nothing.
    answers.confirmWith(true).submitForm({{u"Nombre"_s, u"Ana"_s}}).cancelForm();
    EXPECT_TRUE(runTask(Core::Ui::confirm(frame.get(), u"¿Seguro?"_s)));
    EXPECT_EQ(runTask(Core::Ui::showFormDialog(frame.get(), u"Cliente"_s, {{u"Nombre"_s, {}}}))
                  ->value(u"Nombre"_s),
              u"Ana"_s);
    EXPECT_FALSE(
        runTask(Core::Ui::showFormDialog(frame.get(), u"Otro"_s, {{u"Nombre"_s, {}}})).has_value());
    EXPECT_EQ(answers.asked(),
              (QStringList{u"confirm: ¿Seguro?"_s, u"form: Cliente"_s, u"form: Otro"_s}));
    EXPECT_EQ(frame->dialogs()->count(), 0);
}

TEST_F(UiTest, NavigatorYieldsThePopValueAndClosesPagesOnPopToFirst)
{
    auto *home = new QWidget;
    navigator()->setHome(home);
    auto *first = new QWidget;
    // The task of a push lasts as long as its page: it ends when the page is closed, with the
    // value handed to pop or with nothing.
    auto firstDone = navigator()->push(first);
    EXPECT_EQ(navigator()->currentPage(), first);
    navigator()->pop(u"hecho"_s);
    EXPECT_EQ(runTask(std::move(firstDone)), std::optional<QVariant>(u"hecho"_s));
    EXPECT_EQ(navigator()->currentPage(), home);
    EXPECT_FALSE(navigator()->pop()); // the home stays

    QPointer<QWidget> a = new QWidget, b = new QWidget;
    auto aDone = navigator()->push(a);
    auto bDone = navigator()->push(b);
    // Opened from the top page, so popToFirst has three waiting tasks to end: those of both pages
    // and this one.
    auto dialog = Core::Ui::showDialog(b, new QLabel(u"x"_s));
    navigator()->popToFirst();
    EXPECT_FALSE(runTask(std::move(aDone)).has_value());
    EXPECT_FALSE(runTask(std::move(bDone)).has_value());
    EXPECT_FALSE(runTask(std::move(dialog)).has_value());
    // The tasks may end before the pages are deleted, so the deletion is waited for.
    EXPECT_TRUE(waitUntil([&] { return a.isNull() && b.isNull(); }));
    EXPECT_EQ(navigator()->currentPage(), home);
    EXPECT_EQ(navigator()->pushedCount(), 0);
}

// A screen that awaits a dialog and then a task, the way screens are written: a guard after each
// co_await. The screen is deleted while it waits; nothing may touch it afterwards (ASan checks).
class WaitingScreen final : public QWidget
{
public:
    WaitingScreen()
    {
        m_status = new QLabel(this);
        m_status->setObjectName(u"status"_s);
    }
    // The coroutine holds only a raw this, and it outlives the screen when the page is popped
    // while the dialog is open. After the co_await even m_status may be gone, so the QPointer, a
    // local kept in the coroutine's own frame, has to be looked at before any member.
    QCoro::Task<> edit()
    {
        QPointer<WaitingScreen> self(this);
        auto asking = Core::Ui::showFormDialog(this, u"Editar"_s, {{u"Nombre"_s, {}}});
        const auto answer = co_await asking;
        if (!self)
            co_return;
        m_status->setText(answer ? u"guardado"_s : u"cancelado"_s);
    }
    QLabel *m_status;
};

TEST_F(UiTest, ScreenClosedWhileItsDialogIsOpenIsNotTouched)
{
    auto *screen = new WaitingScreen;
    auto shown = navigator()->push(screen);
    auto editing = screen->edit();
    ASSERT_TRUE(driver->isShown(u"formDialog"_s));
    navigator()->pop();
    runTask(std::move(editing)); // resolves as dismissed, after the screen is gone
    EXPECT_FALSE(driver->isShown(u"formDialog"_s));
    runTask(std::move(shown));
}

TEST_F(UiTest, DialogOfADeletedOpenerResolvesAsDismissed)
{
    // A plain child of the navigator that was never pushed: no pop announces its end, so the
    // dialog has to react to the deletion itself.
    auto *opener = new QWidget(frame->navigator());
    auto task = Core::Ui::confirm(opener, u"¿Salir?"_s);
    ASSERT_TRUE(driver->isShown(u"confirmDialog"_s));
    delete opener;
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_EQ(frame->dialogs()->count(), 0);
}

// Where a dialog was opened from, and what then goes: the flow awaiting it must end with "no
// choice" and the dialog must leave the layer, however its screen went.
struct OwnerCase
{
    const char *name;
    // The opener, given the pushed screen and the frame.
    std::function<QWidget *(QWidget *screen, Core::Ui::MainFrame *frame)> opener;
    // What goes: true closes the pushed screen, false deletes the whole frame.
    bool screenGoes;
};

void PrintTo(const OwnerCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialogOwner : public UiTest, public ::testing::WithParamInterface<OwnerCase>
{
};

TEST_P(DialogOwner, TheAwaitingFlowEndsWithoutAChoiceWhenItsScreenGoes)
{
    const OwnerCase &c = GetParam();
    QPointer<QWidget> screen = new QWidget;
    auto *field = new QLabel(u"campo"_s, screen);
    auto pushed = navigator()->push(screen);
    // The case is given the label inside the screen, not the screen itself, so the dialog's owner
    // has to be found from a widget further down.
    QWidget *opener = c.opener(field, frame.get());
    auto asking = Core::Ui::confirm(opener, u"¿Descartar los cambios?"_s);
    ASSERT_TRUE(driver->isShown(u"confirmDialog"_s));

    if (c.screenGoes) {
        navigator()->pop();
    } else {
        // The driver goes before the frame it drives. From here on neither may be used, which is
        // why the checks on the dialog layer run only when the screen went.
        driver.reset();
        frame.reset();
    }
    EXPECT_FALSE(runTask(std::move(asking)));
    if (c.screenGoes) {
        EXPECT_EQ(frame->dialogs()->count(), 0);
        EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    }
    runTask(std::move(pushed));
}

// Two things vary: where the dialog is opened from and what disappears. When the frame or the
// navigator is the opener and only the screen goes, the opener lives on, so watching the opener
// alone would leave the dialog open.
INSTANTIATE_TEST_SUITE_P(
    , DialogOwner,
    ::testing::Values(
        OwnerCase{"FromAWidgetOfTheScreen", [](QWidget *w, Core::Ui::MainFrame *) { return w; },
                  true},
        // Flows that outlive their screen open their dialogs from the frame or the navigator.
        OwnerCase{"FromTheFrameOverTheScreen",
                  [](QWidget *, Core::Ui::MainFrame *f) -> QWidget * { return f; }, true},
        OwnerCase{"FromTheNavigatorOverTheScreen",
                  [](QWidget *, Core::Ui::MainFrame *f) -> QWidget * { return f->navigator(); },
                  true},
        OwnerCase{"WhenTheWindowGoes", [](QWidget *w, Core::Ui::MainFrame *) { return w; }, false},
        OwnerCase{"FromTheFrameWhenTheWindowGoes",
                  [](QWidget *, Core::Ui::MainFrame *f) -> QWidget * { return f; }, false}),
    [](const auto &info) { return std::string(info.param.name); });

class Notices : public UiTest
{
protected:
    Core::Ui::NoticeBar *bar() const { return frame->notices(); }
};

TEST_F(Notices, ShowInTheWindowOfTheContextForFourSeconds)
{
    auto *page = new QWidget;
    auto pushed = navigator()->push(page);
    Core::Ui::showNotice(page, u"Producto guardado"_s);
    EXPECT_TRUE(bar()->isShowing());
    EXPECT_EQ(driver->text(u"noticeText"_s), u"Producto guardado"_s);
    EXPECT_EQ(bar()->hideTimer().intervalAsDuration(), std::chrono::milliseconds(4000));
    EXPECT_TRUE(bar()->hideTimer().isActive());
    EXPECT_GE(bar()->geometry().top(), frame->height() / 2); // at the bottom of the window

    // Shortened so the test need not sit out four seconds; it has to be set before the notice it
    // is meant for.
    bar()->setDuration(std::chrono::milliseconds(30));
    Core::Ui::showNotice(nullptr, u"Aviso general"_s); // no screen: the root frame's bar
    EXPECT_EQ(bar()->text(), u"Aviso general"_s);
    EXPECT_TRUE(waitUntil([&] { return !bar()->isShowing(); }));
    navigator()->pop();
    runTask(std::move(pushed));
}

// The action's label is read off the bar's own colour, in the light and in the dark scheme: the
// strongest pixel of the drawn label against the bar behind it.
TEST_F(Notices, TheActionIsReadableOnTheBarInBothSchemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The override outlasts this test unless it is taken back after the loop; later tests
        // would otherwise run in the dark scheme, the last one set here.
        Core::Ui::setColorSchemeOverride(dark);
        bar()->showNotice(u"Venta borrada"_s, std::chrono::seconds(10), u"Deshacer"_s, {});
        settle();
        const QImage image = bar()->grab().toImage();
        const QColor behind = image.pixelColor(4, image.height() / 2);
        // Inside the button's frame: its label only.
        const QRect action = driver->find(u"noticeAction"_s)->geometry().adjusted(8, 8, -8, -8);
        EXPECT_GE(strongestContrast(image, action, behind), 4.5);
        bar()->dismiss();
    }
    Core::Ui::setColorSchemeOverride(std::nullopt);
}

// Ends without ever suspending, so runWithFeedback is handed a task that is already finished.
QCoro::Task<> succeed()
{
    co_return;
}

// The sentence is taken by value because it is used after a co_await: the coroutine keeps its own
// copy, while a reference could point to a string that is gone by then.
QCoro::Task<> failWith(QString sentence)
{
    // The pause lets the test close the screen before the failure arrives. The exception is then
    // kept in the task and thrown again where the task is awaited.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // ends on the next turn
    throw Core::PlainMessage(sentence);
}

struct FeedbackCase
{
    const char *name;
    bool fails;
    std::optional<QString> successText;
    bool closeScreenFirst;
    bool yields;
    QString notice; // empty: no notice
};

void PrintTo(const FeedbackCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunWithFeedback : public Notices, public ::testing::WithParamInterface<FeedbackCase>
{
};

TEST_P(RunWithFeedback, ShowsTheOutcomeOnlyWhileTheScreenIsShown)
{
    const FeedbackCase &c = GetParam();
    QPointer<QWidget> page = new QWidget;
    auto pushed = navigator()->push(page);
    auto action = c.fails ? failWith(u"No hay existencias suficientes."_s) : succeed();
    auto running = Core::Ui::runWithFeedback(page, std::move(action), c.successText);
    if (c.closeScreenFirst)
        navigator()->pop();
    EXPECT_EQ(runTask(std::move(running)), c.yields);
    // A hidden bar counts as an empty text, so one comparison covers both the right sentence and
    // no notice at all.
    EXPECT_EQ(bar()->isShowing() ? bar()->text() : QString(), c.notice);
    navigator()->popToFirst();
    runTask(std::move(pushed));
}

INSTANTIATE_TEST_SUITE_P(
    , RunWithFeedback,
    ::testing::Values(
        FeedbackCase{"SuccessWithText", false, u"Guardado"_s, false, true, u"Guardado"_s},
        FeedbackCase{"SuccessWithoutText", false, std::nullopt, false, true, {}},
        FeedbackCase{"FailureShowsItsSentence", true, u"Guardado"_s, false, false,
                     u"No hay existencias suficientes."_s},
        FeedbackCase{"FailureAfterTheScreenClosed", true, std::nullopt, true, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The lock covers pages, dialogs and notices, but never the update banner above them.
TEST_F(UiTest, LockLayerCoversDialogsButNotTheUpdateBanner)
{
    auto *banner = new QLabel(u"Hay una versión nueva"_s);
    banner->setObjectName(u"banner"_s);
    // The fixed 40 pixels make the points below certain: y = 20 falls on the banner, and the lock
    // layer must start at y = 40 or further down.
    banner->setFixedHeight(40);
    frame->setUpdateBanner(banner);
    auto *lock = new QLabel(u"Bloqueado"_s);
    lock->setObjectName(u"lockScreen"_s);
    frame->setLockWidget(lock);
    auto dialog = Core::Ui::showDialog(frame.get(), new QLabel(u"Diálogo"_s));
    Core::Ui::showNotice(frame.get(), u"Aviso"_s);
    frame->setLockShown(true);
    settle();

    const QPoint middle = frame->rect().center();
    // childAt gives the innermost widget under the point, so a hit on something inside the lock
    // counts as well.
    QWidget *top = frame->childAt(middle);
    EXPECT_TRUE(top == lock || lock->isAncestorOf(top))
        << (top ? top->objectName().toStdString() : "nothing");
    QWidget *bottom =
        frame->childAt(QPoint(middle.x(), frame->height() - 30)); // where the notice sits
    EXPECT_TRUE(bottom == lock || lock->isAncestorOf(bottom));
    EXPECT_EQ(frame->childAt(QPoint(middle.x(), 20)), banner);
    EXPECT_GE(frame->lockLayer()->mapTo(frame.get(), QPoint(0, 0)).y(), banner->height());

    frame->setLockShown(false);
    Core::Ui::closeDialog(frame.get());
    runTask(std::move(dialog));
}

TEST_F(UiTest, PhotoDialogShowsThePictureAndClosesWithEnter)
{
    // No such file exists, so the size checked below belongs to the slot for the picture and
    // cannot come from a picture.
    auto task = Core::Ui::showPhotoDialog(frame.get(), u"/no/existe.jpg"_s, u"Comprobante"_s);
    EXPECT_EQ(driver->text(u"dialogTitle"_s), u"Comprobante"_s);
    EXPECT_EQ(driver->find(u"photoDialogPicture"_s)->size(), QSize(420, 420));
    EXPECT_EQ(driver->text(u"photoDialogClose"_s), u"Cerrar"_s);
    ASSERT_TRUE(
        waitUntil([&] { return frame->focusWidget() == driver->find(u"photoDialogContent"_s); }));
    driver->pressOnFocus(Qt::Key_Return);
    runTask(std::move(task));
    EXPECT_FALSE(driver->isShown(u"photoDialog"_s));
}

} // namespace
