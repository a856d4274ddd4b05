// From program start to the login window on the screen: the settings store and
// the logs created, the login window built, translated and shown (offscreen),
// against a bare dialog with one label shown the same way.
#include "Log.h"
#include "LoginWindow.h"
#include "Settings.h"
#include "WindowBenchMain.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QWindow>

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_BareDialogShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginWindowShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
