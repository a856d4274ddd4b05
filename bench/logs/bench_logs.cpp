// Appending log lines: the cost of one entry must not grow with the day's file.
// Beside it, the plain reference that rewrites the whole day's file after every
// entry, and a bare append without any lock (the floor).
#include "Log.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

QString message(int64_t i)
{
    return QStringLiteral("Envoi de l'ordre %1 : 1B C0 05 0A 11 22 33 44 55 66").arg(i);
}

void BM_LogAppend(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TLog log(QStringLiteral("bench%1-%2-").arg(lines).arg(run++));
        QFile::remove(log.FileName());
        state.ResumeTiming();
        for (int64_t i = 0; i < lines; ++i)
            log.LogD(message(i));
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_LogAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole file written again after every entry, from the lines kept in memory.
void BM_RewriteWholeFileReference(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    const QString name = QDir::tempPath() + QStringLiteral("/bench-rewrite.log");
    for (auto _ : state) {
        QStringList all;
        for (int64_t i = 0; i < lines; ++i) {
            all << TLog::formatLine(QTime::currentTime(), message(i));
            QFile file(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write((all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        }
    }
    QFile::remove(name);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RewriteWholeFileReference)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Open, append one line, close: no lock at all.
void BM_BareAppendReference(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    const QString name = QDir::tempPath() + QStringLiteral("/bench-bare.log");
    for (auto _ : state) {
        QFile::remove(name);
        for (int64_t i = 0; i < lines; ++i) {
            QFile file(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write((TLog::formatLine(QTime::currentTime(), message(i)) + QStringLiteral("\r\n")).toUtf8());
        }
    }
    QFile::remove(name);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_BareAppendReference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // The logs go to a private folder, never to the machine's own.
    QTemporaryDir dir;
    qputenv("BREVION_DATA_DIR", dir.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
