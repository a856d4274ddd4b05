/*
 * Ends a run of the guided pump test in each of the ways it can stop: normal completion, the stop
 * button, an interruption, a pump that never confirms test mode or stops answering, and a lost
 * Bluetooth link. Each ending clears the run flags (FModeTest, FTestMode, FDisconnectBound), stops
 * the watchdog timer and settles the indicator rows. It also re-enables the start button and
 * finishes through finished(), which returns the step to idle and reports the outcome to the view.
 * The helpers at the end keep FIndicators in step with the view and do nothing on the view when
 * none is attached. StopTest acts only while FTestMode is still set, so callers run it before
 * clearing that flag.
 */
#include "Clock.h"
#include "EngineLog.h"
#include "FileIo.h"
#include "KelmorTest.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSequence.h"
#include "UsageStats.h"

#include <QDir>
#include <QTimer>

#include <exception>

// How a run of the guided test ends (completed, stopped, timed out, lost), the
// verdicts and the result file it leaves, and what the view is told meanwhile.

namespace {

// Longest virtual time each phase, and what follows it, may still take.
int64_t remainingAfter(TTestPhase phase)
{
    // Upper bounds in milliseconds per phase, indexed by TTestPhase; the time left is the sum from
    // the given phase to the last one. For the last entry alone the result is 36000; starting one
    // phase earlier gives 31000 + 36000 = 67000.
    static const int64_t phaseMs[TestPhaseCount] = {
        31000, 4 * 60000, TestLimits::distributorCheckMs, 10000, TestLimits::maxInflateMs, 31000, 36000};
    int64_t total = 0;
    for (int i = int(phase); i < TestPhaseCount; ++i)
        total += phaseMs[i];
    return total;
}

} // namespace

void TTestSequence::EndTest(TTestOutcome outcome)
{
    log(QStringLiteral("Fin du test"));
    if (FView)
        FView->setTestWarningVisible(false);
    FDisconnectBound = false;
    FTestMode = false;
    FTimerTest->stop();

    const TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    const QLatin1String zero("0");
    // A check counts as failed only when its field holds the text "0"; any other value counts as
    // passed. The run is OK only when both summaries pass.
    FCompressorConform = r.softVersionTestConformity != zero && r.compParamVersionTestConformity != zero &&
                         r.distributorTestConformity != zero && r.pumpTestConformity != zero;
    FSupportConform = r.matComTestConformity != zero && r.matParamVersionTestConformity != zero &&
                      r.inflateTestConformity != zero && r.leakTestConformity != zero;
    mark(TTestIndicator::CompressorSummary, FCompressorConform);
    mark(TTestIndicator::SupportSummary, FSupportConform);
    // Rows still waiting for a check that will not run now stop moving.
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (FIndicators[i] == TIndicatorState::Animated)
            mark(TTestIndicator(i), false);
    const bool ok = FCompressorConform && FSupportConform;

    if (FView)
        FView->setStartEnabled(true);
    // With FTestError set, the pump is not sent Reboot and no file is saved; the reaper is started
    // instead.
    if (!FTestError)
        FKelmorTest->SendOrder(TOrder::Reboot);
    FModeTest = false;
    if (FTestError)
        startReaper();
    if (!FTestError) {
        // SaveTestResult assigns FLastFile only on success, so the statistic and the failure
        // message below are given only when FLastFile is non-empty.
        SaveTestResult();
        if (!FLastFile.isEmpty()) {
            if (ok) {
                stat(QStringLiteral("TEST OK"));
            } else {
                stat(QStringLiteral("TEST FAILED"));
                message(QStringLiteral("StrTestFailed"));
            }
        }
    }
    busy(false);
    finished(outcome);
}

void TTestSequence::SaveTestResult()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString fileName;
    QString error;
    try {
        // With a pump name the prefix is "Test-" + name + "-", e.g. "Test-P12-" for a pump named
        // P12; with no name the default test prefix is used.
        const QString prefix =
            PumpName.isEmpty() ? getPrefixeTestFilename() : QStringLiteral("Test-") + PumpName + u'-';
        // A configured SaveDir is made absolute and given a trailing slash; an empty SaveDir falls
        // back to the application data folder.
        const QString folder = SaveDir.isEmpty() ? GetDataAppDataDirectory() : QDir(SaveDir).absolutePath() + u'/';
        fileName = DatedFileName(folder, prefix, getExtensionTestFilename(), now);
        FKelmorTest->TestResult.writeFile(fileName);
        // Reached only after writeFile returned, so a write that throws leaves FLastFile at its
        // previous value.
        FLastFile = fileName;
        log(QStringLiteral("Fichier de test enregistré : ") + fileName);
    } catch (const std::exception& failure) {
        // The technician must hear that the result is not kept.
        error = QString::fromUtf8(failure.what());
        log(QStringLiteral("Echec de l'enregistrement du test : ") + error);
    }
    // The view gets an empty error text on success and the exception text on failure.
    if (FView)
        FView->resultSaved(FLastFile, error);
}

