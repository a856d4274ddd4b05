/*
 * Parses the options shared by technician commands, opens the back-office session, and reads the
 * password into a struct whose destructor wipes it. It also checks that a back office is
 * configured, and selects the last technician so that statistics are recorded under an identifier.
 */
#include "TechnicianArgs.h"

#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "CliText.h"
#include "Log.h"
#include "Paths.h"
#include "Secrets.h"
#include "Settings.h"
#include "kelmorWS.h"

#include <QUrl>

#include <exception>

int ReadTechnicianArgs(const char* command, const char* usage, const QStringList& args, TTechnicianArgs* out)
{
    const QString name = QLatin1String(command);
    QString endpoint;
    bool fromStdin = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A flag at the end with no value falls through to the unexpected-argument error. A
        // repeated --user or --endpoint keeps the last value.
        if (arg == QLatin1String("--user") && i + 1 < args.size())
            out->user = args[++i];
        else if (arg == QLatin1String("--endpoint") && i + 1 < args.size())
            endpoint = args[++i];
        else if (arg == QLatin1String("--password-stdin"))
            fromStdin = true;
        else
            return CliCommand::fail(CliCommand::ExitUsage, name, T("Unexpected", arg) + T("UsageSuffix", usage));
    }
    if (out->user.trimmed().isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, name, T("UserRequired") + T("UsageSuffix", usage));
    QString error;
    // The session is opened before the password is read; a failure in either is reported as a
    // usage error carrying its text.
    if (!OpenBackOfficeSession(endpoint, &error) || !ReadPassword(fromStdin, &out->password, &error))
        return CliCommand::fail(CliCommand::ExitUsage, name, CliText::core(error));
    // No account has an empty password: an empty or closed standard input is a mistake.
    if (out->password.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, name, fromStdin ? T("NoPasswordStdin") : T("NoPassword"));
    return CliCommand::ExitDone;
}

int RequireBackOffice(const char* command)
{
    // A URLWS without a host means no back office is configured; the message names the
    // installation file.
    if (QUrl(URLWS).host().isEmpty())
        return CliCommand::fail(CliCommand::ExitUnreachable, QLatin1String(command),
                                T("NoBackOffice", GetInstallationFileName()));
    return CliCommand::ExitDone;
}

TTechnicianArgs::~TTechnicianArgs()
{
    WipeSecret(password);
}

void UseLastTechnician()
{
    // An exception from the settings store is logged and swallowed, so the command goes on.
    try {
        CreateKelmorSettings();
        KelmorSettings->useLastTechnician();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Réglages illisibles, statistiques sans technicien : ") +
                 QString::fromLocal8Bit(e.what()));
    }
}
