// Throughput of the frame decoder on a synthetic pump stream (mixed frame types,
// about 5 % damaged frames, runs of line noise), beside a plain decoder that
// erases every consumed byte from the front of its vector.
//
// Two feeds: the whole stream in one block (a backlog, the case that shows the
// plain decoder's quadratic cost) and 4 KiB blocks as a link delivers them.
// After the runs, a table gives TKelmor's speed as a ratio of the plain one and
// of a byte-sum loop (with the carry-less multiplication checksum where the
// processor has it, and with the table one), and the cost per byte at each size
// relative to 1 MiB (1.0 is linear scaling).
#include "Crc8.h"
#include "KelmorClass.h"
#include "KelmorFrames.h"
#include "PumpStream.h"
#include "ThroughputReporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t MiB = size_t(1) << 20;
constexpr size_t kBlock = 4096;

const std::vector<uint8_t>& stream(size_t size)
{
    static std::map<size_t, std::vector<uint8_t>> cache;
    auto it = cache.find(size);
    if (it == cache.end())
        it = cache.emplace(size, BenchSupport::makePumpStream(size)).first;
    return it->second;
}

// The plain decoder: the same hunt and checks, every consumed byte erased from
// the front of the vector, so each removal moves everything behind it.
class PlainDecoder
{
public:
    size_t records = 0;
    size_t frames = 0;
    size_t errors = 0;

    void push(const uint8_t* data, size_t size) { FBuffer.insert(FBuffer.end(), data, data + size); }

    void eval()
    {
        for (;;) {
            const int type = checkHeader();
            if (type < 0)
                return;
            const size_t n = size_t(FBuffer[3]) + 5;
            if (FBuffer.size() < n)
                return;
            if (Crc8::maxim(FBuffer.data(), n - 1) == FBuffer[n - 1]) {
                ++frames;
                decode(type);
            } else {
                ++errors;
            }
            FBuffer.erase(FBuffer.begin(), FBuffer.begin() + std::ptrdiff_t(n));
        }
    }

private:
    static bool isHeader(const uint8_t* p)
    {
        return p[0] == 0x1B && p[1] == 0xC0 &&
               ((p[2] == 0x70 && (p[3] == 0x06 || p[3] == 0x07 || p[3] == 0x0B || p[3] == 0x14)) ||
                (p[2] == 0x00 && p[3] == 0x08));
    }

    int checkHeader()
    {
        if (FBuffer.size() < 4)
            return -1;
        while (FBuffer.size() > 4) {
            while (FBuffer[0] != 0x1B && FBuffer.size() > 4)
                FBuffer.erase(FBuffer.begin());
            if (FBuffer.size() <= 4)
                break;
            if (isHeader(FBuffer.data()))
                break;
            FBuffer.erase(FBuffer.begin(), FBuffer.begin() + 2);
        }
        if (FBuffer.size() < 5 || !isHeader(FBuffer.data()))
            return -1;
        return FBuffer[4];
    }

    void decode(int type)
    {
        const uint8_t* p = FBuffer.data();
        const uint8_t length = p[3];
        if ((type == 0x40 || type == 0x41) && length >= 20) {
            FMonitor.nTimer = type == 0x41 ? 300 : p[5] * 10;
            FMonitor.nSN = int32_t(p[6] | p[7] << 8 | p[8] << 16 | uint32_t(p[9]) << 24);
            FMonitor.dPression = (p[15] | p[16] << 8) / 10.0;
            FMonitor.nMode = p[20] <= 3 ? TMode(p[20]) : TMode::ModeErrorValue;
            FMonitor.nAlarm = p[21] <= 13 ? TAlarm(p[21]) : TAlarm::AlarmErrorValue;
            benchmark::DoNotOptimize(FMonitor);
            ++records;
        } else if (type == 0x22 && length >= 7) {
            ++records;
        } else if (type == 0x20 && length >= 4 && p[5] == FLastCounter + 1) {
            FLastCounter = p[5];
            if (FLastCounter == 9) {
                FLastCounter = -1;
                ++records;
            }
        }
    }

    std::vector<uint8_t> FBuffer;
    TMonitorTrame FMonitor;
    int FLastCounter = -1;
};

// One decoder serves every iteration, as the program keeps one for its whole
// life: its buffer's memory is then already there, as it is after the first
// minutes of a real link. (A fresh decoder taking a 64 MiB block in one piece
// also pays for first-touching 64 MiB of new pages, which on this machine costs
// more than decoding them.)
void feed(benchmark::State& state, size_t size, size_t block, bool plain, bool tables = false)
{
    // The table checksum on a processor that has the carry-less multiplication one.
    Crc8::allowClmul(!tables);
    const std::vector<uint8_t>& bytes = stream(size);
    PlainDecoder reference;
    TKelmor kelmor;
    TMonitorTrame last;
    size_t records = 0;
    kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& m) {
        last = m;
        ++records;
    };
    kelmor.OnHistoryTrameReceived = [&records](const THistoryTrame&) { ++records; };
    kelmor.OnHistoryHeaderReceived = [&records](const THistoryHeader&) { ++records; };
    const auto pass = [&] {
        if (plain) {
            for (size_t at = 0; at < bytes.size(); at += block) {
                reference.push(bytes.data() + at, std::min(block, bytes.size() - at));
                reference.eval();
            }
        } else {
            for (size_t at = 0; at < bytes.size(); at += block) {
                kelmor.PushData(bytes.data() + at, int(std::min(block, bytes.size() - at)));
                kelmor.EvalTrame();
            }
            benchmark::DoNotOptimize(last);
        }
    };
    // One untimed pass brings the buffer to its working size (skipped where the
    // plain decoder would spend minutes on it).
    if (!plain || block < bytes.size())
        pass();
    records = 0;
    reference.records = 0;
    for (auto _ : state)
        pass();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // Records raised per pass: both decoders must agree.
    const double passes = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["records"] = double(plain ? reference.records : records) / passes;
    Crc8::allowClmul(true);
}