void TTestSequence::StopTest()
{
    // Does nothing unless the pump is in test mode, which is why callers must call it before
    // clearing FTestMode.
    if (!FTestMode || !FKelmorTest)
        return;
    TKelmorTest* e = FKelmorTest.get();
    // Its own orders must not start the time-out handlers again.
    e->OnTimeOut = nullptr;
    // The compressor-off order is awaited before Reboot, so the pump leaves test mode with its
    // compressor stopped.
    try {
        e->StartPumpOff();
        e->WaitOrderThread();
        e->SendOrder(TOrder::Reboot);
    } catch (...) {
        // Whichever order failed above, a bare Reboot is still tried so the pump can leave test
        // mode.
        try {
            e->SendOrder(TOrder::Reboot);
        } catch (...) {
            // The pump is out of reach: the window goes on; the pump leaves test
            // mode by itself once it is restarted.
            log(QStringLiteral("Impossible d'envoyer l'ordre Reboot"));
        }
    }
}

void TTestSequence::Interrupt()
{
    // Guarded by FModeTest rather than FTestMode: a run still waiting for test mode can be
    // interrupted, but only a confirmed one gets the stop orders below.
    if (!FModeTest || !FKelmorTest)
        return;
    log(QStringLiteral("Test interrompu"));
    TKelmorTest* e = FKelmorTest.get();
    FTimerTest->stop();
    FDisconnectBound = false;
    // Callbacks are cleared before the order thread stops, so no callback fires into the sequence
    // during the teardown.
    unbindCallbacks();
    e->StopThread();
    if (FTestMode) {
        // As the stop button leaves it: compressor and distributor off, then out of test mode.
        try {
            e->StartPumpOff();
            e->WaitOrderThread();
            e->StartDistributorOff();
            e->WaitOrderThread();
            e->SendOrder(TOrder::Reboot);
        } catch (...) {
            log(QStringLiteral("Impossible d'envoyer l'ordre Reboot"));
        }
    }
    busy(false);
    FModeTest = false;
    FTestMode = false;
    abortRows();
    startReaper();
    if (FView)
        FView->setStartEnabled(true);
    finished(TTestOutcome::Interrupted);
}

void TTestSequence::OnTimeOut()
{
    // The pump never confirmed test mode.
    FDisconnectBound = false;
    busy(false);
    unbindTimeOut();
    FModeTest = false;
    if (FView) {
        FView->setStartEnabled(true);
        FView->showPlainMessage(QStringLiteral("Le mode test n'a pas été détecté : veuillez refaire la manipulation."));
    }
    startReaper();
    finished(TTestOutcome::TestModeNotDetected);
}

void TTestSequence::abort(TTestOutcome outcome, const QString& key)
{
    // The pump stopped answering before the pressure checks.
    FDisconnectBound = false;
    busy(false);
    unbindTimeOut();
    FTimerTest->stop();
    // StopTest runs before FTestMode is cleared, since it returns at once when that flag is false.
    StopTest();
    FModeTest = false;
    FTestMode = false;
    abortRows();
    startReaper();
    message(key);
    finished(outcome);
}

void TTestSequence::OnTimeOutEarly()
{
    log(QStringLiteral("Le compresseur ne répond pas => test interrompu"));
    abort(TTestOutcome::NoResponse, QStringLiteral("StrDeviceNotResponding"));
}

void TTestSequence::OnTimeOutOrder()
{
    abort(TTestOutcome::NoResponse, QStringLiteral("StrDeviceNotResponding"));
}

void TTestSequence::OnCriticalTimeOut()
{
    // An order of the pressure checks went unanswered: the run ends in error.
    FTestError = true;
    unbindTimeOut();
    StopTest();
    EndTest(TTestOutcome::CommunicationError);
    message(QStringLiteral("StrCommError"));
}

