// Saving and loading the largest history a pump can upload (65,535 events),
// beside plain references: writing the same bytes, and reading and splitting them.
#include "KelmorHistory.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Used both as the number of events built and as the item count each iteration reports, so the
// rates are per event.
constexpr int kEvents = 65535;

struct Fixture
{
    QTemporaryDir dir;
    THistoryList list;
    THistoryHeader header{};
    QString file;
    QByteArray bytes;

    // Builds the history once, saves it with SaveHistory and reads the file back, so both
    // references work on exactly the bytes the real save produces; if the read fails, bytes stays
    // empty and byte rates report zero.
    Fixture()
    {
        header[0] = 12345;
        header[1] = 321;
        header[2] = 17;
        header[9] = kEvents;
        list.reserve(kEvents);
        for (int i = 0; i < kEvents; ++i) {
            THistoryTrame e;
            e.EventTime = 1000 + i;
            e.EventType = i % 10;
            e.EventValue = (i * 7) % 256;
            // The multiplication wraps in unsigned arithmetic; snprintf writes at most
            // eventId.size() - 1 characters plus the terminator.
            std::snprintf(e.eventId.data(), e.eventId.size(), "%08X", unsigned(i) * 2654435761u);
            list.append(e);
        }
        file = dir.filePath(QStringLiteral("History-bench.csv"));
        SaveHistory(file, list, header, QLocale::c());
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
};

// A function-local static, so the fixture is built on the first call, before any timed loop
// starts, and its temporary folder is removed at exit.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        SaveHistory(f.file, f.list, f.header, QLocale::c());
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_SaveHistory)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytesReference(benchmark::State& state)
{
    Fixture& f = fixture();
    // Writes to a separate file so the fixture's capture stays as SaveHistory left it.
    const QString name = f.dir.filePath(QStringLiteral("plain.csv"));
    for (auto _ : state) {
        QFile out(name);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(f.bytes);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_WriteSameBytesReference)->Unit(benchmark::kMillisecond);

void BM_LoadHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A fresh list and header each pass, so no capacity is carried over between iterations.
        THistoryList list;
        THistoryHeader header{};
        LoadHistory(f.file, list, header, {}, QLocale::c());
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond);

void BM_ReadAndSplitReference(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile in(f.file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = TextCodec::splitLines(TextCodec::fromAnsi(in.readAll()));
        qsizetype fields = 0;
        // Counting fields keeps the splitting from being optimised away.
        for (const QString& line : lines)
            fields += line.split(u';').size();
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
BENCHMARK(BM_ReadAndSplitReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
