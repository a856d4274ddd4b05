#include "TechnicianArgs.h"

#include "BackOfficeSession.h"
#include "CliCommand.h"

int ReadTechnicianArgs(const char* command, const char* usage, const QStringList& args, TTechnicianArgs* out)
{
    const QString name = QLatin1String(command);
    QString endpoint;
    bool fromStdin = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--user") && i + 1 < args.size())
            out->user = args[++i];
        else if (arg == QLatin1String("--endpoint") && i + 1 < args.size())
            endpoint = args[++i];
        else if (arg == QLatin1String("--password-stdin"))
            fromStdin = true;
        else
            return CliCommand::usageError(
                QStringLiteral("%1: unexpected \"%2\"; usage: brevion-cli %3").arg(name, arg, QLatin1String(usage)));
    }
    if (out->user.trimmed().isEmpty())
        return CliCommand::usageError(
            QStringLiteral("%1: --user is required; usage: brevion-cli %2").arg(name, QLatin1String(usage)));
    QString error;
    if (!OpenBackOfficeSession(endpoint, &error) || !ReadPassword(fromStdin, &out->password, &error))
        return CliCommand::usageError(QStringLiteral("%1: %2").arg(name, error));
    return 0;
}
