#pragma once

#include "KelmorTestFileStructure.h"
#include "TestLimits.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TKelmorTest;
class TPumpLink;

// The ten pictures of the result page: two verdicts and eight rows.
enum class TTestIndicator
{
    CompressorSummary,
    SoftVersion,
    CompParamVersion,
    Distributor,
    Pump,
    CompressorLeak,
    SupportSummary,
    MatCom,
    MatParamVersion,
    SupportLeak
};
constexpr int TestIndicatorCount = 10;

enum class TIndicatorState
{
    Hidden,
    Conform,
    NotConform,
    Animated
};

// The checks of the test, in the order they run.
enum class TTestCheck
{
    Software,
    CompressorSettings,
    MattressLink,
    MattressSettings,
    Distributor,
    Pump,
    Inflate,
    Leak,
    Deflate
};
constexpr int TestCheckCount = 9;

// The phases the technician waits through, for a progress indication.
enum class TTestPhase
{
    Detecting,
    Versions,
    Distributor,
    Pump,
    Inflate,
    Leak,
    Deflate
};
constexpr int TestPhaseCount = 7;

// How a run ended.
enum class TTestOutcome
{
    Completed, // every check that could run has run; the verdicts stand and the file is written
    TestModeNotDetected,
    NoResponse,         // the pump stopped answering (before or during the distributor check)
    CommunicationError, // an order timed out from the pump check on
    Locked,             // the watchdog: nothing came from the pump for too long
    ConnectionLost,
    Interrupted // stopped from outside (Interrupt): the pump was left as the stop leaves it
};

// Where a run of the guided test stands: what the sequence waits for next. The
// distributor, pump, inflate, leak and deflate checks each take several answers.
enum class TTestStep
{
    Idle,
    DetectTestMode,
    CheckSoftware,
    CheckCompressorSettings,
    CheckMattressLink,
    ReadMattressType,
    CheckMattressSettings,
    // Distributor: index 1, then 0 (the cycle starts), then 1 again (the cycle
    // ends); the distributor runs on for a second before it is stopped and judged.
    DistributorWaitIndexHigh,
    DistributorWaitCycleStart,
    DistributorWaitCycleEnd,
    DistributorRunOn,
    DistributorJudge,
    // Pump: the pressure before and after about 0.8 s of pumping.
    PumpReadPressureBefore,
    PumpReadPressureAfter,
    PumpDone,
    // Inflate: the pump starts, then the pressure is watched until it is high enough.
    InflateStartPump,
    InflateWatchPressure,
    // Leak: the pressure before and after a 30 s pause.
    LeakReadPressureBefore,
    LeakReadPressureAfter,
    // Deflate: the pressure before and after 35 s of distributor run.
    DeflateReadPressureBefore,
    DeflateReadPressureAfter,
};

// What the window (or the command-line tool) shows for the sequence. Every call
// comes on the UI thread, often from inside an engine callback: keep them short
// and do not run a nested event loop in them.
class ITestSequenceView
{
public:
    virtual ~ITestSequenceView() = default;
    virtual void setIndicator(TTestIndicator indicator, TIndicatorState state) = 0;
    virtual void showResultPage() = 0;
    // An error for the technician: a translation key of the main window's language file.
    virtual void showMessage(const QString& key) = 0;
    // An error whose text is given as it stands.
    virtual void showPlainMessage(const QString& text) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void setTestWarningVisible(bool visible) = 0;
    virtual void setStartEnabled(bool enabled) = 0;
    // One check has been decided: what was measured and the limit it was held to.
    virtual void checkDone(TTestCheck check, const QString& measured, const QString& limit, bool conform) = 0;
    // A new phase starts; it may still take up to `maxRemainingMs` virtual ms in all.
    virtual void phaseChanged(TTestPhase phase, int64_t maxRemainingMs) = 0;
    // The result file was written (`fileName`), or could not be (`error` not empty).
    virtual void resultSaved(const QString& fileName, const QString& error) = 0;
    // The run is over (the sequence is idle again, or aborted).
    virtual void testFinished(TTestOutcome outcome) = 0;
};

// The guided conformity test: drives a fresh TKelmorTest through the checks,
// one step per engine callback, fills its result record, decides the verdicts,
// writes the result file and the statistics, and tells its view what to show.
//
// UI thread only: create it, call Start/StopTest/RouteData there; every step
// runs there inside an engine callback. Times are virtual milliseconds (TClock).
class TTestSequence : public QObject
{
    Q_OBJECT
public:
    // `link` carries the test (not owned, must outlive the sequence). `view` is
    // told what to show (not owned, may be null).
    TTestSequence(TPumpLink* link, ITestSequenceView* view, QObject* parent = nullptr);
    ~TTestSequence() override;

    // Reconnects the link before each test (the window's ConnectToBT). When not
    // set, the link is used as it is.
    std::function<void()> ConnectToBT;
    // Folder of the result files; empty means the data folder.
    QString SaveDir;
    // The tested pump's name for the result file ("KELMOR-42"); empty means the
    // settings' default device, which is the connected pump in the window.
    QString PumpName;

    // The start button: begins a new test with a new engine (the previous one
    // is freed). Does nothing while a test runs.
    void Start();
    // Leaves a confirmed test cleanly: pump off, then the reboot order. Does
    // nothing unless the pump confirmed test mode. Also for closing the window.
    void StopTest();

