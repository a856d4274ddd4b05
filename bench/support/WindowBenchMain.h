#pragma once

// The main of the benchmarks that need the program's windows: offscreen unless
// a platform is chosen, a private data folder unless one is given, and the
// settings store and logs created as the program creates them at start-up.

#include "Log.h"
#include "Settings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace BenchSupport {

// `run` runs the benchmarks (by default with the console report).
template <class Run> int RunWindowBenchmarks(int argc, char** argv, Run run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("BREVION_DATA_DIR"))
        qputenv("BREVION_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    CreateKelmorSettings();
    CreateLogs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    run();
    benchmark::Shutdown();
    return 0;
}

inline int RunWindowBenchmarks(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}

} // namespace BenchSupport
