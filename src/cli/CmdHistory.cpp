// brevion-cli history: waits for a history upload started on the pump, shows
// its progress and saves it as a history file.
#include "CliCommand.h"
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
constexpr CliCommand::Help kHelp{
    kUsage, "wait for a history upload started on the pump and save it",
    "Waits for a history upload started on the pump, shows its progress and saves it as a history file.",
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --out FILE        the history file to write\n"
    "  --timeout S       seconds to wait for the whole upload (default 300)"};

int history(QStringList args)
{
    QString address;
    QString out;
    QString timeoutText = QStringLiteral("300");
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && (!TDeviceSession::takeOption(args, QStringLiteral("--out"), out) || out.isEmpty()))
        error = QStringLiteral("--out FILE is required");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--timeout"), timeoutText))
        error = QStringLiteral("--timeout needs a number of seconds");
    bool ok = false;
    const int timeout = timeoutText.toInt(&ok);
    if (error.isEmpty() && (!ok || timeout <= 0))
        error = QStringLiteral("--timeout needs a positive number of seconds, not \"%1\"").arg(timeoutText);
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected \"%1\"").arg(args.first());
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("history: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("history"), error);
    CliCommand::TProgress progress(QStringLiteral("history"));
    progress.waiting(QStringLiteral("waiting for the upload; start it on the pump"));
    QEventLoop loop;
    THistoryDownload download(session.pump());
    QObject::connect(
        &download, &THistoryDownload::progress, &loop,
        [&progress](const THistoryTrame&, int received, int total) { progress.update(received * 100 / total); });
    QObject::connect(&download, &THistoryDownload::completed, &loop, &QEventLoop::quit);
    QObject::connect(&download, &THistoryDownload::failed, &loop, &QEventLoop::quit);
    QObject::connect(&session.link(), &TPumpLink::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(TClock::realInterval(int64_t(timeout) * 1000), &loop, &QEventLoop::quit);
    // Says it is still waiting until the header comes.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
        if (!download.Announced())
            progress.waiting(QStringLiteral("still waiting for the upload; start it on the pump"));
    });
    heartbeat.start(1000);
    TInterruptGuard interrupt([&loop] { loop.quit(); });
    loop.exec();
    progress.finish();
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("history"),
                                QStringLiteral("interrupted (%1): nothing saved").arg(TInterruptGuard::signalName()));
    if (!download.Complete()) {
        CliCommand::err(!download.Announced() ? QStringLiteral("history: no history received")
                                              : QStringLiteral("history: upload incomplete (%1 of %2 events)")
                                                    .arg(download.Received())
                                                    .arg(download.Total()));
        return CliCommand::ExitRefused;
    }
    try {
        SaveHistory(out, download.Events(), download.Header());
    } catch (const TFileError& e) {
        // A finished upload is never thrown away: it goes where the window keeps
        // its uploads, and the message says where.
        CliCommand::err(QStringLiteral("history: %1").arg(e.message()));
        try {
            const QString kept = MakeHistoricFilename();
            SaveHistory(kept, download.Events(), download.Header());
            CliCommand::err(
                QStringLiteral("history: the upload of %1 events was kept in %2").arg(download.Received()).arg(kept));
        } catch (const TFileError& again) {
            CliCommand::err(QStringLiteral("history: the upload could not be kept either: %1").arg(again.message()));
        }
        return CliCommand::ExitUsage;
    }
    CliCommand::out(QStringLiteral("history: %1 events saved to %2").arg(download.Received()).arg(out));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("history", kHelp, history);

} // namespace
