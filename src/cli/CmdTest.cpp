// brevion-cli test: the guided conformity test, headless.
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorClass.h"
#include "KelmorTest.h"
#include "Log.h"
#include "PumpLink.h"
#include "PumpSession.h"
#include "TechnicianArgs.h"
#include "TestSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr const char* kUsage = "test --device ADDRESS [--save-dir DIR]";
constexpr CliCommand::Help kHelp{kUsage, "TestBrief", "TestSummary", "TestOptions"};

// The table follows the order of TTestCheck; the check's integer value indexes it, so it must stay
// below TestCheckCount.
QString checkName(TTestCheck check)
{
    static const char* const keys[TestCheckCount] = {
        "TestCheckSoftware",  "TestCheckCompressor",  "TestCheckMattressLink",
        "TestCheckMattress",  "TestCheckDistributor", "TestCheckPump",
        "TestCheckInflation", "TestCheckLeak",        "TestCheckDeflation"};
    return T(keys[int(check)]);
}

// A phase not handled by the switch yields an empty string.
QString phaseText(TTestPhase phase)
{
    switch (phase) {
    case TTestPhase::Detecting:
        return T("TestPhaseDetecting");
    case TTestPhase::Versions:
        return T("TestPhaseVersions");
    case TTestPhase::Distributor:
        return T("TestPhaseDistributor");
    case TTestPhase::Pump:
        return T("TestPhasePump");
    case TTestPhase::Inflate:
        return T("TestPhaseInflate");
    case TTestPhase::Leak:
        return T("TestPhaseLeak");
    case TTestPhase::Deflate:
        return T("TestPhaseDeflate");
    }
    return QString();
}

// The five known dialog keys map to a text key with "Test" prepended, e.g. "StrCommError" gives
// "TestStrCommError". Any other key is returned unchanged.
QString messageText(const QString& key)
{
    for (const char* known :
         {"StrTestFailed", "StrDeviceNotResponding", "StrCommError", "StrLockedDevice", "StrConnectionLost"})
        if (key == QLatin1String(known))
            return T((QByteArrayLiteral("Test") + known).constData());
    return key;
}

// The address as a file-name part: letters, digits, dots and dashes only
// ("tcp:127.0.0.1:5000" gives "tcp-127.0.0.1-5000").
QString fallbackPumpName(const QString& address)
{
    // A run of dropped characters gives a single dash, and leading ones give none. For example,
    // "::AB::" builds "AB-", and the trailing chop leaves "AB".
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
    // The result is cut to 64 characters after the trailing dashes are removed, so a cut can still
    // end on a dash.
    return name.left(64);
}

// Prints what the window would show.
class TConsoleView : public ITestSequenceView
{
public:
    // testFinished sets `done` and `outcome`, which test polls in its wait loop.
    bool done = false;
    TTestOutcome outcome = TTestOutcome::Completed;
    QString saveError;
    QString savedFile;

    void setIndicator(TTestIndicator, TIndicatorState) override {}
    void showResultPage() override {}
    void showMessage(const QString& key) override
    {
        // StrTestFailed is not echoed; a failed test shows in the exit code.
        if (key != QLatin1String("StrTestFailed"))
            CliCommand::err(T("Prefix", "test", messageText(key)));
    }
    void showPlainMessage(const QString& text) override { CliCommand::err(T("Prefix", "test", CliText::core(text))); }
    void setBusy(bool) override {}
    void setTestWarningVisible(bool) override {}
    void setStartEnabled(bool) override {}
    void checkDone(TTestCheck check, const QString& measured, const QString& limit, bool conform) override
    {
        CliCommand::out(T("TestCheckLine", checkName(check), measured, limit.isEmpty() ? T("TestNoLimit") : limit,
                          conform ? T("TestConform") : T("TestNotConform")));
    }
    void phaseChanged(TTestPhase phase, int64_t maxRemainingMs) override
    {
        // Remaining milliseconds are rounded up to whole minutes: 60001 gives 2 and 0 gives 0.
        CliCommand::err(T("Prefix", "test", T("TestPhaseLine", phaseText(phase), (maxRemainingMs + 59999) / 60000)));
    }
    void resultSaved(const QString& fileName, const QString& error) override
    {
        saveError = error;
        // savedFile stays empty after a save error, so the test record gets no file.
        savedFile = error.isEmpty() ? fileName : QString();
        if (error.isEmpty())
            CliCommand::out(T("TestFile", fileName));
        else
            CliCommand::err(T("Prefix", "test", T("TestFileNotWritten", CliText::core(error))));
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
    // The argument checks are chained: each runs only while `error` is empty, so only the first
    // problem is reported. Anything left in args afterwards is unexpected.
    QString error = TDeviceSession::takeDevice(args, address);
    QString saveDir;
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--save-dir"), saveDir))
        error = T("TestSaveDirNeeded");
    if (error.isEmpty() && !args.isEmpty())
        error = T("Unexpected", args.first());
    // --save-dir is optional. When it is given, the folder is created if missing and must be
    // writable before the pump is opened.
    if (error.isEmpty() && !saveDir.isEmpty() && !QDir().mkpath(saveDir))
        error = T("TestCannotCreateFolder", saveDir);
    if (error.isEmpty() && !saveDir.isEmpty() && !QFileInfo(saveDir).isWritable())
        error = T("TestFolderNotWritable", saveDir);
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("test"), error + T("UsageSuffix", kUsage));

