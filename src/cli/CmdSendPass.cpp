// brevion-cli send-pass: one deferred sending pass, as the background instance
// runs every five minutes.
#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "FileIo.h"
#include "KelmorStat.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"

namespace {

constexpr const char* kUsage = "send-pass [--endpoint URL]";
constexpr CliCommand::Help kHelp{
    kUsage, "send the queued reports and the usage statistics",
    "Sends the queued reports of the waiting folder and the usage statistics to the back office, as the background "
    "instance does; exit 0 when everything due was sent.",
    "  --endpoint URL  the back office's address (default: the installation file's ProductionHost)"};

int sendPass(const QStringList& args)
{
    QString endpoint;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--endpoint") && i + 1 < args.size())
            endpoint = args[++i];
        else
            return CliCommand::usageError(
                QStringLiteral("send-pass: unexpected \"%1\"; usage: brevion-cli %2").arg(args[i], kUsage));
    }
    QString error;
    if (!OpenBackOfficeSession(endpoint, &error))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("send-pass"), error);
    if (const int rc = RequireBackOffice("send-pass"))
        return rc;
    // The statistics go out under the identifier of the last technician.
    const QString last = KelmorSettings->getLastTechnician().trimmed();
    TSendingPass pass;
    bool all = false;
    try {
        if (!last.isEmpty())
            KelmorSettings->setLastTechnician(last);
        all = pass.Run();
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(QStringLiteral("send-pass: %1").arg(e.message()));
    } catch (const TFileError& e) {
        CliCommand::err(QStringLiteral("send-pass: %1").arg(e.message()));
    }
    if (pass.Offline) {
        CliCommand::out(QStringLiteral("no network: nothing sent"));
        return CliCommand::ExitUnreachable;
    }
    if (pass.Busy)
        CliCommand::out(QStringLiteral("another sending pass is running: nothing sent"));
    else
        CliCommand::out(QStringLiteral("reports sent: %1, dropped: %2, kept: %3; statistics files sent: %4")
                            .arg(pass.ReportsSent)
                            .arg(pass.ReportsDropped)
                            .arg(pass.ReportsKept)
                            .arg(pass.StatFilesSent));
    for (const QString& name : std::as_const(pass.Dropped))
        CliCommand::err(
            QStringLiteral("send-pass: dropped queued report %1: its history or test file is gone").arg(name));
    return all ? CliCommand::ExitDone : CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("send-pass", kHelp, sendPass);

} // namespace
