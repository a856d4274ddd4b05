// The start of the program against a bare Qt dialog, twice:
// - whole processes (offscreen): bench_startup_login (the program's start up to
//   its login window, linked as brevion-connect is) against bench_startup_bare
//   (one dialog with one label, Qt Widgets only), timed from exec to the window
//   on the screen — what a technician waits for, shared libraries loaded and
//   all — and from exec to the process's end; the ratios of the medians are
//   printed after the runs.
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

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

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

// Runs the start-up program `name` (beside this one) to its end, once per
// iteration. The time is the wall time from its start to the moment its window
// was on the screen (it prints that moment), or to its exit.
enum class TUntil
{
    WindowShown,
    Exit
};

void RunProgram(benchmark::State& state, const char* name, TUntil until)
{
    const QString program = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // steady_clock is CLOCK_MONOTONIC here, the clock the program prints.
        const auto started = std::chrono::steady_clock::now();
        process.start(program, {});
        bool ok = process.waitForFinished(60000);
        const auto ended = std::chrono::steady_clock::now();
        bool shownOk = false;
        const qint64 shownNs = process.readAllStandardOutput().trimmed().toLongLong(&shownOk);
        ok = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && shownOk;
        if (!ok) {
            state.SkipWithError((std::string(name) + " did not start and end cleanly").c_str());
            break;
        }
        const auto shown = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(shownNs));
        state.SetIterationTime(
            std::chrono::duration<double>((until == TUntil::Exit ? ended : shown) - started).count());
    }
}

void BM_BareDialogProcessShown(benchmark::State& state)
{
    RunProgram(state, "bench_startup_bare", TUntil::WindowShown);
}

void BM_LoginWindowProcessShown(benchmark::State& state)
{
    RunProgram(state, "bench_startup_login", TUntil::WindowShown);
}

void BM_BareDialogProcess(benchmark::State& state)
{
    RunProgram(state, "bench_startup_bare", TUntil::Exit);
}

void BM_LoginWindowProcess(benchmark::State& state)
{
    RunProgram(state, "bench_startup_login", TUntil::Exit);
}

BENCHMARK(BM_BareDialogShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDialogProcessShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_LoginWindowProcessShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_BareDialogProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_LoginWindowProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Keeps the real time per iteration of every run (the median of repetitions
// when there are any), for the ratio printed after the table.
class TStartupReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                FMedian[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                FLast[name] = run.GetAdjustedRealTime();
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
        PrintRatio(reporter, "Start-up (process, exec to window shown)", "BM_LoginWindowProcessShown",
                   "BM_BareDialogProcessShown");
        PrintRatio(reporter, "Whole process (exec to exit)", "BM_LoginWindowProcess", "BM_BareDialogProcess");
        PrintRatio(reporter, "Login window built and shown (in process)", "BM_LoginWindowShown", "BM_BareDialogShown");
    });
}
