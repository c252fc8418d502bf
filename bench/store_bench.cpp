// Figures of the local store with a large document (25 MB on disk: 200 kept copies of 100 K
// characters, about 124 KB each once their quotes are escaped):
// - how long setText takes to return on the calling thread, idle and while a write is under way;
// - how many disk writes a burst of 100 sets causes, and how long until all of it is on disk;
// - one awaited change on disk, next to one plain write of the same bytes over the same file in
//   place with fsync (the ratio), and opening (loading) the store.
#include "core/store/localstore.h"

#include "support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Core::LocalStore;
using TestSupport::runTask;

namespace {

constexpr int kValues = 200;
constexpr int kValueSize = 100 * 1024;

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "store_bench";
    static char *argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> instance = [] {
        QStandardPaths::setTestModeEnabled(true);
        return std::make_unique<QCoreApplication>(argc, argv);
    }();
    return *instance;
}

// A kept copy of catalog rows as the cached loader writes it: JSON text with many quotes to escape.
QString keptRows(int seed)
{
    QString rows = u"["_s;
    for (int i = 0; rows.size() < kValueSize - 200; ++i)
        rows += uR"({"id":"%1-%2","nombre":"Café de olla \"grande\"","precio":%3,"activo":true},)"_s
                    .arg(seed)
                    .arg(i)
                    .arg(i * 1.5);
    rows.chop(1);
    rows += u"]"_s;
    rows.resize(kValueSize, u' ');
    return rows;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    std::vector<QString> values;

    Fixture()
    {
        app();
        path = dir.path() + u"/almacen.json"_s;
        for (int i = 0; i < kValues; ++i)
            values.push_back(keptRows(i));
        LocalStore store(path);
        runTask(store.load());
        for (int i = 0; i < kValues; ++i)
            store.setText(u"cache:productos:%1"_s.arg(i), values[size_t(i)]);
        runTask(store.flush(), std::chrono::minutes(2));
    }

    std::unique_ptr<LocalStore> open() const
    {
        auto store = std::make_unique<LocalStore>(path);
        runTask(store->load(), std::chrono::minutes(2));
        return store;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void reportMedian(benchmark::State &state, std::vector<double> micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["max_us"] = micros.back();
}

// setText returning with no write under way: memory changes, a write is scheduled.
void BM_SetTextReturnsIdle(benchmark::State &state)
{
    auto store = fixture().open();
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto task = store->setText(u"cache:productos:%1"_s.arg(i++ % kValues), fixture().values[0]);
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        state.SetIterationTime(us / 1e6);
        micros.push_back(us);
        runTask(std::move(task), std::chrono::minutes(1)); // the write ends before the next call
    }
    reportMedian(state, std::move(micros));
}
BENCHMARK(BM_SetTextReturnsIdle)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

// setText returning while the worker holds a snapshot of the 25 MB for a write (the values are
// shared, so this change copies only the table of entries, not the texts).
void BM_SetTextReturnsWhileWriting(benchmark::State &state)
{
    auto store = fixture().open();
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        auto first =
            store->setText(u"cache:productos:%1"_s.arg(i++ % kValues), fixture().values[1]);
        QCoreApplication::processEvents(); // the write timer fires: the write is under way
        QElapsedTimer timer;
        timer.start();
        auto second =
            store->setText(u"cache:productos:%1"_s.arg(i++ % kValues), fixture().values[2]);
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        state.SetIterationTime(us / 1e6);
        micros.push_back(us);
        runTask(std::move(first), std::chrono::minutes(1));
        runTask(std::move(second), std::chrono::minutes(1));
    }
    reportMedian(state, std::move(micros));
}
BENCHMARK(BM_SetTextReturnsWhileWriting)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks)
{
    for (auto &t : tasks)
        co_await t;
}

