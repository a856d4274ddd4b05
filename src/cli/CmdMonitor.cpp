// brevion-cli monitor: prints the pump's monitoring records as JSON lines (the
// decode format) while they arrive.
#include "CliCommand.h"
#include "CliText.h"
#include "Clock.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "JsonLines.h"
#include "KelmorClass.h"
#include "PumpLink.h"
#include "PumpSession.h"

#include <QEventLoop>
#include <QTimer>

namespace {

constexpr const char* kUsage = "monitor --device ADDRESS [--seconds N]";
constexpr CliCommand::Help kHelp{kUsage, "MonitorBrief", "MonitorSummary", "MonitorOptions"};

int monitor(QStringList args)
{
    QString address;
    QString secondsText = QStringLiteral("0");
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--seconds"), secondsText))
        error = T("MonitorSecondsNeeded");
    bool ok = false;
    const int seconds = secondsText.toInt(&ok);
    if (error.isEmpty() && (!ok || seconds < 0))
        error = T("MonitorSecondsBad", secondsText);
    if (error.isEmpty() && !args.isEmpty())
        error = T("Unexpected", args.first());
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("monitor"), error + T("UsageSuffix", kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("monitor"), error);
    // The same lines as `decode` prints, each flushed as it comes: a pipe reader sees the pump live.
    TJsonLineWriter writer(stdout, TJsonLineWriter::Flush::EveryLine);
    int records = 0;
    QEventLoop loop;
    TPumpSession& pump = session.pump();
    QObject::connect(&pump, &TPumpSession::monitorFrame, &loop, [&records, &writer](const TMonitorTrame& m) {
        ++records;
        writer.monitor(m);
    });
    // A capture played to its end is over; a live pump that drops is looked for again.
    QString replayError;
    if (TLinkAddress::parse(address).kind == TLinkAddress::Kind::Replay) {
        QObject::connect(&session.link(), &TPumpLink::disconnected, &loop, &QEventLoop::quit);
        // A capture plays as it is read: a malformed line met on the way ends it.
        QObject::connect(&session.link(), &TPumpLink::errorOccurred, &loop, [&](const QString& message) {
            replayError = message;
            loop.quit();
        });
    } else {
        pump.setReconnect(true);
        QObject::connect(&pump, &TPumpSession::lost, &loop,
                         [] { CliCommand::err(T("Prefix", "monitor", T("MonitorLost"))); });
        QObject::connect(&pump, &TPumpSession::reconnecting, &loop, [](int attempt, qint64 delayMs) {
            CliCommand::err(T("Prefix", "monitor", T("MonitorAttempt", attempt, delayMs / 1000)));
        });
        QObject::connect(&pump, &TPumpSession::connected, &loop,
                         [] { CliCommand::err(T("Prefix", "monitor", T("MonitorBack"))); });
    }
    if (seconds > 0)
        QTimer::singleShot(TClock::realInterval(int64_t(seconds) * 1000), &loop, &QEventLoop::quit);
    TInterruptGuard interrupt([&loop] { loop.quit(); });
    loop.exec();
    writer.flush();
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("monitor"),
                                T("MonitorInterrupted", TInterruptGuard::signalName(), records));
    if (!replayError.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("monitor"), CliText::core(replayError));
    if (records == 0)
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("monitor"), T("MonitorNoFrame"));
    CliCommand::err(T("Prefix", "monitor", T("MonitorRecords", records)));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("monitor", kHelp, monitor);

} // namespace
