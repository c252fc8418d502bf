// The folder choice of the proof-photo notice is the system's dialog; its answer must reach the
// flow that awaits it (a dialog deleted on close never resumed it: no photo was ever saved).
#include "core/ui/housekeeping/devicehousekeeping.h"

#include "support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

struct Chosen
{
    bool done = false;
    std::optional<QString> folder;
};

QCoro::Task<> chooseInto(std::shared_ptr<Chosen> out)
{
    auto choosing = Core::Ui::chooseFolder(u"Guardar aquí"_s);
    out->folder = co_await choosing;
    out->done = true;
}

QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(ChooseFolder, TheAnswerReachesTheFlowThatAsked)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "chosen" : "cancelled");
        QTemporaryDir target;
        auto chosen = std::make_shared<Chosen>();
        chooseInto(chosen);
        ASSERT_TRUE(waitUntil([] { return shownDialog() != nullptr; }));
        QFileDialog *dialog = shownDialog();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        if (accept) {
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(target.path());
            buttons->button(QDialogButtonBox::Open)->click();
        } else {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
        ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
        if (accept)
            EXPECT_EQ(chosen->folder, std::optional(target.path()));
        else
            EXPECT_EQ(chosen->folder, std::nullopt);
        EXPECT_TRUE(waitUntil([] { return shownDialog() == nullptr; }));
    }
}

} // namespace