    // Ends a running test from outside (Ctrl-C, a closed terminal): the current
    // order stops; a pump in test mode gets pump off, distributor off and the
    // reboot order; the run ends with TTestOutcome::Interrupted and writes no
    // file. Does nothing when no test runs. Call it from the top of the event
    // loop, never from inside a view or engine callback.
    void Interrupt();

    // Received bytes: true when they belong to the running test (and were given
    // to its engine); false when they are for the frame decoder.
    bool RouteData(const QByteArray& bytes);

    // A test has been started and not yet ended (FModeTest).
    bool ModeTest() const { return FModeTest; }
    // The pump has confirmed test mode (FTestMode).
    bool TestMode() const { return FTestMode; }
    // The test ended in error: no reboot, file or statistic (FTestError).
    bool TestError() const { return FTestError; }
    // The engine of the current or last test (its record stays readable), or null.
    TKelmorTest* Engine() const { return FKelmorTest.get(); }
    // The record of the current or last test.
    TKelmorTestFileStructure Result() const;
    // The verdicts of the last ended test.
    bool CompressorConform() const { return FCompressorConform; }
    bool SupportConform() const { return FSupportConform; }
    // The file of the last ended test, or empty.
    QString LastFile() const { return FLastFile; }
    // The state each picture shows now.
    TIndicatorState indicator(TTestIndicator which) const { return FIndicators[int(which)]; }
    // Whether the link's disconnect event is bound to the test.
    bool DisconnectBound() const { return FDisconnectBound; }

    // Where the current run stands (Idle before the first).
    TTestStep Step() const { return FStep; }

    // Watchdog interval (virtual ms); tests may shorten it.
    void setWatchdogInterval(int64_t ms);

private:
    // Engine callbacks.
    void OnTestMode(bool testMode);
    void OnSoftwareConformity(int value);
    void OnCompressorSettings();
    void OnCommunication(int value);
    void OnSupportSettings();
    void OnSupportSettingsVersion();
    void OnDistributorIndex(int value);
    void OnPressure(double value);
    // Time-out handlers.
    void OnTimeOut();
    void OnTimeOutEarly();
    void OnTimeOutOrder();
    void OnCriticalTimeOut();
    void OnTimerTest();
    void BTClientDisconnect();

    // The steps of the checks that take several answers (TestSequenceChecks.cpp).
    void startDistributorCheck();
    void distributorIndexRead(int index);
    void judgeDistributor();
    void startPumpCheck();
    void pumpPressureRead(double p);
    void inflatePressureRead(double p);
    void leakPressureRead(double p);
    void deflatePressureRead(double p);
    // The position of the current step among those of its check, from 0; -1 when
    // the current step is not one of first..last. The log counts steps so.
    int stepNumber(TTestStep first, TTestStep last) const;

    // The end of a run and the result it leaves (TestSequenceEnd.cpp).
    void EndTest(TTestOutcome outcome = TTestOutcome::Completed);
    void abort(TTestOutcome outcome, const QString& key);
    void SaveTestResult();
    void abortRows();
    void unbindCallbacks();

    // What the view is told (TestSequenceEnd.cpp).
    void mark(TTestIndicator which, bool conform);
    void animate(TTestIndicator which);
    void hide(TTestIndicator which);
    void setIndicator(TTestIndicator which, TIndicatorState state);
    void bindTimeOut(void (TTestSequence::*handler)());
    void unbindTimeOut();
    void phase(TTestPhase phase);
    void check(TTestCheck which, const QString& measured, const QString& limit, bool conform);
    void message(const QString& key);
    void busy(bool on);
    void log(const QString& line);
    void stat(const QString& action);
    void finished(TTestOutcome outcome);
    void startReaper();
    // Waits for the order worker last started; false when the run ended meanwhile.
    bool settle();
    // The window's PassiveSleep; false when the run ended meanwhile.
    bool PassiveSleep(int64_t delay);
    // Runs an engine callback step: only for the current run, with the watchdog restarted.
    template <typename Fn> void step(int run, Fn&& fn);
    bool running() const { return FModeTest && FRun > 0; }

    TPumpLink* FLink;
    ITestSequenceView* FView;
    std::unique_ptr<TKelmorTest> FKelmorTest;
    // Engines replaced while one of their callbacks was still on the stack.
    std::vector<std::unique_ptr<TKelmorTest>> FRetired;
    bool FModeTest = false;
    bool FTestMode = false;
    bool FTestError = false;
    bool FDisconnectBound = false;
    TTestStep FStep = TTestStep::Idle;
    uint32_t FDistributorStartTime = 0; // the distributor check's start
    int FCycleStart = 0;                // the distributor cycle's start and end, and its length
    int FCycleEnd = 0;
    int FCycleMs = 0;
    int FRunOnMs = 0;      // how long the distributor ran since the cycle started
    int FInflateStart = 0; // when the inflate check started the pump
    int FRun = 0;          // which run the callbacks belong to
    int FDepth = 0;        // engine callbacks of this sequence on the stack
    bool FCompressorConform = false;
    bool FSupportConform = false;
    QString FLastFile;
    TIndicatorState FIndicators[TestIndicatorCount] = {};
    QTimer* FTimerTest;
    QTimer* FReaper;
};
