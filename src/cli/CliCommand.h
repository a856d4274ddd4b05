#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// The sub-commands of brevion-cli. Each command lives in a source file of its own
// and registers itself with a static CliCommand::Registrar, so adding a command
// touches no other file.
//
namespace CliCommand {

// The exit codes of every command, one table for scripts to rely on.
enum ExitCode : int
{
    ExitDone = 0,          // the work was done
    ExitRefused = 1,       // a verdict or a refusal: non-conform test, refused login, value that did not stick
    ExitUsage = 2,         // bad usage or unreadable input
    ExitUnreachable = 3,   // the pump or the back office is unreachable or not configured
    ExitInterrupted = 130, // stopped by SIGINT, SIGTERM or a closed terminal
};

using Handler = std::function<int(const QStringList& args)>;

// What `brevion-cli COMMAND --help` prints: the usage line (the syntax, the same
// in every language), then, as keys of the tool's texts (CliText), what the
// command does and its options (one "  --option  text" line each); `brief` is the
// key of its line in the list of `brevion-cli --help`.
struct Help
{
    const char* usage;
    const char* brief;
    const char* summary;
    const char* options;
};

struct Registrar
{
    Registrar(const char* name, Help help, Handler handler);
};

// Every way a command ends with something other than ExitDone goes through here:
// writes "COMMAND: MESSAGE" (as the language of the run writes it) on stderr (nothing when `message` is empty) and
// returns `code`, so that `return fail(...)` keeps the table in one place.
int fail(ExitCode code, const QString& command, const QString& message);

// A bad-usage line on stderr; returns ExitUsage.
int usageError(const QString& message);

// Writes one line on stdout / stderr, UTF-8, flushed.
void out(const QString& line);
void err(const QString& line);

// The language of this run ("fr", "gb", "de" or "es"): --lang, else the
// system locale's, else French as the window.
QString language();

// Progress of one long operation on stderr. On a terminal, a bar redrawn in place
// with the percentage and the time left; otherwise (a pipe or a log file) a plain
// line at most every few seconds, and one at the end.
class TProgress
{
public:
    // `label` opens each line, for example "params".
    explicit TProgress(const QString& label);
    ~TProgress();

    // Shows `percent` (0..100) of the work done; 100 ends the line.
    void update(int percent);
    // Shows that the operation is still waiting (no known end), with `text`:
    // at most every few seconds, in both modes.
    void waiting(const QString& text);
    // Ends a bar left open (after a failure), so the next message starts a line.
    void finish();

private:
    QString FLabel;
    QElapsedTimer FClock;
    qint64 FLastPlainMs = -1;
    int FLastPercent = -1;
    bool FOpenLine = false;
    bool FTerminal = false;
};

// For a call that blocks in a nested event loop (a back-office call): while it
// lives, says on stderr that `label` is still waiting for `text`, once the wait
// has lasted two seconds, then at most every few seconds (TProgress::waiting).
class TWaitNotice
{
public:
    TWaitNotice(const QString& label, const QString& text);

private:
    TProgress FProgress;
    QString FText;
    QElapsedTimer FClock;
    QTimer FTimer;
};

} // namespace CliCommand
