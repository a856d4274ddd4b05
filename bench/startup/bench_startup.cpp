// The start of the program against a bare Qt dialog, twice:
// - whole processes (offscreen): bench_startup_login (the program's start up to
//   its login window, linked as brevion-connect is) against bench_startup_bare
//   (one dialog with one label, Qt Widgets only), timed from exec to the window
//   on the screen — what a technician waits for, shared libraries loaded and
//   all — and from exec to the process's end, the two run in turn; the ratios
//   of the medians are printed after the runs.
// - in this process, the login window built, translated and shown against the
//   bare dialog shown the same way.
#include "Log.h"
#include "LoginWindow.h"
#include "Settings.h"
#include "WindowBenchMain.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Processes events until the window is on the (offscreen) screen.
bool WaitExposed(QWidget& w)
{
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::processEvents();
        if (w.windowHandle() && w.windowHandle()->isExposed())
            return true;
    }
    return false;
}

void BM_BareDialogShown(benchmark::State& state)
{
    for (auto _ : state) {
        QDialog dialog;
        QLabel label(QStringLiteral("Brevion® Connect"), &dialog);
        dialog.show();
        benchmark::DoNotOptimize(WaitExposed(dialog));
    }
}

void BM_LoginWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        TFormLogin login(false);
        login.FillFromSettings();
        login.show();
        benchmark::DoNotOptimize(WaitExposed(login));
    }
}

// How long one run of the start-up program `name` (beside this one) took, in
// seconds: the wall time from its start to the moment its window was on the
// screen (it prints that moment), or to its exit. Negative when it did not
// start and end cleanly.
struct TRunTimes
{
    double shown = -1;
    double exited = -1;
};

TRunTimes RunProgram(const char* name)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // steady_clock is CLOCK_MONOTONIC here, the clock the program prints.
    const auto started = std::chrono::steady_clock::now();
    process.start(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name), {});
    const bool finished = process.waitForFinished(60000);
    const auto ended = std::chrono::steady_clock::now();
    bool shownOk = false;
    const qint64 shownNs = process.readAllStandardOutput().trimmed().toLongLong(&shownOk);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !shownOk)
        return {};
    const auto shown = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(shownNs));
    return {std::chrono::duration<double>(shown - started).count(),
            std::chrono::duration<double>(ended - started).count()};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The two programs in turn, so that a change of the machine's load falls on
// both alike; an iteration is one run of each. Reported: the medians of both,
// to the window shown and to the exit, and their ratios.
void BM_StartupAgainstBareDialog(benchmark::State& state)
{
    std::vector<double> bareShown, loginShown, bareExit, loginExit;
    for (auto _ : state) {
        const TRunTimes bare = RunProgram("bench_startup_bare");
        const TRunTimes login = RunProgram("bench_startup_login");
        if (bare.shown < 0 || login.shown < 0) {
            state.SkipWithError("a start-up program did not start and end cleanly");
            return;
        }
        bareShown.push_back(bare.shown);
        loginShown.push_back(login.shown);
        bareExit.push_back(bare.exited);
        loginExit.push_back(login.exited);
        state.SetIterationTime(login.shown);
    }
    state.counters["bare_shown_ms"] = Median(bareShown) * 1e3;
    state.counters["login_shown_ms"] = Median(loginShown) * 1e3;
    state.counters["shown_ratio"] = Median(loginShown) / Median(bareShown);
    state.counters["exit_ratio"] = Median(loginExit) / Median(bareExit);
}

BENCHMARK(BM_BareDialogShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupAgainstBareDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// Keeps the real time per iteration of every run (the median of repetitions
// when there are any), for the ratio printed after the table.
class TStartupReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                FMedian[name] = run.GetAdjustedRealTime();
                for (const auto& [counter, value] : run.counters)
                    FMedian[name + '/' + counter] = value;
            } else if (run.run_type == Run::RT_Iteration) {
                FLast[name] = run.GetAdjustedRealTime();
                for (const auto& [counter, value] : run.counters)
                    FLast[name + '/' + counter] = value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const std::string& name) const
    {
        if (const auto it = FMedian.find(name); it != FMedian.end())
            return it->second;
        const auto it = FLast.find(name);
        return it == FLast.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> FMedian;
    std::map<std::string, double> FLast;
};

void PrintRatio(const TStartupReporter& reporter, const char* what, const std::string& ours,
                const std::string& reference)
{
    const double a = reporter.time(ours);
    const double b = reporter.time(reference);
    if (a > 0 && b > 0)
        std::printf("%s: %.3f ms against %.3f ms, %.2fx a bare Qt dialog\n", what, a, b, a / b);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv, [] {
        TStartupReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const std::string pairs = "BM_StartupAgainstBareDialog/";
        if (const double ratio = reporter.time(pairs + "shown_ratio"); ratio > 0)
            std::printf("Start-up (process, exec to window shown): %.3f ms against %.3f ms, %.2fx a bare Qt dialog\n",
                        reporter.time(pairs + "login_shown_ms"), reporter.time(pairs + "bare_shown_ms"), ratio);
        if (const double ratio = reporter.time(pairs + "exit_ratio"); ratio > 0)
            std::printf("Whole process (exec to exit): %.2fx a bare Qt dialog\n", ratio);
        PrintRatio(reporter, "Login window built and shown (in process)", "BM_LoginWindowShown", "BM_BareDialogShown");
    });
}
