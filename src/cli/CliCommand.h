#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sub-commands of brevion-cli. Each command lives in a source file of its own
// and registers itself with a static CliCommand::Registrar, so adding a command
// touches no other file.
//
namespace CliCommand {

// The exit codes of every command, one table for scripts to rely on.
enum ExitCode : int {
    ExitDone = 0,          // the work was done
    ExitRefused = 1,       // a verdict or a refusal: non-conform test, refused login, value that did not stick
    ExitUsage = 2,         // bad usage or unreadable input
    ExitUnreachable = 3,   // the pump or the back office is unreachable or not configured
    ExitInterrupted = 130, // stopped by SIGINT, SIGTERM or a closed terminal
};

using Handler = std::function<int(const QStringList& args)>;

struct Registrar
{
    Registrar(const char* name, const char* usage, Handler handler);
};

// Writes a one-line error on stderr and returns 2 (for `return fail(...)`).
int usageError(const QString& message);

// Writes one line on stdout / stderr, UTF-8, flushed.
void out(const QString& line);
void err(const QString& line);

} // namespace CliCommand
