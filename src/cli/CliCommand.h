#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sub-commands of brevion-cli. Each command lives in a source file of its own
// and registers itself with a static CliCommand::Registrar, so adding a command
// touches no other file.
//
// Exit codes shared by every command: 0 success, 1 the pump or the back office
// refused or did not answer, 2 bad arguments or unreadable files.
namespace CliCommand {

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
