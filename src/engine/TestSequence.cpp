/*
 * Runs the first part of the guided test, from start to the mattress checks. Start resets the
 * flags and the view, replaces the engine with a fresh one whose callbacks are all wrapped in
 * step() with the new run number, and asks it to detect test mode. Each callback then judges one
 * version or link check against TestLimits, writes the verdict into the engine's result record and
 * the view, and starts the next engine order. Once the versions and the mattress link are decided,
 * it hands over to startDistributorCheck. FRun and FDepth are shared by step, the reaper timer and
 * Start, so callbacks of an ended or replaced run do nothing and an engine is freed only after its
 * callback has returned.
 */
#include "TestSequence.h"

#include "Clock.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "PumpLink.h"

#include <QTimer>

#include <utility>

namespace {

// The result record keeps each verdict as the text "1" (conform) or "0".
QString conformity(bool conform)
{
    return conform ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TTestSequence::TTestSequence(TPumpLink* link, ITestSequenceView* view, QObject* parent)
    : QObject(parent), FLink(link), FView(view), FTimerTest(new QTimer(this)), FReaper(new QTimer(this))
{
    // The watchdog fires once per start. step restarts it on every answer after test mode is
    // confirmed, so it only expires when the pump has been silent for the whole interval.
    FTimerTest->setSingleShot(true);
    FTimerTest->setInterval(TClock::realInterval(TestLimits::watchdogMs));
    connect(FTimerTest, &QTimer::timeout, this, [this] {
        if (running())
            OnTimerTest();
    });
    // The reaper ticks every 50 virtual ms until every order worker it watches has stopped.
    FReaper->setInterval(TClock::realInterval(50));
    connect(FReaper, &QTimer::timeout, this, [this] {
        // Orders of an ended test are stopped as they come: an order still on
        // its way (the leak start sends three in a row) must not reach the pump
        // nor hold the window.
        bool alive = false;
        // StopThread may not end a worker at once, so the worker is checked again. If any worker
        // is still alive, the timer keeps ticking and retries on the next tick.
        auto reap = [&alive](TKelmorTest* engine) {
            if (engine && engine->OrderThreadAlive()) {
                engine->StopThread();
                alive = alive || engine->OrderThreadAlive();
            }
        };
        // The current engine is reaped only once its test has ended; while a test runs, its
        // workers are still needed.
        if (!FModeTest)
            reap(FKelmorTest.get());
        for (const auto& engine : FRetired)
            reap(engine.get());
        // Retired engines are freed only when no worker is alive and no callback of this sequence
        // is on the stack. Freeing an engine inside its own callback would destroy the object
        // whose function is still running.
        if (!alive && FDepth == 0) {
            FRetired.clear();
            FReaper->stop();
        }
    });
    // A dropped link ends the test through BTClientDisconnect.
    if (FLink)
        connect(FLink, &TPumpLink::disconnected, this, &TTestSequence::BTClientDisconnect);
}

TTestSequence::~TTestSequence()
{
    // The link is disconnected first, so its disconnected signal cannot reach a sequence that is
    // being destroyed.
    if (FLink)
        disconnect(FLink, nullptr, this, nullptr);
    FModeTest = false;
    ++FRun; // callbacks still on their way find no run of theirs
    FKelmorTest.reset();
    FRetired.clear();
}

void TTestSequence::setWatchdogInterval(int64_t ms)
{
    FTimerTest->setInterval(TClock::realInterval(ms));
}

TKelmorTestFileStructure TTestSequence::Result() const
{
    // Before the first Start there is no engine, and an empty record is returned.
    return FKelmorTest ? FKelmorTest->Result() : TKelmorTestFileStructure();
}

bool TTestSequence::RouteData(const QByteArray& bytes)
{
    // While a test runs, every chunk is claimed, even an empty one or one arriving with no engine,
    // so nothing reaches the frame decoder during a test.
    if (!FModeTest)
        return false;
    if (FKelmorTest && !bytes.isEmpty())
        FKelmorTest->PushData(bytes);
    return true;
}

// ---------------------------------------------------------------- start

void TTestSequence::Start()
{
    // A second press while a test runs is ignored.
    if (FModeTest)
        return;
    if (FView)
        FView->setTestWarningVisible(true);
    FDisconnectBound = true;
    busy(true);
    FTestError = false;
    FTestMode = false;
    FLastFile.clear();

    if (FView)
        FView->setStartEnabled(false);
    stat(QStringLiteral("TEST"));

    mark(TTestIndicator::CompressorSummary, true);
    mark(TTestIndicator::SupportSummary, true);
    for (int i = 0; i < TestIndicatorCount; ++i)
        hide(TTestIndicator(i));

    // A connected link is dropped before ConnectToBT, so each test starts on a fresh connection.
    // FModeTest is still false at this point; it is set only after the reconnect.
    if (ConnectToBT) {
        if (FLink && FLink->state() == TPumpLink::State::Connected)
            FLink->disconnectFromPump();
        ConnectToBT();
    }

    FModeTest = true;
    // An engine whose callback is still on the stack is freed once it has returned.
    if (FKelmorTest) {
        // FDepth above 0 means Start was reached from inside a callback of the current engine.
        // That engine is parked in FRetired for the reaper instead of being destroyed under its
        // own call.
        if (FDepth > 0) {
            FRetired.push_back(std::move(FKelmorTest));
            FReaper->start();
        } else {
            FKelmorTest.reset();
        }
    }
    FKelmorTest = std::make_unique<TKelmorTest>();
    TKelmorTest* e = FKelmorTest.get();
    e->setBTClient(FLink);
    // Each callback captures this run number. For example, an answer of run 3 that arrives after
    // Start has made FRun 4 is dropped by step.
    const int run = ++FRun;
    e->OnTestMode = [this, run](bool value) { step(run, [&] { OnTestMode(value); }); };
    e->OnSoftwareConformity = [this, run](int value) { step(run, [&] { OnSoftwareConformity(value); }); };
    e->OnCompressorSettings = [this, run] { step(run, [&] { OnCompressorSettings(); }); };
    e->OnCommunication = [this, run](int value) { step(run, [&] { OnCommunication(value); }); };
    e->OnSupportSettings = [this, run] { step(run, [&] { OnSupportSettings(); }); };
    e->OnSupportSettingsVersion = [this, run] { step(run, [&] { OnSupportSettingsVersion(); }); };
    e->OnDistributorIndex = [this, run](int value) { step(run, [&] { OnDistributorIndex(value); }); };
    e->OnPressure = [this, run](double value) { step(run, [&] { OnPressure(value); }); };
    // The workers report only successes here, which need nothing.
    e->OnPumpState = [](TOrder, bool) {};
    // bindTimeOut reads FRun, so it must come after the increment above; an earlier call would
    // bind the old run and every time-out would be dropped.
    bindTimeOut(&TTestSequence::OnTimeOut);

    FStep = TTestStep::DetectTestMode;
    phase(TTestPhase::Detecting);
    e->DetectTestMode();
}

template <typename Fn> void TTestSequence::step(int run, Fn&& fn)
{
    // Callbacks of an older run, or those arriving after the test ended, are ignored.
    if (run != FRun || !FModeTest)
        return;
    // Before test mode is confirmed, the watchdog is not started here; only the engine's own
    // time-out covers detection.
    if (FTestMode)
        FTimerTest->start(); // every answer restarts the watchdog
    // The guard's destructor lowers FDepth however fn returns. This keeps Start and the reaper
    // from freeing an engine that is still inside a callback.
    ++FDepth;
    struct Depth
    {
        int& depth;
        ~Depth() { --depth; }
    } depth{FDepth};
    std::forward<Fn>(fn)();
}

bool TTestSequence::settle()
{
    // A read is started once the command before it has been answered: two
    // workers polling together can take each other's answer, and the one
    // robbed would end the test as if the pump had stopped answering.
    FKelmorTest->WaitOrderThread();
    // The run may have ended while the worker was awaited, for example by a time-out or a
    // disconnect.
    return running();
}

bool TTestSequence::PassiveSleep(int64_t delay)
{
    // If the run number changed or the test stopped during the pause, the caller gets false and
    // must drop the rest of its step.
    const int run = FRun;
    TKelmorTest::PassiveSleep(delay, 20);
    return run == FRun && running();
}

// ---------------------------------------------------------------- steps

void TTestSequence::OnTestMode(bool)
{
    // Repeated test-mode answers are ignored, and the callback is unbound below so that no more
    // are delivered.
    if (FTestMode)
        return;
    FTestMode = true;
    log(QStringLiteral("Mode test détecté"));
    if (FView)
        FView->showResultPage();
    animate(TTestIndicator::SoftVersion);
    animate(TTestIndicator::CompressorSummary);
    animate(TTestIndicator::SupportSummary);
    FKelmorTest->OnTestMode = nullptr;
    // A pump that stops answering before the distributor check is reported too.
    bindTimeOut(&TTestSequence::OnTimeOutEarly);
    FTimerTest->start();
    FStep = TTestStep::CheckSoftware;
    phase(TTestPhase::Versions);
    FKelmorTest->StartSoftwareConformity();
}

void TTestSequence::OnSoftwareConformity(int)
{
    log(QStringLiteral("SoftwareConformity Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    // The newest software version is written into the record whatever the verdict, so the file
    // always shows what the pump was compared with.
    const bool conform = TestLimits::softwareConform(r.actualSoftVersion);
    r.newestSoftVersion = TestLimits::newestSoftVersion();
    r.softVersionTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::CompressorSummary, false);
    mark(TTestIndicator::SoftVersion, conform);
    check(TTestCheck::Software, r.actualSoftVersion, TestLimits::acceptedSoftVersions().join(u' '), conform);
    animate(TTestIndicator::CompParamVersion);
    FStep = TTestStep::CheckCompressorSettings;
    FKelmorTest->StartCompressorSettings();
}

void TTestSequence::OnCompressorSettings()
{
    log(QStringLiteral("OnCompressorSettings Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    const bool conform = TestLimits::compParamConform(r.actualCompParamVersion);
    r.newestCompParamVersion = TestLimits::newestCompParamVersion();
    r.compParamVersionTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::CompressorSummary, false);
    mark(TTestIndicator::CompParamVersion, conform);
    check(TTestCheck::CompressorSettings, r.actualCompParamVersion, TestLimits::acceptedCompParamVersions().join(u' '),
          conform);
    animate(TTestIndicator::MatCom);
    FStep = TTestStep::CheckMattressLink;
    FKelmorTest->StartCommunication();
}

void TTestSequence::OnCommunication(int)
{
    log(QStringLiteral("OnCommunication Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    // The mattress settings are preset to not conform. If the link check fails, their check never
    // runs and this verdict stands.
    r.matParamVersionTestConformity = QStringLiteral("0");
    bool number = false;
    // The error count comes back as text. Text that is not a number becomes -1 for
    // mattressLinkConform; "2", for example, becomes 2 and is shown against the limit "<= 3".
    int errors = r.comErrorNb.toInt(&number);
    if (!number)
        errors = -1;
    const bool conform = TestLimits::mattressLinkConform(errors);
    r.matComTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::SupportSummary, false);
    mark(TTestIndicator::MatCom, conform);
    check(TTestCheck::MattressLink, r.comErrorNb, QStringLiteral("<= %1").arg(TestLimits::maxComErrors), conform);
    // A failed link skips the mattress type and version reads and goes straight to the distributor
    // check.
    if (conform) {
        animate(TTestIndicator::MatParamVersion);
        FStep = TTestStep::ReadMattressType;
        FKelmorTest->StartSupportSettings();
    } else {
        startDistributorCheck();
    }
}

void TTestSequence::OnSupportSettings()
{
    log(QStringLiteral("OnSupportSetting Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    // The record's newest mattress version is "-1" for a mattress type that has none; only a type
    // with a version goes on to read the pump's version.
    if (r.newestMatParamVersion != QLatin1String("-1")) {
        FStep = TTestStep::CheckMattressSettings;
        FKelmorTest->StartSupportSettingsVersion();
        return;
    }
    // A mattress type without a known version cannot be checked: the mattress
    // settings are not conform and the test goes on, as after a failed link.
    r.matParamVersionTestConformity = QStringLiteral("0");
    log(QStringLiteral("Type de support inconnu : ") + r.matType +
        QStringLiteral(" => paramètrage support non conforme"));
    mark(TTestIndicator::SupportSummary, false);
    mark(TTestIndicator::MatParamVersion, false);
    // The mattress type itself is shown as the measured value, with an empty limit, because there
    // is no version to compare it with.
    check(TTestCheck::MattressSettings, r.matType, QString(), false);
    startDistributorCheck();
}

void TTestSequence::OnSupportSettingsVersion()
{
    log(QStringLiteral("OnSupportSettingsVersion Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    const bool conform = TestLimits::matParamConform(r.matType, r.actualMatParamVersion);
    r.matParamVersionTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::SupportSummary, false);
    mark(TTestIndicator::MatParamVersion, conform);
    check(TTestCheck::MattressSettings, r.actualMatParamVersion,
          TestLimits::acceptedMatParamVersions(r.matType).join(u' '), conform);
    startDistributorCheck();
}

void TTestSequence::bindTimeOut(void (TTestSequence::*handler)())
{
    const int run = FRun;
    // The handler is bound to the run that is current now and is called through step, like every
    // other engine callback.
    FKelmorTest->OnTimeOut = [this, run, handler] { step(run, [&] { (this->*handler)(); }); };
}

void TTestSequence::unbindTimeOut()
{
    // Without an engine, there is nothing to unbind.
    if (FKelmorTest)
        FKelmorTest->OnTimeOut = nullptr;
}
