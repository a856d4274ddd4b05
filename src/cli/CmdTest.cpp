// brevion-cli test: the guided conformity test, headless.
#include "CliCommand.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "TestSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr const char* kUsage = "test --device ADDRESS [--save-dir DIR]";
constexpr CliCommand::Help kHelp{
    kUsage, "run the guided conformity test",
    "Runs the guided conformity test (put the pump in test mode when asked) and saves its result file; exit 1 when "
    "the product is not conform.",
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --save-dir DIR    folder of the test result file (default: the data folder)"};

QString checkName(TTestCheck check)
{
    static const char* const names[TestCheckCount] = {
        "software version",   "compressor settings", "mattress link", "mattress settings", "distributor cycle",
        "pump pressure rise", "inflation time",      "leak",          "deflation drop"};
    return QString::fromLatin1(names[int(check)]);
}

QString phaseText(TTestPhase phase)
{
    switch (phase) {
    case TTestPhase::Detecting:
        return QStringLiteral("waiting for test mode: put the pump in test mode now");
    case TTestPhase::Versions:
        return QStringLiteral("test mode detected: reading versions and the mattress link");
    case TTestPhase::Distributor:
        return QStringLiteral("timing the distributor cycle");
    case TTestPhase::Pump:
        return QStringLiteral("checking the pump");
    case TTestPhase::Inflate:
        return QStringLiteral("inflating");
    case TTestPhase::Leak:
        return QStringLiteral("leak check: 30 s pause");
    case TTestPhase::Deflate:
        return QStringLiteral("deflation check: 35 s of distributor run");
    }
    return QString();
}

QString messageText(const QString& key)
{
    if (key == QLatin1String("StrTestFailed"))
        return QStringLiteral("test finished: the product is not conform");
    if (key == QLatin1String("StrDeviceNotResponding"))
        return QStringLiteral("the pump does not answer: the test is interrupted");
    if (key == QLatin1String("StrCommError"))
        return QStringLiteral("communication error with the pump: the test is interrupted");
    if (key == QLatin1String("StrLockedDevice"))
        return QStringLiteral("the pump has not answered for too long: the test is stopped");
    if (key == QLatin1String("StrConnectionLost"))
        return QStringLiteral("the connection to the pump was lost: the test is interrupted");
    return key;
}

// The address as a file-name part: letters, digits, dots and dashes only
// ("tcp:127.0.0.1:5000" gives "tcp-127.0.0.1-5000").
QString fallbackPumpName(const QString& address)
{
    QString name;
    for (const QChar c : address) {
        const bool keep =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        if (keep)
            name += c;
        else if (!name.isEmpty() && !name.endsWith(u'-'))
            name += u'-';
    }
    while (name.endsWith(u'-'))
        name.chop(1);
    return name.left(64);
}

// Prints what the window would show.
class TConsoleView : public ITestSequenceView
{
public:
    bool done = false;
    TTestOutcome outcome = TTestOutcome::Completed;
    QString saveError;

    void setIndicator(TTestIndicator, TIndicatorState) override {}
    void showResultPage() override {}
    void showMessage(const QString& key) override
    {
        if (key != QLatin1String("StrTestFailed"))
            CliCommand::err(QStringLiteral("test: ") + messageText(key));
    }
    void showPlainMessage(const QString& text) override { CliCommand::err(QStringLiteral("test: ") + text); }
    void setBusy(bool) override {}
    void setTestWarningVisible(bool) override {}
    void setStartEnabled(bool) override {}
    void checkDone(TTestCheck check, const QString& measured, const QString& limit, bool conform) override
    {
        CliCommand::out(QStringLiteral("%1: %2 (limit %3) %4")
                            .arg(checkName(check), measured, limit.isEmpty() ? QStringLiteral("none") : limit,
                                 conform ? QStringLiteral("conform") : QStringLiteral("NOT CONFORM")));
    }
    void phaseChanged(TTestPhase phase, int64_t maxRemainingMs) override
    {
        CliCommand::err(QStringLiteral("test: %1 (at most %2 min left)")
                            .arg(phaseText(phase))
                            .arg((maxRemainingMs + 59999) / 60000));
    }
    void resultSaved(const QString& fileName, const QString& error) override
    {
        saveError = error;
        if (error.isEmpty())
            CliCommand::out(QStringLiteral("test file: ") + fileName);
        else
            CliCommand::err(QStringLiteral("test: the result file could not be written: ") + error);
    }
    void testFinished(TTestOutcome how) override
    {
        outcome = how;
        done = true;
    }
};

int test(QStringList args)
{
    QString address;
    QString error = TDeviceSession::takeDevice(args, address);
    QString saveDir;
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--save-dir"), saveDir))
        error = QStringLiteral("--save-dir needs a folder");
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    if (error.isEmpty() && !saveDir.isEmpty() && !QDir().mkpath(saveDir))
        error = QStringLiteral("cannot create the folder \"%1\"").arg(saveDir);
    if (error.isEmpty() && !saveDir.isEmpty() && !QFileInfo(saveDir).isWritable())
        error = QStringLiteral("the folder \"%1\" is not writable").arg(saveDir);
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("test: %1; usage: brevion-cli %2").arg(error, kUsage));

    // The steps go to the general log and the traffic to the frame log, as in the window.
    CreateLogs();
    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("test"), error);
    TConsoleView view;
    TTestSequence sequence(&session.link(), &view);
    sequence.SaveDir = saveDir;
    // The result file is named after the pump tested: its serial comes in the
    // monitoring frames it sends until the technician puts it in test mode.
    // A pump already in test mode sends none: the file then names the address tested.
    TPumpSession& pump = session.pump();
    bool serialKnown = pump.Serial() > 0;
    sequence.PumpName =
        serialKnown ? QStringLiteral("KELMOR-") + QString::number(pump.Serial()) : fallbackPumpName(address);
    QObject::connect(&pump, &TPumpSession::serialKnown, &sequence, [&sequence, &serialKnown](int serial) {
        if (!serialKnown) {
            serialKnown = true;
            sequence.PumpName = QStringLiteral("KELMOR-") + QString::number(serial);
        }
    });
    TInterruptGuard interrupt;
    sequence.Start();
    // From here every byte goes to the sequence's engine, as in the window.
    pump.setKelmorTest(sequence.Engine());
    pump.setModeTest(sequence.ModeTest());
    while (!view.done && !TInterruptGuard::requested())
        TKelmorTest::PassiveSleep(50);
    if (TInterruptGuard::requested() && !view.done) {
        CliCommand::err(QStringLiteral("test: interrupted (%1): stopping the pump").arg(TInterruptGuard::signalName()));
        sequence.Interrupt();
    }
    // Let the last orders (reboot, pump off) leave before the link closes.
    if (TKelmorTest* engine = sequence.Engine())
        engine->WaitOrderThread();
    TKelmorTest::PassiveSleep(300);
    session.pump().setKelmorTest(nullptr); // the sequence and its engine go first

    if (view.outcome == TTestOutcome::Interrupted || TInterruptGuard::requested()) {
        CliCommand::err(QStringLiteral("test: interrupted; the pump was told to stop and leave test mode"));
        return CliCommand::ExitInterrupted;
    }
    if (view.outcome != TTestOutcome::Completed)
        return CliCommand::ExitRefused;
    CliCommand::out(QStringLiteral("compressor: %1").arg(sequence.CompressorConform() ? "conform" : "NOT CONFORM"));
    CliCommand::out(QStringLiteral("support: %1").arg(sequence.SupportConform() ? "conform" : "NOT CONFORM"));
    const bool ok = sequence.CompressorConform() && sequence.SupportConform() && view.saveError.isEmpty();
    return ok ? CliCommand::ExitDone : CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("test", kHelp, test);

} // namespace
