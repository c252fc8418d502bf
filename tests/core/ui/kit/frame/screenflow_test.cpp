#include "core/ui/kit/frame/screenflow.h"

#include "core/async/completion.h"
#include "core/errors/failures.h"
#include "core/ui/kit/frame/noticebar.h"
#include "uitest.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;
using Core::Ui::Completion;
using Core::Ui::ScreenFlow;
using TestSupport::runTask;

namespace {

// A screen whose one flow asks for an answer and shows it: the answer "!" fails.
class AskingScreen final : public QWidget
{
public:
    explicit AskingScreen(QWidget *parent = nullptr) : QWidget(parent)
    {
        button = new QPushButton(u"Preguntar"_s, this);
        (new QVBoxLayout(this))->addWidget(button);
    }

    QCoro::Task<> ask(Completion<QString> answer)
    {
        auto flow = m_asking.start(button);
        std::optional<QString> text;
        try {
            text = co_await answer;
            if (*text == u"!"_s)
                throw Core::PlainMessage(u"No se pudo preguntar."_s);
        } catch (const std::exception &error) {
            flow.fail(error);
            co_return;
        }
        if (!flow.current())
            co_return;
        shown.append(*text);
        buttonEnabledAtTheEnd = button->isEnabled();
    }

    QPushButton *button = nullptr;
    QStringList shown;
    std::optional<bool> buttonEnabledAtTheEnd;
    ScreenFlow m_asking{this};
};

class ScreenFlowTest : public UiTest
{
protected:
    AskingScreen *pushScreen()
    {
        auto *screen = new AskingScreen;
        auto pushing = navigator()->push(screen);
        Q_UNUSED(pushing);
        return screen;
    }

    QString notice() const
    {
        return frame->notices()->isShowing() ? frame->notices()->text() : QString();
    }
};

// The screen closes while its flow waits; the late answer must find nothing to touch (ASan
// watches).
TEST_F(ScreenFlowTest, AScreenClosedMidFlowIsNotTouchedByTheLateAnswer)
{
    for (const char *answerText : {"hola", "!"}) {
        SCOPED_TRACE(answerText);
        AskingScreen *screen = pushScreen();
        Completion<QString> answer;
        auto asking = screen->ask(answer);
        delete screen;

        answer.complete(QString::fromUtf8(answerText));
        runTask(std::move(asking));

        EXPECT_EQ(notice(), QString());
    }
}

// "ab" was asked, then "abc"; the answer for "ab" arrives last and must not replace the other.
TEST_F(ScreenFlowTest, AnOlderAnswerArrivingLateIsDropped)
{
    AskingScreen *screen = pushScreen();
    Completion<QString> older;
    Completion<QString> newer;
    auto first = screen->ask(older);
    auto second = screen->ask(newer);

    newer.complete(u"abc"_s);
    runTask(std::move(second));
    older.complete(u"ab"_s);
    runTask(std::move(first));

    EXPECT_EQ(screen->shown, QStringList{u"abc"_s});
}

// Reads that show their answer as it comes (the kept copy stays while a fresh read runs): an answer
// is stale only once one started after it has been shown, whatever order they answer in.
TEST_F(ScreenFlowTest, OnlyAnAnswerOlderThanTheShownOneIsStale)
{
    AskingScreen *screen = pushScreen();
    const auto first = screen->m_asking.start();
    const auto second = screen->m_asking.start();
    const auto third = screen->m_asking.start();
    EXPECT_FALSE(first.stale());

    second.apply();
    EXPECT_TRUE(first.stale());
    EXPECT_FALSE(second.stale());
    EXPECT_FALSE(third.stale());

    third.apply();
    second.apply(); // arriving late, it does not make the newer shown answer older
    EXPECT_TRUE(second.stale());
    EXPECT_FALSE(third.stale());
}

struct BusyCase
{
    const char *name;
    const char *answer;
    const char *notice;
};

// The button stays disabled from the press until the flow has ended, also when it fails, and while
// two runs overlap until the later one ends; a failure's sentence reaches the notice bar.
TEST_F(ScreenFlowTest, TheButtonIsBusyForTheWholeFlowOnEveryPath)
{
    const BusyCase cases[] = {
        {"answered", "sí", ""},
        {"failed", "!", "No se pudo preguntar."},
    };
    for (const BusyCase &c : cases) {
        SCOPED_TRACE(c.name);
        AskingScreen *screen = pushScreen();
        QList<bool> runningChanges;
        QObject::connect(&screen->m_asking, &ScreenFlow::runningChanged, screen,
                         [&runningChanges](bool running) { runningChanges.append(running); });
        Completion<QString> first;
        Completion<QString> second;
        auto one = screen->ask(first);
        auto two = screen->ask(second);
        EXPECT_FALSE(screen->button->isEnabled());

        first.complete(u"primera"_s);
        runTask(std::move(one));
        EXPECT_FALSE(screen->button->isEnabled()) << "the second run still holds it";
        EXPECT_TRUE(screen->m_asking.running());

        second.complete(QString::fromUtf8(c.answer));
        runTask(std::move(two));
        EXPECT_TRUE(screen->button->isEnabled());
        EXPECT_FALSE(screen->m_asking.running());
        EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
        EXPECT_EQ(notice(), QString::fromUtf8(c.notice));
        if (!*c.notice) {
            EXPECT_EQ(screen->buttonEnabledAtTheEnd, false) << "busy until its last step";
        }
        frame->notices()->dismiss();
        navigator()->pop();
        TestSupport::settle();
    }
}

// A screen no longer shown (its page closing) gets no failure notice, and the run says so.
TEST_F(ScreenFlowTest, AHiddenScreenShowsNoFailure)
{
    auto *screen = new AskingScreen(frame.get());
    screen->hide();
    Completion<QString> answer;
    auto asking = screen->ask(answer);
    answer.complete(u"!"_s);
    runTask(std::move(asking));

    EXPECT_EQ(notice(), QString());
    EXPECT_TRUE(screen->button->isEnabled());
    auto flow = screen->m_asking.start();
    EXPECT_TRUE(flow.current());
    EXPECT_FALSE(flow.shown());
    delete screen;
}

// A free function handed a screen (not owning a flow) watches it the same way.
TEST_F(ScreenFlowTest, AWatchedContextTellsWhetherItIsStillThereAndShown)
{
    auto *screen = new AskingScreen(frame.get());
    screen->show();
    const auto run = ScreenFlow::watch(screen);
    EXPECT_TRUE(run.shown());
    EXPECT_TRUE(run.current());

    screen->hide();
    EXPECT_TRUE(run.alive());
    EXPECT_FALSE(run.shown());

    delete screen;
    EXPECT_FALSE(run.alive());
    EXPECT_FALSE(run.current());
    run.notice(u"Nadie lo ve"_s);
    EXPECT_EQ(notice(), QString());
}

} // namespace
