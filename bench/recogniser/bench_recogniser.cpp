// Throughput of the answer recogniser (TrameOk) over a long stream of pump
// answers with the odd unsolicited frame, beside a plain recogniser that erases
// every answer from the front of its buffer.
//
// Two feeds: the whole stream in one block (a backlog: the plain recogniser
// moves what remains after every answer) and 64-byte blocks, each followed by
// one recognition pass, as the link and the workers' polls deliver them. The
// table at the end gives the engine's speed as a ratio of the plain one.
#include "KelmorOrders.h"
#include "KelmorTest.h"
#include "ThroughputReporter.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QByteArray answer(std::initializer_list<int> bytes)
{
    QByteArray frame;
    for (const int b : bytes)
        frame.append(char(b));
    return KelmorOrders::withChecksum(frame);
}

const QByteArray& stream(int kib)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(kib);
    if (it != cache.end())
        return it->second;
    std::mt19937 rng(0x5EEDu);
    const QByteArray kinds[] = {
        answer({0x1B, 0xC0, 0x12, 0x03, 0x03, 0x2C, 0x01}),
        answer({0x1B, 0xC0, 0x12, 0x03, 0x0E, 0x01, 0x00}),
        answer({0x1B, 0xC0, 0x0F, 0x02, 0x01, 0x01}),
        answer({0x1B, 0xC0, 0x12, 0x03, 0x10, 0xA8, 0x00}),
        answer({0x1B, 0xC0, 0x13, 0x04, 0x03, 0x00, 0x02, 0x00}),
        QByteArray::fromHex("1B40080102AA"), // the unsolicited frame
    };
    QByteArray s;
    const qsizetype size = qsizetype(kib) * 1024;
    while (s.size() < size) {
        const unsigned pick = rng() % 100;
        s += pick < 60 ? kinds[0] : kinds[1 + pick % 5];
    }
    return cache.emplace(kib, s).first->second;
}

// The plain recogniser: same patterns, every recognised answer erased from the
// front of a vector, which moves everything behind it.
class PlainRecogniser
{
public:
    void push(const char* data, qsizetype size) { FBuffer.insert(FBuffer.end(), data, data + size); }

    bool pass()
    {
        bool seen = false;
        while (FBuffer.size() >= 6) {
            const auto size = FBuffer.size();
            const uint8_t* b = FBuffer.data();
            int used = 0;
            if (b[0] == 0x1B && b[1] == 0x40 && b[2] == 0x08)
                used = 6;
            else if (b[0] == 0x1B && b[1] == 0xC0 && b[2] == 0x12 && b[3] == 0x03)
                used = size >= 8 ? 8 : 0;
            else if (b[0] == 0x1B && b[1] == 0xC0 && b[2] == 0x0F)
                used = size >= 7 ? 7 : 0;
            else if (b[0] == 0x1B && b[1] == 0xC0 && b[2] == 0x13)
                used = size >= 9 ? 9 : 0;
            if (used == 0)
                return seen;
            if (used == 8 && b[4] == 0x03) {
                pressure = (b[5] + 256 * b[6]) / 10.0;
                seen = true;
            }
            FBuffer.erase(FBuffer.begin(), FBuffer.begin() + used);
        }
        return seen;
    }
    double pressure = 0;

private:
    std::vector<uint8_t> FBuffer;
};

void feed(benchmark::State& state, qsizetype block, bool plain)
{
    const QByteArray& bytes = stream(int(state.range(0)));
    const qsizetype step = block > 0 ? block : bytes.size();
    int64_t recognised = 0;
    for (auto _ : state) {
        if (plain) {
            PlainRecogniser reference;
            for (qsizetype at = 0; at < bytes.size(); at += step) {
                reference.push(bytes.constData() + at, std::min(step, bytes.size() - at));
                recognised += reference.pass() ? 1 : 0;
            }
            benchmark::DoNotOptimize(reference.pressure);
        } else {
            TKelmorTest engine;
            for (qsizetype at = 0; at < bytes.size(); at += step) {
                engine.PushData(reinterpret_cast<const uint8_t*>(bytes.constData()) + at,
                                int(std::min(step, bytes.size() - at)));
                // A pass stops after an unsolicited frame: poll again while it makes progress.
                for (int left = engine.BufferedSize(), before = -1; left >= 5 && left != before;
                     before = left, left = engine.BufferedSize())
                    recognised += engine.TrameOk(TOrder::Pressure) ? 1 : 0;
            }
            benchmark::DoNotOptimize(engine.CurrentPressure());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["recognised"] = double(recognised) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_Engine_Whole(benchmark::State& state)
{
    feed(state, 0, false);
}
void BM_Plain_Whole(benchmark::State& state)
{
    feed(state, 0, true);
}
void BM_Engine_Blocks64(benchmark::State& state)
{
    feed(state, 64, false);
}
void BM_Plain_Blocks64(benchmark::State& state)
{
    feed(state, 64, true);
}

// Sizes in KiB.
BENCHMARK(BM_Engine_Whole)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Whole)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_Blocks64)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Blocks64)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

// The ratio table: the engine against the front-erasing reference.
void printRatios(const BenchSupport::TThroughputReporter& reporter)
{
    std::printf("\n%-20s %12s %12s %10s\n", "feed / KiB", "engine MB/s", "plain MB/s", "ratio");
    for (const char* feedName : {"Whole", "Blocks64"}) {
        for (const int kib : {64, 512, 4096}) {
            const std::string suffix = std::string(feedName) + "/" + std::to_string(kib);
            const double ours = reporter.megabytesPerSecond("BM_Engine_" + suffix);
            const double plain = reporter.megabytesPerSecond("BM_Plain_" + suffix);
            if (ours > 0 && plain > 0)
                std::printf("%-20s %12.1f %12.2f %9.2fx\n", suffix.c_str(), ours, plain, ours / plain);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, printRatios);
}
