#pragma once

// The home shell opened for a business of a given role, in a shown frame.
#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/shell/homeshell.h"
#include "core/ui/shell/navigationdrawer.h"
#include "core/ui/shell/navigationrail.h"
#include "core/ui/shell/pendingsaleschip.h"
#include "core/ui/shell/tabemptystate.h"

#include "shellfixture.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using namespace std::chrono_literals;
using Core::Ui::HomeShell;
using ShellTests::ScriptedDelivery;
using ShellTests::ShellWorld;

class HomeShellTest : public UiTest
{
protected:
    // Opens the shell of a business with `role` and `configuration` and waits until it is shown.
    HomeShell *open(const char *role, const char *configuration = nullptr)
    {
        session = SessionTests::sessionOf(SessionTests::businessRow(role, configuration));
        closed = std::make_shared<bool>(false);
        ShellTests::openShellAndMark(*world.app, session, navigator(), closed);
        auto *shell = qobject_cast<HomeShell *>(navigator()->currentPage());
        EXPECT_NE(shell, nullptr);
        if (shell) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shell->window()));
        }
        return shell;
    }

    // The destinations of the rail or the drawer, in order, as texts.
    static QStringList destinations(QWidget *root, const QString &name)
    {
        QStringList texts;
        const auto buttons = root->findChildren<QAbstractButton *>(name);
        // findChildren follows creation order, which is the tab order.
        for (QAbstractButton *b : buttons)
            if (b->isVisibleTo(root->window()))
                texts << b->text();
        return texts;
    }

    static QAbstractButton *destination(QWidget *root, const QString &name, const QString &text)
    {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>(name))
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no destination " << text.toStdString();
        return nullptr;
    }

    void resizeWindow(QSize size)
    {
        frame->resize(size);
        waitUntil([&] { return frame->size() == size; }, 1s);
        settle();
    }

    ShellWorld world;
    Core::SharedBusinessSession session;
    std::shared_ptr<bool> closed;
};
