// brevion-cli send-pass: one deferred sending pass, as the background instance
// runs every five minutes.
#include "BackOfficeSession.h"
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "FileIo.h"
#include "KelmorStat.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "TechnicianArgs.h"

namespace {

constexpr const char* kUsage = "send-pass [--endpoint URL]";
constexpr CliCommand::Help kHelp{kUsage, "SendPassBrief", "SendPassSummary", "EndpointOption"};

// Only --endpoint with a value is accepted. The command runs one TSendingPass and prints its
// counters and dropped names.
int sendPass(const QStringList& args)
{
    QString endpoint;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--endpoint") && i + 1 < args.size())
            endpoint = args[++i];
        else
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("send-pass"),
                                    T("Unexpected", args[i]) + T("UsageSuffix", kUsage));
    }
    QString error;
    if (!OpenBackOfficeSession(endpoint, &error))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("send-pass"), CliText::core(error));
    // A non-zero code from RequireBackOffice becomes the exit code as it stands.
    if (const int rc = RequireBackOffice("send-pass"))
        return rc;
    // The statistics go out under the identifier of the last technician.
    const QString last = KelmorSettings->getLastTechnician().trimmed();
    TSendingPass pass;
    // Each finished request updates the record keyed by its queued file, which is the key report
    // used when queuing, marking it Produced or Failed.
    pass.OnRequestDone = [](const QString& queued, bool produced, qint32 historyId, qint32 testId, const QString& url) {
        CliRecord::reportState(QStringLiteral("send-pass"), TServiceRecord::reportKeyOfQueuedFile(queued),
                               produced ? TReportState::Produced : TReportState::Failed, historyId, testId, url);
    };
    bool all = false;
    try {
        // The trimmed name is stored back only when a technician is known.
        if (!last.isEmpty())
            KelmorSettings->setLastTechnician(last);
        const CliCommand::TWaitNotice notice(QStringLiteral("send-pass"), T("WaitingSending"));
        // A thrown SOAP or file error leaves `all` false, so the run ends refused unless it was
        // offline.
        all = pass.Run();
    } catch (const Soap::TSoapError& e) {
        CliCommand::err(T("Prefix", "send-pass", CliText::core(e.message())));
    } catch (const TFileError& e) {
        CliCommand::err(T("Prefix", "send-pass", CliText::core(e.message())));
    }
    // Offline takes precedence: no counters or dropped names are printed.
    if (pass.Offline) {
        CliCommand::out(T("SendPassOffline"));
        return CliCommand::ExitUnreachable;
    }
    if (pass.Busy)
        CliCommand::out(T("SendPassBusy"));
    else
        CliCommand::out(T("SendPassDone", pass.ReportsSent, pass.ReportsDropped, pass.ReportsKept, pass.StatFilesSent));
    // Dropped names go to stderr after the summary, whether the pass was busy or done.
    for (const QString& name : std::as_const(pass.Dropped))
        CliCommand::err(T("Prefix", "send-pass", T("SendPassDropped", name)));
    return all ? CliCommand::ExitDone : CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("send-pass", kHelp, sendPass);

} // namespace
