// The desktop's file dialogs are the system's own, awaited: their answer must reach the flow that
// awaits it (a dialog deleted on close never resumed it: no photo was ever saved), and they open
// in the user's documents folder, never the folder the program was started from.
#include "core/ui/platform/desktopfiledialogs.h"

#include "support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

using Ask = std::function<QCoro::Task<std::optional<QString>>(Core::Ui::FileDialogs &)>;

// Shared between the test and the coroutine that awaits the dialog. `path` is empty both before an
// answer and after a cancel, so only `done` tells the two apart.
struct Answer
{
    bool done = false;
    std::optional<QString> path;
};

// `ask` and `out` are taken by value so that the suspended coroutine keeps its own copies;
// `dialogs` is a reference and must outlive the wait.
QCoro::Task<> askInto(Core::Ui::FileDialogs &dialogs, Ask ask, std::shared_ptr<Answer> out)
{
    auto asking = ask(dialogs);
    out->path = co_await asking;
    // Set last: whoever sees `done` can already read the final `path`.
    out->done = true;
}

// Finds the dialog among the application's top-level widgets, skipping hidden ones. It returns the
// first match, so it is unambiguous only while a single file dialog is open.
QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(DesktopFileDialogs, TheAnswerReachesTheFlowThatAsked)
{
    const QString documents =
        Core::Ui::DesktopFileDialogs::startFolder(Core::Ui::FileDialogs::StartFolder::Documents);
    ASSERT_TRUE(QDir(documents).exists());
    // Lies outside the documents folder, so a chosen folder cannot be mistaken for the one the
    // dialog opened in.
    QTemporaryDir target;
    struct Case
    {
        const char *name;
        Ask ask;
        QString title;
        QString shownName; // in the name field when it opens
        QString typed;     // typed before accepting; empty: cancelled
        QDialogButtonBox::StandardButton confirm;
        std::optional<QString> expected;
    };
    // A bare typed name resolves against the opening folder: "COT-0042.pdf" comes back as the
    // documents path plus that name. A typed absolute path comes back as it is, and a cancel gives
    // nullopt.
    const Case cases[] = {
        {"a PDF saved",
         [](Core::Ui::FileDialogs &d) {
             return d.saveFile(nullptr, u"Guardar PDF"_s, u"COT-0042.pdf"_s, u"PDF (*.pdf)"_s);
         },
         u"Guardar PDF"_s, u"COT-0042.pdf"_s, u"COT-0042.pdf"_s, QDialogButtonBox::Save,
         QDir(documents).filePath(u"COT-0042.pdf"_s)},
        {"a save cancelled",
         [](Core::Ui::FileDialogs &d) {
             return d.saveFile(nullptr, u"Guardar PDF"_s, u"COT-0042.pdf"_s, u"PDF (*.pdf)"_s);
         },
         u"Guardar PDF"_s, u"COT-0042.pdf"_s, QString(), QDialogButtonBox::Save, std::nullopt},
        {"a folder chosen",
         [](Core::Ui::FileDialogs &d) {
             return d.chooseFolder(nullptr, u"Elige una carpeta"_s, u"Guardar aquí"_s);
         },
         u"Elige una carpeta"_s, QString(), target.path(), QDialogButtonBox::Open, target.path()},
        {"a folder choice cancelled",
         [](Core::Ui::FileDialogs &d) {
             return d.chooseFolder(nullptr, u"Elige una carpeta"_s, u"Guardar aquí"_s);
         },
         u"Elige una carpeta"_s, QString(), QString(), QDialogButtonBox::Open, std::nullopt},
    };
    Core::Ui::DesktopFileDialogs dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = std::make_shared<Answer>();
        // The returned task is not kept; the outcome comes back through `answer` while the test
        // goes on to operate the dialog.
        askInto(dialogs, c.ask, answer);
        ASSERT_TRUE(waitUntil([] { return shownDialog() != nullptr; }));
        QFileDialog *dialog = shownDialog();
        EXPECT_EQ(dialog->windowTitle(), c.title);
        // Both sides go through QDir, so a trailing slash or similar spelling makes no difference.
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(documents).absolutePath());
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_TRUE(name);
        // An empty `shownName` means the field is not checked, not that it must be empty.
        if (!c.shownName.isEmpty()) {
            EXPECT_EQ(name->text(), c.shownName);
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        if (!c.typed.isEmpty()) {
            name->setText(c.typed);
            buttons->button(c.confirm)->click();
        } else {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        EXPECT_EQ(answer->path, c.expected);
        // The next case looks for a visible dialog straight away and would pick up this one if it
        // were still showing.
        EXPECT_TRUE(waitUntil([] { return shownDialog() == nullptr; }));
    }
}

} // namespace
