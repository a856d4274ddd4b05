// `brevion-cli decode FILE > /dev/null` on large captures, beside the frame
// decoder alone on the same bytes in the same run.
//
// The capture is the decoder benchmark's synthetic pump stream (16 MiB, repeated
// to the size wanted), written to a temporary file that is removed afterwards.
// The table after the runs gives the command's throughput as a ratio of the
// decoder's, and the command's peak resident memory (the child's maxrss) for
// each input size: it should stay flat whatever the size. Both rates are per CPU
// second (the decoder's is the benchmark's CPU time, the command's the child's
// user + system time); the command's wall-clock rate is printed beside.
//
// BREVION_CLI names the program to run (default: brevion-cli beside this one);
// TMPDIR the folder of the temporary captures.
#include "KelmorClass.h"
#include "PumpStream.h"
#include "ThroughputReporter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr size_t MiB = size_t(1) << 20;
constexpr size_t kPattern = 16 * MiB;
constexpr size_t kReadBlock = 256 * 1024; // the command's read size

const std::vector<uint8_t>& pattern()
{
    static const std::vector<uint8_t> bytes = BenchSupport::makePumpStream(kPattern);
    return bytes;
}

std::string cliPath()
{
    if (const char* given = std::getenv("BREVION_CLI"))
        return given;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
    return dir.substr(0, dir.rfind('/')) + "/brevion-cli";
}

// The capture of `mib` MiB, written once per run and removed at exit.
const std::string& capture(size_t mib)
{
    static std::map<size_t, std::string> files;
    auto it = files.find(mib);
    if (it != files.end())
        return it->second;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevion-bench-capture-" +
                       std::to_string(::getpid()) + "-" + std::to_string(mib) + ".bin";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) {
        std::perror(name.c_str());
        std::exit(1);
    }
    for (size_t written = 0; written < mib * MiB; written += kPattern)
        std::fwrite(pattern().data(), 1, std::min(kPattern, mib * MiB - written), f);
    std::fclose(f);
    static struct Cleanup
    {
        ~Cleanup()
        {
            for (const auto& [size, path] : files)
                std::remove(path.c_str());
        }
    } cleanup;
    return files.emplace(mib, name).first->second;
}

struct ChildRun
{
    double seconds = 0;    // wall
    double cpuSeconds = 0; // user + system of the child
    double peakRssMiB = 0;
    int status = -1;
};

ChildRun runDecode(const std::string& file)
{
    const std::string program = cliPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("decode"),
                            const_cast<char*>(file.c_str()), nullptr};
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    struct rusage usage = {};
    int status = 0;
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakRssMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::map<size_t, double> gPeakRss; // MiB of input -> MiB resident
double gWallMBps = 0;              // the 200 MiB runs, by the wall clock

// The decoder alone, as the command drives it: blocks of the command's read size,
// callbacks that only count.
void BM_DecoderAlone(benchmark::State& state)
{
    const size_t total = size_t(state.range(0)) * MiB;
    TKelmor kelmor;
    size_t records = 0;
    kelmor.OnMonitorTrameReceived = [&records](const TMonitorTrame&) { ++records; };
    kelmor.OnHistoryTrameReceived = [&records](const THistoryTrame&) { ++records; };
    kelmor.OnHistoryHeaderReceived = [&records](const THistoryHeader&) { ++records; };
    const std::vector<uint8_t>& bytes = pattern();
    for (auto _ : state) {
        for (size_t done = 0; done < total;) {
            for (size_t at = 0; at < bytes.size() && done < total; at += kReadBlock) {
                const size_t n = std::min({kReadBlock, bytes.size() - at, total - done});
                kelmor.PushData(bytes.data() + at, int(n));
                kelmor.EvalTrame();
                done += n;
            }
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

void BM_CliDecode(benchmark::State& state)
{
    const size_t mib = size_t(state.range(0));
    const std::string& file = capture(mib);
    double peak = 0;
    double wall = 0;
    for (auto _ : state) {
        const ChildRun run = runDecode(file);
        if (run.status != 0) {
            state.SkipWithError("brevion-cli decode failed (set BREVION_CLI?)");
            return;
        }
        // The child's CPU time, as the decoder's rate is CPU time: on a shared
        // machine the wall clock measures the neighbours too.
        state.SetIterationTime(run.cpuSeconds);
        wall += run.seconds;
        peak = std::max(peak, run.peakRssMiB);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mib * MiB));
    state.counters["peak_rss_MiB"] = peak;
    state.counters["wall_MBps"] = double(state.iterations()) * double(mib * MiB) / wall / 1e6;
    gPeakRss[mib] = peak;
    if (mib == 200)
        gWallMBps = double(state.iterations()) * double(mib * MiB) / wall / 1e6;
}

BENCHMARK(BM_DecoderAlone)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CliDecode)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CliDecode)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CliDecode)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void printRatios(const BenchSupport::TThroughputReporter& reporter)
{
    const double decoder = reporter.megabytesPerSecond("BM_DecoderAlone/200");
    const double cli = reporter.megabytesPerSecond("BM_CliDecode/200");
    std::printf("\n%-40s %10s\n", "", "MB/s");
    std::printf("%-40s %10.1f\n", "decoder alone, 200 MiB", decoder);
    std::printf("%-40s %10.1f\n", "brevion-cli decode, 200 MiB capture", cli);
    std::printf("%-40s %10.1f\n", "  the same by the wall clock", gWallMBps);
    if (decoder > 0 && cli > 0)
        std::printf("%-40s %9.2fx   (aim: at least 0.20)\n", "decode / decoder", cli / decoder);
    std::printf("\npeak resident memory of brevion-cli decode\n");
    for (const auto& [mib, rss] : gPeakRss)
        std::printf("  %5zu MiB input: %6.1f MiB  (%.3f of the input)\n", mib, rss, rss / double(mib));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, printRatios);
}
