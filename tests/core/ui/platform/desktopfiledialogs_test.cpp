// The desktop's file dialogs: a save dialog starts in the documents folder with the suggested
// name, and its answer reaches the flow that awaits it.
#include "core/ui/platform/desktopfiledialogs.h"

#include "support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

struct Answer
{
    bool done = false;
    std::optional<QString> path;
};

QCoro::Task<> saveInto(Core::Ui::FileDialogs &dialogs, std::shared_ptr<Answer> out)
{
    auto choosing =
        dialogs.saveFile(nullptr, u"Guardar PDF"_s, u"COT-0042.pdf"_s, u"PDF (*.pdf)"_s);
    out->path = co_await choosing;
    out->done = true;
}

QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(DesktopFileDialogs, ASaveStartsInTheDocumentsFolderAndItsAnswerReachesTheFlow)
{
    const QString documents =
        Core::Ui::DesktopFileDialogs::startFolder(Core::Ui::FileDialogs::StartFolder::Documents);
    EXPECT_TRUE(QDir(documents).exists());
    Core::Ui::DesktopFileDialogs dialogs;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "saved" : "cancelled");
        auto answer = std::make_shared<Answer>();
        saveInto(dialogs, answer);
        ASSERT_TRUE(waitUntil([] { return shownDialog() != nullptr; }));
        QFileDialog *dialog = shownDialog();
        EXPECT_EQ(dialog->windowTitle(), u"Guardar PDF"_s);
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(documents).absolutePath());
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), u"COT-0042.pdf"_s);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        if (accept)
            buttons->button(QDialogButtonBox::Save)->click();
        else
            buttons->button(QDialogButtonBox::Cancel)->click();
        ASSERT_TRUE(waitUntil([&] { return answer->done; }));
        if (accept)
            EXPECT_EQ(answer->path, std::optional(QDir(documents).filePath(u"COT-0042.pdf"_s)));
        else
            EXPECT_EQ(answer->path, std::nullopt);
        EXPECT_TRUE(waitUntil([] { return shownDialog() == nullptr; }));
    }
}

} // namespace
