#pragma once

// The console report of Google Benchmark, keeping the throughput of every run
// so that a program can print its ratio table (ours against a plain reference)
// after the runs.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

class TThroughputReporter : public benchmark::ConsoleReporter
{
public:
    TThroughputReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                const std::string name = run.benchmark_name();
                FBytesPerSecond[name.substr(0, name.find("/iterations:"))] = double(it->second);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // MB/s of the run named `name` (e.g. "BM_Plain_Whole/1024"); 0 when it did not run.
    double megabytesPerSecond(const std::string& name) const
    {
        const auto it = FBytesPerSecond.find(name);
        return it == FBytesPerSecond.end() ? 0.0 : it->second / 1e6;
    }

private:
    std::map<std::string, double> FBytesPerSecond;
};

// The main of a benchmark program with a ratio table: runs the benchmarks
// chosen on the command line, then `printRatios(reporter)`.
template <class PrintRatios> int RunWithRatios(int argc, char** argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport
