/*
 * Starts the built command-line program as a child with the test's environment plus overrides, an
 * optional --lang and an optional launcher prefix, then writes any input and closes standard
 * input. finish() waits with the event loop turning, kills on time-out and gathers both outputs;
 * runCli() does both at once, while TCliProcess lets a test act in between.
 */
#include "CliRunner.h"

#include "TestSupport.h"

#include <QTest>

namespace TestSupport {

QString cliPath()
{
    return binaryPath(QStringLiteral("bin/brevion-cli"));
}

TCliProcess::TCliProcess(const QStringList& args, const TCliOptions& options)
    : FProcess(std::make_unique<QProcess>()), FTimeoutMs(options.timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keys already in the environment are replaced by the options' values.
    for (auto it = options.env.cbegin(); it != options.env.cend(); ++it)
        environment.insert(it.key(), it.value());
    FProcess->setProcessEnvironment(environment);
    // With lang "gb" and args {"status"} the program gets {"--lang", "gb", "status"}.
    const QStringList all =
        options.lang.isEmpty() ? args : QStringList{QStringLiteral("--lang"), options.lang} + args;
    if (options.launcher.isEmpty())
        FProcess->start(cliPath(), all);
    else
        FProcess->start(options.launcher.first(), options.launcher.mid(1) + QStringList{cliPath()} + all);
    // A start failure makes finish() return the default run with exit code -1.
    FStarted = FProcess->waitForStarted(60000);
    if (!FStarted)
        return;
    // Standard input is always closed, so a command that reads it never waits.
    if (!options.input.isEmpty())
        FProcess->write(options.input);
    FProcess->closeWriteChannel();
}

TCliProcess::~TCliProcess()
{
    // Still running when finish() was not called; it is killed rather than left behind.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
}

TCliRun TCliProcess::finish()
{
    TCliRun run;
    if (!FStarted)
        return run;
    // Waiting with the event loop turning keeps in-process pumps and servers answering.
    const bool ended = QTest::qWaitFor([this] { return FProcess->state() == QProcess::NotRunning; }, FTimeoutMs);
    if (!ended) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
    // -1 after a kill or a crash; only a normal exit gives the real code.
    run.exitCode = ended && FProcess->exitStatus() == QProcess::NormalExit ? FProcess->exitCode() : -1;
    run.rawOut = FProcess->readAllStandardOutput();
    run.rawErr = FProcess->readAllStandardError();
    run.out = QString::fromUtf8(run.rawOut);
    run.err = QString::fromUtf8(run.rawErr);
    return run;
}

TCliRun runCli(const QStringList& args, const TCliOptions& options)
{
    return TCliProcess(args, options).finish();
}

} // namespace TestSupport