void BM_TKelmor_Whole(benchmark::State& state)
{
    feed(state, size_t(state.range(0)) * 1024, size_t(state.range(0)) * 1024, false);
}
void BM_Plain_Whole(benchmark::State& state)
{
    feed(state, size_t(state.range(0)) * 1024, size_t(state.range(0)) * 1024, true);
}
void BM_TKelmor_Blocks4K(benchmark::State& state)
{
    feed(state, size_t(state.range(0)) * 1024, kBlock, false);
}
void BM_TKelmorTables_Blocks4K(benchmark::State& state)
{
    feed(state, size_t(state.range(0)) * 1024, kBlock, false, true);
}
void BM_Plain_Blocks4K(benchmark::State& state)
{
    feed(state, size_t(state.range(0)) * 1024, kBlock, true);
}

// The floor: one pass summing every byte of the same buffer, in the same blocks.
// No decoder can read its input faster than this loop does.
void BM_ByteSum_Blocks4K(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = stream(size_t(state.range(0)) * 1024);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            const size_t end = std::min(at + kBlock, bytes.size());
            for (size_t i = at; i < end; ++i)
                sum += bytes[i];
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Sizes in KiB. The plain decoder fed the whole stream moves about size²/40
// bytes (about a minute at 8 MiB): it runs once per size, and not at 64 MiB.
BENCHMARK(BM_TKelmor_Whole)->Arg(256)->Arg(1024)->Arg(8 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Whole)->Arg(256)->Arg(1024)->Arg(8 * 1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TKelmor_Blocks4K)->Arg(1024)->Arg(8 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TKelmorTables_Blocks4K)->Arg(1024)->Arg(8 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Blocks4K)->Arg(1024)->Arg(8 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSum_Blocks4K)->Arg(1024)->Arg(8 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

// The ratio table: TKelmor against the front-erasing reference, and the cost
// per byte as the stream grows.
void printRatios(const BenchSupport::TThroughputReporter& reporter)
{
    const auto mbps = [&](const std::string& name) { return reporter.megabytesPerSecond(name); };
    std::printf("\n%-34s %12s %12s %10s\n", "feed / size", "TKelmor MB/s", "plain MB/s", "ratio");
    const char* feeds[] = {"Whole", "Blocks4K"};
    for (const char* feedName : feeds) {
        for (const int kib : {256, 1024, 8 * 1024, 64 * 1024}) {
            const std::string suffix = std::string(feedName) + "/" + std::to_string(kib);
            const double ours = mbps("BM_TKelmor_" + suffix);
            const double plain = mbps("BM_Plain_" + suffix);
            if (ours == 0.0)
                continue;
            if (plain > 0.0)
                std::printf("%-34s %12.1f %12.2f %9.1fx\n", suffix.c_str(), ours, plain, ours / plain);
            else
                std::printf("%-34s %12.1f %12s %10s\n", suffix.c_str(), ours, "-", "-");
        }
    }
    std::printf("\n%-34s %12s %12s %10s\n", "against a byte-sum loop", "TKelmor MB/s", "sum MB/s", "ratio");
    for (const int kib : {1024, 8 * 1024, 64 * 1024}) {
        const std::string suffix = "Blocks4K/" + std::to_string(kib);
        const double sum = mbps("BM_ByteSum_" + suffix);
        const double ours = mbps("BM_TKelmor_" + suffix);
        if (ours > 0.0 && sum > 0.0)
            std::printf("%-34s %12.1f %12.1f %9.2fx\n", suffix.c_str(), ours, sum, ours / sum);
        // The form a processor without carry-less multiplication runs.
        const double tables = mbps("BM_TKelmorTables_" + suffix);
        if (tables > 0.0 && sum > 0.0)
            std::printf("%-34s %12.1f %12.1f %9.2fx\n", (suffix + " table checksum").c_str(), tables, sum,
                        tables / sum);
    }
    std::printf("\ncost per byte relative to 1 MiB (1.0 = linear)\n");
    for (const char* name : {"BM_TKelmor_Whole", "BM_TKelmor_Blocks4K", "BM_Plain_Whole", "BM_Plain_Blocks4K"}) {
        const double base = mbps(std::string(name) + "/1024");
        if (base == 0.0)
            continue;
        std::printf("%-22s", name);
        for (const int kib : {256, 1024, 8 * 1024, 64 * 1024}) {
            const double at = mbps(std::string(name) + "/" + std::to_string(kib));
            if (at > 0.0)
                std::printf("  %d KiB: %.2f", kib, base / at);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, printRatios);
}