// A burst of 100 sets: time until every one of them is on disk, and the number of writes it took.
void BM_BurstOf100SetsOnDisk(benchmark::State &state)
{
    auto store = fixture().open();
    int writes = 0;
    for (auto _ : state) {
        const int before = store->writesDone();
        std::vector<QCoro::Task<>> sets;
        for (int i = 0; i < 100; ++i)
            sets.push_back(
                store->setText(u"cache:productos:%1"_s.arg(i), fixture().values[size_t(i % 3)]));
        runTask(awaitAll(std::move(sets)), std::chrono::minutes(1));
        writes = store->writesDone() - before;
    }
    state.counters["writes_per_burst"] = writes;
    state.counters["bytes"] = double(QFile(fixture().path).size());
}
BENCHMARK(BM_BurstOf100SetsOnDisk)->Iterations(10)->Unit(benchmark::kMillisecond);

// One awaited change of the 25 MB store: serialise on the worker, write a fresh file and sync it,
// name the main file as the backup, rename the fresh file over the main one, sync the folder.
void BM_OneAwaitedSetOnDisk(benchmark::State &state)
{
    auto store = fixture().open();
    int i = 0;
    for (auto _ : state)
        runTask(store->setText(u"cache:productos:%1"_s.arg(i++ % kValues), fixture().values[3]),
                std::chrono::minutes(1));
}
BENCHMARK(BM_OneAwaitedSetOnDisk)->Iterations(10)->Unit(benchmark::kMillisecond);

// One plain write of `bytes` over the file `target` in place: from the start, cutting what lies
// beyond, with fsync when asked.
void writeInPlace(const QString &target, const QByteArray &bytes, bool sync)
{
    QFile out(target);
    out.open(QIODevice::ReadWrite); // no truncation: the blocks are written over
    out.write(bytes);
    out.resize(bytes.size());
    out.flush();
    if (sync)
        ::fsync(out.handle());
    out.close();
}

QByteArray storeBytes()
{
    QFile source(fixture().path);
    source.open(QIODevice::ReadOnly);
    return source.readAll();
}

// The same bytes written plainly over the same file in place (with fsync when the argument is 1).
void BM_PlainWriteOfTheSameBytes(benchmark::State &state)
{
    const QByteArray bytes = storeBytes();
    const QString target = fixture().dir.path() + u"/plain.json"_s;
    writeInPlace(target, bytes, false);
    for (auto _ : state)
        writeInPlace(target, bytes, state.range(0) == 1);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The ratio itself: the disk of a shared machine is noisy, so each round times one plain write in
// place with fsync and one awaited change right after it; the counters are the medians of both and
// their ratio.
void BM_AwaitedSetAgainstPlainWrite(benchmark::State &state)
{
    auto store = fixture().open();
    const QByteArray bytes = storeBytes();
    const QString target = fixture().dir.path() + u"/plain.json"_s;
    writeInPlace(target, bytes, false);
    std::vector<double> plain;
    std::vector<double> awaited;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        writeInPlace(target, bytes, true);
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        runTask(store->setText(u"cache:productos:%1"_s.arg(i++ % kValues), fixture().values[3]),
                std::chrono::minutes(1));
        awaited.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(plain.begin(), plain.end());
    std::sort(awaited.begin(), awaited.end());
    state.counters["plain_ms"] = plain[plain.size() / 2];
    state.counters["awaited_ms"] = awaited[awaited.size() / 2];
    state.counters["ratio"] = awaited[awaited.size() / 2] / plain[plain.size() / 2];
}
BENCHMARK(BM_AwaitedSetAgainstPlainWrite)->Iterations(31)->Unit(benchmark::kMillisecond);

// Opening the store: read and parse the 25 MB document (on the worker) until load() completes.
void BM_Load25MB(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        LocalStore store(fixture().path);
        runTask(store.load(), std::chrono::minutes(1));
        benchmark::DoNotOptimize(store.keys().size());
    }
}
BENCHMARK(BM_Load25MB)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
