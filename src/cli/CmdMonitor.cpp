// brevion-cli monitor: prints the pump's monitoring records as JSON lines (the
// decode format) while they arrive.
#include "CliCommand.h"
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
constexpr CliCommand::Help kHelp{
    kUsage, "print the pump's monitoring records as JSON lines",
    "Prints the pump's monitoring records as JSON lines (the decode format) while they arrive.",
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --seconds N       stop after N seconds (default 0: until Ctrl+C, or the end of a replayed capture)\n"
    "A pump that drops is looked for again (a line on stderr says so) and its records go on."};

int monitor(QStringList args)
{
    QString address;
    QString secondsText = QStringLiteral("0");
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--seconds"), secondsText))
        error = QStringLiteral("--seconds needs a number");
    bool ok = false;
    const int seconds = secondsText.toInt(&ok);
    if (error.isEmpty() && (!ok || seconds < 0))
        error = QStringLiteral("--seconds needs a whole number of seconds, not \"%1\"").arg(secondsText);
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected \"%1\"").arg(args.first());
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("monitor: %1; usage: brevion-cli %2").arg(error, kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("monitor"), error);
    // The same lines as `decode` prints, flushed line by line on a terminal.
    TJsonLineWriter writer(stdout);
    int records = 0;
    QEventLoop loop;
    TPumpSession& pump = session.pump();
    QObject::connect(&pump, &TPumpSession::monitorFrame, &loop, [&records, &writer](const TMonitorTrame& m) {
        ++records;
        writer.monitor(m);
    });
    // A capture played to its end is over; a live pump that drops is looked for again.
    if (TLinkAddress::parse(address).kind == TLinkAddress::Kind::Replay) {
        QObject::connect(&session.link(), &TPumpLink::disconnected, &loop, &QEventLoop::quit);
    } else {
        pump.setReconnect(true);
        QObject::connect(&pump, &TPumpSession::lost, &loop,
                         [] { CliCommand::err(QStringLiteral("monitor: link lost, looking for the pump again")); });
        QObject::connect(&pump, &TPumpSession::reconnecting, &loop, [](int attempt, qint64 delayMs) {
            CliCommand::err(QStringLiteral("monitor: attempt %1 in %2 s").arg(attempt).arg(delayMs / 1000));
        });
        QObject::connect(&pump, &TPumpSession::connected, &loop,
                         [] { CliCommand::err(QStringLiteral("monitor: link back")); });
    }
    if (seconds > 0)
        QTimer::singleShot(TClock::realInterval(int64_t(seconds) * 1000), &loop, &QEventLoop::quit);
    TInterruptGuard interrupt([&loop] { loop.quit(); });
    loop.exec();
    writer.flush();
    if (TInterruptGuard::requested())
        return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("monitor"),
                                QStringLiteral("interrupted (%1): %2 records")
                                    .arg(QLatin1String(TInterruptGuard::signalName()))
                                    .arg(records));
    if (records == 0)
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("monitor"),
                                QStringLiteral("no monitoring frame received"));
    CliCommand::err(QStringLiteral("monitor: %1 records").arg(records));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("monitor", kHelp, monitor);

} // namespace
