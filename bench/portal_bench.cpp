// Figures of the booking page's proof of work at the stand-in's difficulty (4): how long a device
// takes to solve a challenge, and the longest time the event loop is kept from turning while the
// search runs on the UI thread (each slice of attempts; the page redraws between them).
#include "customers/booking/portalchallenge.h"

#include "core/clock/clock.h"

#include "support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

// 32 hexadecimal characters, as the backend hands out seeds; the same sequence on every run.
QString seed(QRandomGenerator &random)
{
    QString text;
    for (int i = 0; i < 32; ++i)
        text += QLatin1Char("0123456789abcdef"[random.bounded(16)]);
    return text;
}

void BM_PortalChallengeDifficulty4(benchmark::State &state)
{
    QRandomGenerator random(20260302);
    std::vector<double> solveMs;
    double longestBlockMs = 0;
    double attempts = 0;
    for (auto _ : state) {
        for (int run = 0; run < 40; ++run) {
            // Each turn of the event loop notes how long it waited for the one before.
            QElapsedTimer sinceTurn;
            QTimer turns;
            QObject::connect(&turns, &QTimer::timeout, [&] {
                longestBlockMs = std::max(longestBlockMs, double(sinceTurn.nsecsElapsed()) / 1e6);
                sinceTurn.restart();
            });
            turns.start(0);
            QElapsedTimer timer;
            timer.start();
            sinceTurn.start();
            const qint64 answer = TestSupport::runTask(
                Customers::solvePortalChallenge(seed(random), 4, Core::systemClock()), 600s);
            solveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            attempts += double(answer + 1);
        }
    }
    std::sort(solveMs.begin(), solveMs.end());
    state.counters["median_ms"] = solveMs[solveMs.size() / 2];
    state.counters["max_ms"] = solveMs.back();
    state.counters["longest_ui_block_ms"] = longestBlockMs;
    state.counters["mean_attempts"] = attempts / double(solveMs.size());
}
BENCHMARK(BM_PortalChallengeDifficulty4)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
