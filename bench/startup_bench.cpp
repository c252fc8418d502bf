// Start of the program to its first painted frame, each start a new process on a store of its own.
//   Linux program: build/tillora with VENDALIA_REPORT_FIRST_FRAME, until it writes "first frame".
//   Windows runner: build/windows/tillora.exe under Wine (prefix build/wineprefix, as the smoke
//   test makes it; the Wine server kept running), until the first frame shows the window.
// Needs a display (xvfb-run -a). The Linux figure is taken with the stand-in up when one runs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString buildDir()
{
    return QDir(QCoreApplication::applicationDirPath() + u"/.."_s).absolutePath();
}

// Keeps one start's time; false (the run given up) when it showed no frame.
bool took(benchmark::State &state, bool framed, double elapsedMs, std::vector<double> &ms)
{
    if (!framed) {
        state.SkipWithError("the program showed no frame");
        return false;
    }
    state.SetIterationTime(elapsedMs / 1000);
    ms.push_back(elapsedMs);
    return true;
}

void report(benchmark::State &state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_LinuxStartToFirstFrame(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VENDALIA_REPORT_FIRST_FRAME"_s, u"1"_s);
        environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
        QProcess program;
        program.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        program.start(buildDir() + u"/tillora"_s, {});
        bool painted = false;
        while (!painted && program.waitForReadyRead(30000))
            painted = program.readAll().contains("first frame");
        const double elapsed = clock.nsecsElapsed() / 1e6;
        program.kill();
        program.waitForFinished();
        if (!took(state, painted, elapsed, ms))
            return;
    }
    report(state, ms);
}
BENCHMARK(BM_LinuxStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_WindowsRunnerUnderWineStartToFirstFrame(benchmark::State &state)
{
    const QString windows = buildDir() + u"/windows"_s;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WINEPREFIX"_s, buildDir() + u"/wineprefix"_s);
    environment.insert(u"WINEDEBUG"_s, u"-all"_s);
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(u"wineserver"_s, {u"-p"_s});
    server.waitForFinished();
    std::vector<double> ms;
    for (auto _ : state) {
        QTemporaryDir work;
        const QString trace = work.filePath(u"trace.txt"_s);
        QProcessEnvironment runEnvironment = environment;
        runEnvironment.insert(u"VENDALIA_WIN32_TRACE"_s, u"Z:"_s + QDir::toNativeSeparators(trace));
        QProcess program;
        program.setProcessEnvironment(runEnvironment);
        QElapsedTimer clock;
        clock.start();
        program.start(u"wine"_s, {windows + u"/tillora.exe"_s});
        bool shown = false;
        while (!shown && clock.elapsed() < 60000) {
            QFile file(trace);
            shown = file.open(QIODevice::ReadOnly) && file.readAll().contains("ShowWindow");
            if (!shown)
                QThread::msleep(2);
        }
        const double elapsed = clock.nsecsElapsed() / 1e6;
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(u"wine"_s, {windows + u"/windowprobe.exe"_s, u"30"_s});
        probe.waitForFinished(60000);
        program.waitForFinished(60000);
        if (!took(state, shown, elapsed, ms))
            return;
    }
    report(state, ms);
}
BENCHMARK(BM_WindowsRunnerUnderWineStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
