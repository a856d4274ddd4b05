// brevion-cli send-pass: one deferred sending pass, as the background instance
// runs every five minutes.
#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "FileIo.h"
#include "KelmorStat.h"
#include "Settings.h"
#include "SoapCodec.h"

namespace {

constexpr const char* kUsage = "send-pass [--endpoint URL]";

int sendPass(const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        CliCommand::out(QStringLiteral("usage: brevion-cli %1").arg(QLatin1String(kUsage)));
        CliCommand::out(QStringLiteral(
            "Sends the queued reports of the waiting folder and the usage statistics to the back office, as the "
            "background instance does. A queued report whose history or test file is gone is dropped and named. Exit 0 "
            "when everything due was sent, 1 otherwise (something kept for the next pass, or dropped)."));
        return 0;
    }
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
        return CliCommand::usageError(QStringLiteral("send-pass: %1").arg(error));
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
    if (pass.Offline)
        CliCommand::out(QStringLiteral("no network: nothing sent"));
    else if (pass.Busy)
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

const CliCommand::Registrar registrar("send-pass", kUsage, sendPass);

} // namespace
