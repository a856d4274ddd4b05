#include "TechnicianArgs.h"

#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "Paths.h"
#include "kelmorWS.h"

#include <QUrl>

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
        return CliCommand::fail(CliCommand::ExitUsage, name, error);
    // No account has an empty password: an empty or closed standard input is a mistake.
    if (out->password.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, name,
                                fromStdin ? QStringLiteral("no password on the first line of standard input")
                                          : QStringLiteral("no password given"));
    return CliCommand::ExitDone;
}

int RequireBackOffice(const char* command)
{
    if (QUrl(URLWS).host().isEmpty())
        return CliCommand::fail(CliCommand::ExitUnreachable, QLatin1String(command),
                                QStringLiteral("no back office is configured: set ProductionHost in the [BackOffice] "
                                               "section of %1, or give --endpoint URL")
                                    .arg(GetInstallationFileName()));
    return CliCommand::ExitDone;
}