void TTestSequence::OnTimerTest()
{
    // The watchdog fired; it is stopped first so it does not fire again during the teardown.
    FTimerTest->stop();
    log(QStringLiteral("Le compresseur ne répond plus => arrêt du test"));
    FKelmorTest->StopThread();
    // With FTestError set, EndTest still computes both summaries from the results received so far,
    // but sends no Reboot and saves no file.
    FTestError = true;
    EndTest(TTestOutcome::Locked);
    message(QStringLiteral("StrLockedDevice"));
}

void TTestSequence::BTClientDisconnect()
{
    // Every ending path in this file clears FDisconnectBound, so a disconnect arriving after the
    // run ended is ignored.
    if (!FDisconnectBound)
        return;
    log(QStringLiteral("=====> Déconnexion"));
    // The disconnect is logged even outside test mode, but only a run in test mode is torn down.
    if (!FTestMode || !FKelmorTest)
        return;
    FTimerTest->stop();
    unbindCallbacks();
    FKelmorTest->StopThread();
    // Unlike abortRows, every row is marked not conform here, including rows that already had a
    // verdict.
    for (int i = 0; i < TestIndicatorCount; ++i)
        mark(TTestIndicator(i), false);
    FModeTest = false;
    FTestMode = false;
    FDisconnectBound = false;
    busy(false);
    if (FView)
        FView->setTestWarningVisible(false);
    startReaper();
    message(QStringLiteral("StrConnectionLost"));
    finished(TTestOutcome::ConnectionLost);
}

void TTestSequence::abortRows()
{
    // Only rows still animated are settled; rows that already have a verdict keep it.
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (FIndicators[i] == TIndicatorState::Animated)
            mark(TTestIndicator(i), false);
    if (FView)
        FView->setTestWarningVisible(false);
}

void TTestSequence::unbindCallbacks()
{
    // Clears each TKelmorTest callback the sequence uses; FKelmorTest must be set, which both
    // callers check beforehand.
    TKelmorTest* e = FKelmorTest.get();
    e->OnTestMode = nullptr;
    e->OnTimeOut = nullptr;
    e->OnSoftwareConformity = nullptr;
    e->OnCompressorSettings = nullptr;
    e->OnCommunication = nullptr;
    e->OnSupportSettings = nullptr;
    e->OnSupportSettingsVersion = nullptr;
    e->OnDistributorIndex = nullptr;
    e->OnPressure = nullptr;
    e->OnPumpState = nullptr;
}

// ---------------------------------------------------------------- helpers

void TTestSequence::startReaper()
{
    // Starting only when inactive keeps a pending reaper from being pushed back, since start() on
    // a running QTimer restarts it.
    if (!FReaper->isActive())
        FReaper->start();
}

void TTestSequence::setIndicator(TTestIndicator which, TIndicatorState state)
{
    // FIndicators mirrors the view so abortRows and EndTest can find the rows still animated.
    FIndicators[int(which)] = state;
    if (FView)
        FView->setIndicator(which, state);
}

void TTestSequence::mark(TTestIndicator which, bool conform)
{
    setIndicator(which, conform ? TIndicatorState::Conform : TIndicatorState::NotConform);
}

void TTestSequence::animate(TTestIndicator which)
{
    setIndicator(which, TIndicatorState::Animated);
}

void TTestSequence::hide(TTestIndicator which)
{
    setIndicator(which, TIndicatorState::Hidden);
}

void TTestSequence::phase(TTestPhase which)
{
    // The view receives the phase together with the worst-case time still to run, taken from
    // remainingAfter.
    if (FView)
        FView->phaseChanged(which, remainingAfter(which));
}

void TTestSequence::check(TTestCheck which, const QString& measured, const QString& limit, bool conform)
{
    if (FView)
        FView->checkDone(which, measured, limit, conform);
}

void TTestSequence::message(const QString& key)
{
    if (FView)
        FView->showMessage(key);
}

void TTestSequence::busy(bool on)
{
    if (FView)
        FView->setBusy(on);
}

void TTestSequence::log(const QString& line)
{
    EngineLog::general(line);
}

void TTestSequence::stat(const QString& action)
{
    try {
        // Without settings the statistic is recorded under user 0.
        AddStat(KelmorSettings != nullptr ? KelmorSettings->UserID() : 0, action, QString());
    } catch (const std::exception& failure) {
        // The line stays pending and goes out with the next one.
        log(QStringLiteral("Statistique en attente : ") + QString::fromUtf8(failure.what()));
    }
}

void TTestSequence::finished(TTestOutcome outcome)
{
    // FStep is reset whether or not a view is attached.
    FStep = TTestStep::Idle;
    if (FView)
        FView->testFinished(outcome);
}
