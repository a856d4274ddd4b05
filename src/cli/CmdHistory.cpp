// brevion-cli history: waits for a history upload started on the pump, shows
// its progress and saves it as a history file.
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "Clock.h"
#include "DeviceSession.h"
#include "FileIo.h"
#include "HistoryDownload.h"
#include "Interrupt.h"
#include "KelmorClass.h"
#include "KelmorHistory.h"
#include "PumpLink.h"
#include "PumpSession.h"

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr const char* kUsage = "history --device ADDRESS --out FILE [--timeout S]";
constexpr CliCommand::Help kHelp{kUsage, "HistoryBrief", "HistorySummary", "HistoryOptions"};
const QString kName = QStringLiteral("history");

int history(QStringList args)
{
    QString address;
    QString out;
    // The wait lasts 300 seconds unless `--timeout` gives another value.
    QString timeoutText = QStringLiteral("300");
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && (!TDeviceSession::takeOption(args, QStringLiteral("--out"), out) || out.isEmpty()))
        error = T("HistoryOutRequired");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--timeout"), timeoutText))
        error = T("HistoryTimeoutNeeded");
    bool ok = false;
    const int timeout = timeoutText.toInt(&ok);
    // The timeout must be a positive whole number of seconds.
    if (error.isEmpty() && (!ok || timeout <= 0))
        error = T("HistoryTimeoutBad", timeoutText);
    if (error.isEmpty() && !args.isEmpty())
        error = T("Unexpected", args.first());
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, kName, error + T("UsageSuffix", kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), kName, error);
    CliCommand::TProgress progress(kName);
    progress.waiting(T("HistoryWaiting"));
    QEventLoop loop;
    THistoryDownload download(session.pump());
    QObject::connect(
        &download, &THistoryDownload::progress, &loop,
        [&progress](const THistoryTrame&, int received, int total) { progress.update(received * 100 / total); });
    // The loop ends on completion, failure, disconnection, timeout or interrupt. What happens next
    // depends on the state of the download, not on which event ended the loop.
    QObject::connect(&download, &THistoryDownload::completed, &loop, &QEventLoop::quit);
    QObject::connect(&download, &THistoryDownload::failed, &loop, &QEventLoop::quit);
    QObject::connect(&session.link(), &TPumpLink::disconnected, &loop, &QEventLoop::quit);
    // The seconds are widened to 64 bits before being multiplied to milliseconds, so a large
    // timeout does not overflow an int.
    QTimer::singleShot(TClock::realInterval(int64_t(timeout) * 1000), &loop, &QEventLoop::quit);
    // Says it is still waiting until the header comes.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
        if (!download.Announced())
            progress.waiting(T("HistoryStillWaiting"));
    });
    // The heartbeat fires every second.
    heartbeat.start(1000);
    TInterruptGuard interrupt([&loop] { loop.quit(); });
    loop.exec();
    // The progress display is closed whatever ended the loop.
    progress.finish();
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, kName,
                                T("HistoryInterrupted", TInterruptGuard::signalName()));
    // With no header, the message says nothing came. With a header but missing events, it gives
    // the received and announced counts.
    if (!download.Complete()) {
        CliCommand::err(T("Prefix", kName,
                          !download.Announced() ? T("HistoryNone")
                                                : T("HistoryIncomplete", download.Received(), download.Total())));
        return CliCommand::ExitRefused;
    }
    try {
        SaveHistory(out, download.Events(), download.Header());
    } catch (const TFileError& e) {
        // A finished upload is never thrown away: it goes where the window keeps
        // its uploads, and the message says where.
        CliCommand::err(T("Prefix", kName, CliText::core(e.message())));
        try {
            // The fallback file is recorded just like a normal save.
            const QString kept = MakeHistoricFilename();
            SaveHistory(kept, download.Events(), download.Header());
            CliRecord::history(kName, CliRecord::pump(session, address), kept, download.Events(), download.Header());
            CliCommand::err(T("Prefix", kName, T("HistoryKept", download.Received(), kept)));
        } catch (const TFileError& again) {
            CliCommand::err(T("Prefix", kName, T("HistoryNotKept", CliText::core(again.message()))));
        }
        // Even when the upload was kept elsewhere, the exit code is a usage error, because the
        // requested file could not be written.
        return CliCommand::ExitUsage;
    }
    // The upload is recorded only after it has been saved successfully.
    CliRecord::history(kName, CliRecord::pump(session, address), out, download.Events(), download.Header());
    CliCommand::out(T("Prefix", kName, T("HistorySaved", download.Received(), out)));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("history", kHelp, history);

} // namespace
