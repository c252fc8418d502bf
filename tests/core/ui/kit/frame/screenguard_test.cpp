/*
 * Puts a guard on a shown screen and a load counter, lets one event happen, then compares the
 * guard's three answers with the table. Each case builds its own window, screen and counter, so no
 * event reaches the next one.
 */
#include "core/ui/kit/frame/screenguard.h"

#include "support.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Core::Ui::ScreenGuard;

namespace {

// What may have happened to a screen while its coroutine waited, and what the guard must then say.
struct GuardCase
{
    const char *name;
    std::function<void(std::unique_ptr<QWidget> &window, QWidget *&screen, int &generation)>
        meanwhile;
    bool alive;
    bool current;
    bool shown;
};

TEST(ScreenGuard, TellsWhetherTheScreenIsStillThereTheSameLoadAndShown)
{
    const GuardCase cases[] = {
        {"nothing", [](auto &, QWidget *&, int &) {}, true, true, true},
        {"a newer load started", [](auto &, QWidget *&, int &generation) { ++generation; }, true,
         false, false},
        {"hidden", [](auto &, QWidget *&screen, int &) { screen->hide(); }, true, true, false},
        {"closed with its window",
         [](std::unique_ptr<QWidget> &window, QWidget *&screen, int &) {
             // The screen is a child of the window and dies with it, so the pointer is cleared
             // too.
             window.reset();
             screen = nullptr;
         },
         false, false, false},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        QWidget *screen = new QWidget(window.get());
        (new QVBoxLayout(window.get()))->addWidget(screen);
        window->show();
        // The guard gets the counter's address, so it can notice a later change: 3 becomes 4 and
        // only current() turns false.
        auto generation = std::make_unique<int>(3);
        const ScreenGuard guard(screen, generation.get());

        c.meanwhile(window, screen, *generation);

        EXPECT_EQ(guard.alive(), c.alive);
        EXPECT_EQ(guard.current(), c.current);
        EXPECT_EQ(guard.shown(), c.shown);
    }
}

} // namespace
