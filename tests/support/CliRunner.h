#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace TestSupport {

// What one run of brevion-cli left behind.
struct TCliRun
{
    // The exit code; -1 when the program did not start, crashed or was killed
    // because it did not end in time.
    int exitCode = -1;
    QString out;       // standard output, UTF-8
    QString err;       // standard error, UTF-8
    QByteArray rawOut; // standard output as written
    QByteArray rawErr; // standard error as written

    // The non-empty lines of standard output.
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

struct TCliOptions
{
    // Added to (or replacing in) this process's environment.
    QMap<QString, QString> env;
    // Written to standard input, which is then closed.
    QByteArray input;
    // A command that runs the program (e.g. as another account): the program's
    // path and arguments follow it.
    QStringList launcher;
    // How long the run may take before it is killed.
    int timeoutMs = 120000;
    // The language of the run's messages, given as --lang before `args` (so a
    // --lang in `args` wins); empty leaves it to the environment's locale.
    QString lang = QStringLiteral("gb");
};

// The built brevion-cli.
QString cliPath();

// A brevion-cli started at construction, for tests that act while it runs (the
// virtual pump lives in the test's process). Waits turn the event loop.
class TCliProcess
{
public:
    explicit TCliProcess(const QStringList& args, const TCliOptions& options = {});
    ~TCliProcess();
    TCliProcess(const TCliProcess&) = delete;
    TCliProcess& operator=(const TCliProcess&) = delete;

    bool started() const { return FStarted; }
    qint64 processId() const { return FProcess->processId(); }
    QProcess& process() { return *FProcess; }

    // Waits up to the options' time-out for the end (then kills it) and collects
    // what it wrote.
    TCliRun finish();

private:
    std::unique_ptr<QProcess> FProcess;
    int FTimeoutMs;
    bool FStarted = false;
};

// Runs brevion-cli to its end, turning the event loop meanwhile.
TCliRun runCli(const QStringList& args, const TCliOptions& options = {});

} // namespace TestSupport
