// The booking page's proof of work, checked against digests computed by another SHA-256.
#include "customers/booking/portalchallenge.h"

#include "failuretext.h"
#include "fakeclock.h"
#include "support.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;

namespace {

const char *const kSeed = "3f2a9c0d5e8b41f7a6c2d9e0b3f1a4c7";

// Counts the turns of the event loop while it lives.
class LoopTurns
{
public:
    LoopTurns()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++m_turns;
            if (m_onTurn)
                m_onTurn(m_turns);
        });
        m_timer.start(0);
    }
    int turns() const { return m_turns; }
    void onTurn(std::function<void(int)> action) { m_onTurn = std::move(action); }

private:
    QTimer m_timer;
    int m_turns = 0;
    std::function<void(int)> m_onTurn;
};

} // namespace

// The answers and digests below come from an independent SHA-256 implementation, not from the one
// the solver uses; the non-ASCII seed tells UTF-8 (n = 14) from Latin-1 (it would be 7).
TEST(PortalChallenge, FindsTheSmallestAnswerThatAnIndependentDigestConfirms)
{
    struct Case
    {
        const char *seed;
        int difficulty;
        qint64 answer;
        const char *digest;
    } cases[] = {
        {kSeed, 0, 0, "e5384a321a7d0c372d1b7c8561ce2fb0f4a6e9c730f9a7dae08682ab783ce71c"},
        {kSeed, 1, 23, "07165d8464d893840d8440f5046359c3fe7d298184e768e3903a401dbee4afd7"},
        {kSeed, 2, 153, "0064835fe08312a07937a1c9fcad9bd0320dd3ecac367fa1eac0d1e68ae6cef5"},
        // past several pauses
        {kSeed, 3, 10130, "000d1d642b6aeb98b469102a0181c36cad61f222ec2b618683fc9db0f4ea324c"},
        {kSeed, 4, 192800, "0000bec11e252144be48c9e1db0c02ef263e7ffdd7108b3fbd1800139c681f91"},
        {"Peluquería Ñandú", 2, 14,
         "00f00b5bd31f7653134275d224fe9a5619bf4ab52bed93a3d9bf5c84e8136d40"},
        {"Peluquería Ñandú", 3, 5185,
         "000fd72fb5d2af5dde2b80f2a0c7491a1bb09214273b45d5486581dae3800562"},
    };
    TestSupport::FakeClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.seed) + " difficulty " + std::to_string(c.difficulty));
        const QString seed = QString::fromUtf8(c.seed);
        EXPECT_EQ(runTask(Customers::solvePortalChallenge(seed, c.difficulty, clock)), c.answer);
        EXPECT_EQ(Customers::challengeDigest(seed.toUtf8(), c.answer), QByteArray(c.digest));
    }
}

// The search runs on the UI thread: without its pauses the page would freeze until it ends.
TEST(PortalChallenge, LetsTheEventLoopTurnAfterEverySliceOfAttempts)
{
    TestSupport::FakeClock clock;
    LoopTurns loop;
    EXPECT_EQ(runTask(Customers::solvePortalChallenge(QString::fromLatin1(kSeed), 4, clock)),
              192800);
    EXPECT_GE(loop.turns(), 192800 / Customers::kChallengeSlice);
}

// An unbounded search could run for ever: too hard a challenge, or one that has run too long,
// ends with a sentence for the customer and no answer.
TEST(PortalChallenge, GivesUpOnTooHardAChallengeAndAfterItsTimeLimit)
{
    const QString unverifiable = u"No se pudo verificar la reserva. Intenta de nuevo."_s;
    TestSupport::FakeClock clock;
    for (int difficulty : {9, 64, -1}) {
        SCOPED_TRACE(difficulty);
        LoopTurns loop;
        EXPECT_EQ(BookingTests::failureText([&] {
                      runTask(Customers::solvePortalChallenge(u"abc"_s, difficulty, clock));
                  }),
                  unverifiable);
        EXPECT_EQ(loop.turns(), 0) << "refused before any attempt";
    }

    // The hardest allowed challenge, with the clock moved past the limit during the third pause;
    // moved a little less, the search goes on.
    LoopTurns loop;
    bool stillSearching = false;
    loop.onTurn([&](int turn) {
        if (turn == 3)
            clock.advance(Customers::kChallengeSearchLimit - 1s);
        if (turn == 6) {
            stillSearching = true;
            clock.advance(2s);
        }
    });
    EXPECT_EQ(BookingTests::failureText([&] {
                  runTask(Customers::solvePortalChallenge(
                      QString::fromLatin1(kSeed), Customers::kHighestChallengeDifficulty, clock));
              }),
              unverifiable);
    EXPECT_TRUE(stillSearching);
}