    // The steps go to the general log and the traffic to the frame log, as in the window.
    CreateLogs();
    UseLastTechnician();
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
    // A serial of zero or less means none has arrived yet.
    bool serialKnown = pump.Serial() > 0;
    sequence.PumpName =
        serialKnown ? QStringLiteral("KELMOR-") + QString::number(pump.Serial()) : fallbackPumpName(address);
    // The name is replaced once, by the first serial announced, and only if none was known when
    // the sequence started.
    QObject::connect(&pump, &TPumpSession::serialKnown, &sequence, [&sequence, &serialKnown](int serial) {
        if (!serialKnown) {
            serialKnown = true;
            sequence.PumpName = QStringLiteral("KELMOR-") + QString::number(serial);
        }
    });
    TInterruptGuard interrupt;
    // The sequence starts before its engine is handed to the pump session, which then feeds it
    // every received byte.
    sequence.Start();
    // From here every byte goes to the sequence's engine, as in the window.
    pump.setKelmorTest(sequence.Engine());
    pump.setModeTest(sequence.ModeTest());
    // The loop polls every 50 ms until the view reports the end or an interrupt signal arrives.
    while (!view.done && !TInterruptGuard::requested())
        TKelmorTest::PassiveSleep(50);
    if (TInterruptGuard::requested() && !view.done) {
        CliCommand::err(T("Prefix", "test", T("TestInterrupting", TInterruptGuard::signalName())));
        // The sequence is interrupted only if it had not already finished.
        sequence.Interrupt();
    }
    // Let the last orders (reboot, pump off) leave before the link closes.
    if (TKelmorTest* engine = sequence.Engine())
        engine->WaitOrderThread();
    TKelmorTest::PassiveSleep(300);
    // The sequence was declared after the session, so it is destroyed first. The pump must no
    // longer point at its engine by then.
    session.pump().setKelmorTest(nullptr); // the sequence and its engine go first

    // An interrupt signal overrides even a completed outcome.
    if (view.outcome == TTestOutcome::Interrupted || TInterruptGuard::requested()) {
        CliCommand::err(T("Prefix", "test", T("TestInterrupted")));
        return CliCommand::ExitInterrupted;
    }
    if (view.outcome != TTestOutcome::Completed)
        return CliCommand::ExitRefused;
    const TKelmorTestFileStructure result = sequence.Result();
    // A mattress type of "0" is recorded as no mattress type.
    CliRecord::test(QStringLiteral("test"),
                    {CliRecord::pump(session, address).serial,
                     {},
                     {},
                     result.matType == QLatin1String("0") ? QString() : result.matType},
                    result, view.savedFile);
    CliCommand::out(T("TestCompressor", sequence.CompressorConform() ? T("TestConform") : T("TestNotConform")));
    CliCommand::out(T("TestSupport", sequence.SupportConform() ? T("TestConform") : T("TestNotConform")));
    // ExitDone needs both conformities and no save error. Without --save-dir, no save error is
    // reported.
    const bool ok = sequence.CompressorConform() && sequence.SupportConform() && view.saveError.isEmpty();
    return ok ? CliCommand::ExitDone : CliCommand::ExitRefused;
}

const CliCommand::Registrar registrar("test", kHelp, test);

} // namespace
