/*
 * Carries the guided test from the distributor check to its end, one step per engine answer.
 * OnDistributorIndex and OnPressure dispatch on FStep; each handler fills the engine's result
 * record, sends the next engine order and moves FStep on, so FStep is the state they all share.
 * The distributor is timed from an index 0 to the next index 1. The pump, inflate, leak and
 * deflate checks then compare pressure reads taken before and after pumping, pausing or running
 * the distributor. A failing check marks the pictures it affects as not conform and calls EndTest.
 * When PassiveSleep or settle returns false, the handler stops, because the run ended during the
 * wait.
 */
#include "Clock.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "TestSequence.h"

#include <QTimer>

// The checks of the guided test that take several answers: the distributor's
// cycle, then the pump, inflate, leak and deflate checks on pressure reads.

namespace {

QString pressure(double value)
{
    // Pressures are written in the record's own text form, which the limits later read back.
    return TKelmorTestFileStructure::pressureText(value);
}

} // namespace

int TTestSequence::stepNumber(TTestStep first, TTestStep last) const
{
    // Relies on the enum order of TTestStep. For example, with FStep at DistributorWaitCycleEnd,
    // the range from DistributorWaitIndexHigh gives 2; a step outside first..last gives -1.
    return FStep >= first && FStep <= last ? int(FStep) - int(first) : -1;
}

// ---------------------------------------------------------------- distributor

void TTestSequence::startDistributorCheck()
{
    FStep = TTestStep::DistributorWaitIndexHigh;
    animate(TTestIndicator::Distributor);
    // The start time is kept as an unsigned 32-bit value, so the elapsed time computed from it
    // stays right even if the clock value wraps.
    FDistributorStartTime = uint32_t(TClock::now());
    phase(TTestPhase::Distributor);
    FKelmorTest->StartDistributor();
}

void TTestSequence::OnDistributorIndex(int value)
{
    log(QStringLiteral("Distributeur Index étape : ") +
        QString::number(stepNumber(TTestStep::DistributorWaitIndexHigh, TTestStep::DistributorJudge)));
    // From the first index answer on, an engine time-out goes to OnTimeOutOrder.
    bindTimeOut(&TTestSequence::OnTimeOutOrder);
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    // Unsigned subtraction gives the true elapsed time across a wrap; for example, a start of
    // 4294967000 and a now of 500 give 796 ms.
    const int64_t elapsed = int64_t(uint32_t(TClock::now()) - FDistributorStartTime);
    // Past 80 s the distributor fails, and so do the compressor verdict and the pump and leak
    // pictures, because their checks will not run.
    if (elapsed > TestLimits::distributorCheckMs) {
        // The index reads are too slow, or the index never turns.
        log(QStringLiteral("Le test du distributeur est trop long => problème de lecture d'index ?"));
        r.distributorTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::Distributor, TTestIndicator::CompressorSummary,
                                     TTestIndicator::Pump, TTestIndicator::CompressorLeak, TTestIndicator::SupportLeak})
            mark(which, false);
        check(
            TTestCheck::Distributor, QStringLiteral("> %1 s").arg(TestLimits::distributorCheckMs / 1000),
            QStringLiteral("%1-%2 s").arg(TestLimits::minDistributorMs / 1000).arg(TestLimits::maxDistributorMs / 1000),
            false);
        EndTest();
        return;
    }
    // After the distributor has been stopped, the next index answer serves only to trigger the
    // verdict.
    if (FStep == TTestStep::DistributorJudge)
        judgeDistributor();
    else
        distributorIndexRead(value);
}

void TTestSequence::distributorIndexRead(int index)
{
    // The distributor is kept running while its index is read again and again;
    // the time from index 0 to the next index 1 is one cycle.
    TKelmorTest* e = FKelmorTest.get();
    const QString indexLine = QStringLiteral("DistributorIndex vaut %1 => création d'un thread pour envoyer l'ordre "
                                             "DistributorIndex")
                                  .arg(index);
    log(QStringLiteral("Envoi ordre DistributorOn"));
    e->StartDistributorOn();
    // FRunOnMs is measured from the cycle start, not from the cycle end, and is taken before the
    // 200 ms pause.
    if (FStep == TTestStep::DistributorRunOn)
        FRunOnMs = int(TClock::now()) - FCycleStart;
    if (!PassiveSleep(200))
        return;
    switch (FStep) {
    case TTestStep::DistributorWaitIndexHigh:
        // Waits for index 1 first, so the timed cycle starts at a clean change from 1 to 0 rather
        // than partway through an index-0 stretch.
        if (index == 1) {
            log(QStringLiteral("DistributorIndex vaut 1 => prochaine étape 1"));
            FStep = TTestStep::DistributorWaitCycleStart;
        } else {
            log(indexLine);
        }
        break;
    case TTestStep::DistributorWaitCycleStart:
        if (index == 0) {
            log(QStringLiteral("DistributorIndex vaut 0 => prochaine étape 2"));
            FCycleStart = int(TClock::now());
            FStep = TTestStep::DistributorWaitCycleEnd;
        } else {
            log(indexLine);
        }
        break;
    case TTestStep::DistributorWaitCycleEnd:
        if (index == 1) {
            log(QStringLiteral("DistributorIndex vaut 1 => prochaine étape 3"));
            FCycleEnd = int(TClock::now());
            // For example, a cycle start at 10000 and a cycle end at 44200 give FCycleMs 34200.
            FCycleMs = FCycleEnd - FCycleStart;
            FStep = TTestStep::DistributorRunOn;
        } else {
            log(indexLine);
        }
        break;
    case TTestStep::DistributorRunOn:
        // Once FRunOnMs passes 1000 ms, the last DistributorOn is awaited before DistributorOff,
        // so the two orders do not compete for answers.
        if (FRunOnMs > 1000) {
            log(QStringLiteral("Arrêt du distributeur."));
            if (!settle())
                return;
            e->StartDistributorOff();
            if (!PassiveSleep(200))
                return;
            log(QStringLiteral("Prochaine étape 4."));
            FStep = TTestStep::DistributorJudge;
        }
        log(indexLine);
        break;
    default:
        break;
    }
    // Not held back for the DistributorOn answer: an answer the index worker's
    // pass meets first is kept for the worker that waits for it.
    e->StartDistributor();
}

void TTestSequence::judgeDistributor()
{
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    log(QStringLiteral("Vérification de la conformité"));
    // The record keeps whole seconds (34200 ms becomes "34"), while the view is shown the
    // milliseconds.
    r.distributorTime = QString::number(FCycleMs / 1000);
    r.minDistributorTime = QString::number(TestLimits::minDistributorMs / 1000);
    r.maxDistributorTime = QString::number(TestLimits::maxDistributorMs / 1000);
    log(QStringLiteral("Valeur mesurée : ") + QString::number(FCycleMs));
    // The watchdog is restarted, because the verdict and the pump check start after a long stretch
    // of index polling.
    FTimerTest->start();
    const bool conform = TestLimits::distributorConform(FCycleMs);
    if (!conform) {
        log(QStringLiteral("Distributeur non Conforme"));
        r.distributorTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::CompressorSummary, TTestIndicator::Pump,
                                     TTestIndicator::CompressorLeak, TTestIndicator::SupportLeak})
            mark(which, false);
    } else {
        log(QStringLiteral("Distributeur conforme"));
        r.distributorTestConformity = QStringLiteral("1");
    }
    mark(TTestIndicator::Distributor, conform);
    check(TTestCheck::Distributor, QStringLiteral("%1 ms").arg(FCycleMs),
          QStringLiteral("%1-%2 ms").arg(TestLimits::minDistributorMs).arg(TestLimits::maxDistributorMs), conform);
    // A distributor that is not conform ends the test; the pump, leak and deflate checks are
    // skipped.
    if (!conform) {
        EndTest();
        return;
    }
    startPumpCheck();
}

// ---------------------------------------------------------------- pressure checks

void TTestSequence::startPumpCheck()
{
    log(QStringLiteral("Démarrage du test pompe"));
    animate(TTestIndicator::Pump);
    // From the pump check on, an engine time-out is handled by OnCriticalTimeOut.
    bindTimeOut(&TTestSequence::OnCriticalTimeOut);
    FStep = TTestStep::PumpReadPressureBefore;
    phase(TTestPhase::Pump);
    FKelmorTest->StartPumpTest();
}

void TTestSequence::OnPressure(double value)
{
    const int pumpStep = stepNumber(TTestStep::PumpReadPressureBefore, TTestStep::PumpDone);
    log(QStringLiteral("OnPressure (pompe) calback étape : ") + QString::number(pumpStep));
    // A pressure answer is routed by the check whose steps FStep falls within. An answer outside
    // all of them is only logged.
    if (pumpStep != -1)
        pumpPressureRead(value);
    else if (stepNumber(TTestStep::InflateStartPump, TTestStep::InflateWatchPressure) != -1)
        inflatePressureRead(value);
    else if (stepNumber(TTestStep::LeakReadPressureBefore, TTestStep::LeakReadPressureAfter) != -1)
        leakPressureRead(value);
    else if (stepNumber(TTestStep::DeflateReadPressureBefore, TTestStep::DeflateReadPressureAfter) != -1)
        deflatePressureRead(value);
}

void TTestSequence::pumpPressureRead(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test pompe étape : ") +
        QString::number(stepNumber(TTestStep::PumpReadPressureBefore, TTestStep::PumpDone)));
    // The verdict is preset to "0", so a run that ends before the second read leaves the pump not
    // conform.
    r.pumpTestConformity = QStringLiteral("0");
    r.minDeltaPressure = QString::number(TestLimits::minDeltaPressure);
    if (FStep == TTestStep::PumpReadPressureBefore) {
        log(QStringLiteral("Pression mesurée : ") + pressure(p));
        r.pressureBeforePump = pressure(p);
        FStep = TTestStep::PumpReadPressureAfter;
        log(QStringLiteral("Envoi de l'ordre : PumpOn"));
        // The pump runs for about 800 ms before the second read. settle waits for the PumpOn
        // answer first, so the pressure read does not take it.
        e->StartPumpOn();
        if (!PassiveSleep(800) || !settle())
            return;
        e->StartPressure();
        return;
    }
    // PumpDone and any later pressure answer of this check are ignored.
    if (FStep != TTestStep::PumpReadPressureAfter)
        return;
    log(QStringLiteral("Pression mesurée : ") + pressure(p));
    r.pressureAfterPump = pressure(p);
    FStep = TTestStep::PumpDone;
    log(QStringLiteral("Envoie de l'ordre : PumpOff"));
    e->StartPumpOff();
    // delta is after minus before. For example, "10.0" before and "13.5" after give 3.5, shown
    // against ">= 2".
    const double delta = TestLimits::pressureDifference(r.pressureAfterPump, r.pressureBeforePump);
    r.deltaPressure = pressure(delta);
    log(QStringLiteral("delta Pression : ") + r.deltaPressure);
    const bool conform = TestLimits::pumpConform(delta);
    if (conform) {
        log(QStringLiteral("Pompe conforme"));
        r.pumpTestConformity = QStringLiteral("1");
    } else {
        log(QStringLiteral("Pompe non conforme"));
        r.pumpTestConformity = QStringLiteral("0");
        mark(TTestIndicator::CompressorSummary, false);
    }
    mark(TTestIndicator::Pump, conform);
    check(TTestCheck::Pump, TestLimits::shownPressure(r.deltaPressure),
          QStringLiteral(">= %1").arg(TestLimits::minDeltaPressure), conform);
    // The inflate and leak checks run only when both the distributor and the pump are conform.
    if (r.distributorTestConformity != QLatin1String("1") || r.pumpTestConformity != QLatin1String("1")) {
        EndTest();
        return;
    }
    animate(TTestIndicator::CompressorLeak);
    animate(TTestIndicator::SupportLeak);
    if (!PassiveSleep(200) || !settle())
        return;
    log(QStringLiteral("Test de gonflage"));
    log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test gonflage)"));
    FStep = TTestStep::InflateStartPump;
    phase(TTestPhase::Inflate);
    e->StartInflateTest();
}

void TTestSequence::inflatePressureRead(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    // The inflate limit is shown and recorded in whole seconds: 300000 ms becomes "300".
    const QString maxInflate = QString::number(TestLimits::maxInflateMs / 1000);
    log(QStringLiteral("Test gonflage pompe étape : ") +
        QString::number(stepNumber(TTestStep::InflateStartPump, TTestStep::InflateWatchPressure)));
    r.maxInflateTime = maxInflate;
    // The first answer only starts the pump and its timer; from then on, each pressure read is
    // judged in InflateWatchPressure.
    if (FStep == TTestStep::InflateStartPump) {
        FInflateStart = int(TClock::now());
        log(QStringLiteral("Envoie de l'ordre PumpOn"));
        e->StartPumpOn();
        if (!PassiveSleep(200) || !settle())
            return;
        FStep = TTestStep::InflateWatchPressure;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure"));
        e->StartPressure();
        return;
    }
    const int64_t elapsed = int64_t(int(TClock::now()) - FInflateStart);
    log(QStringLiteral("Delta test gonflage :  %1 pression mesurée : %2").arg(elapsed).arg(pressure(p)));
    bool stop = false;
    // Pumping stops when it has run longer than maxInflateMs or when the pressure goes above 70.
    // Either condition ends the watch once the pause below is over.
    if (elapsed > TestLimits::maxInflateMs) {
        log(QStringLiteral("Temps de gonflage atteint => arrêt de la pompe"));
        e->StartPumpOff();
        stop = true;
    }
    if (p > TestLimits::inflateStopPressure) {
        log(QStringLiteral("Pression trop forte (>%1) => arrêt de la pompe").arg(TestLimits::inflateStopPressure));
        e->StartPumpOff();
        stop = true;
    }
    r.inflateTime = QString::number(elapsed / 1000);
    const QString limit = QStringLiteral("<= %1 s").arg(maxInflate);
    // The check fails only beyond inflateFailMs, a larger limit than maxInflateMs, which only
    // stops the pump.
    if (elapsed > TestLimits::inflateFailMs) {
        log(QStringLiteral("Test gonflage non conforme"));
        r.inflateTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::CompressorSummary, TTestIndicator::SupportSummary,
                                     TTestIndicator::SupportLeak, TTestIndicator::CompressorLeak})
            mark(which, false);
        check(TTestCheck::Inflate, r.inflateTime + QStringLiteral(" s"), limit, false);
        EndTest();
        return;
    }
    log(QStringLiteral("Test gonflage conforme"));
    // The verdict is set to "1" on every read that has not failed. It is reported to the view only
    // when pumping stops.
    r.inflateTestConformity = QStringLiteral("1");
    if (!PassiveSleep(200))
        return;
    if (stop) {
        check(TTestCheck::Inflate, r.inflateTime + QStringLiteral(" s"), limit, true);
        log(QStringLiteral("Test gonflage Terminé => passage au test de fuite"));
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test fuite)"));
        FStep = TTestStep::LeakReadPressureBefore;
        phase(TTestPhase::Leak);
        e->StartLeakTest();
    } else {
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test gonflage)"));
        e->StartPressure();
    }
}

void TTestSequence::leakPressureRead(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test fuite étape : ") +
        QString::number(stepNumber(TTestStep::LeakReadPressureBefore, TTestStep::LeakReadPressureAfter)));
    r.maxLeakPressure = QString::number(TestLimits::maxLeakPressure);
    // The first read is followed by a 29.8 s pause with the pump off, so the second read shows how
    // much pressure was lost.
    if (FStep == TTestStep::LeakReadPressureBefore) {
        log(QStringLiteral("Pression initiale : ") + pressure(p));
        r.initialLeakPressure = pressure(p);
        log(QStringLiteral("Pause 30s"));
        if (!PassiveSleep(TestLimits::leakPauseMs))
            return;
        FStep = TTestStep::LeakReadPressureAfter;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test fuite)"));
        e->StartPressure();
        return;
    }
    log(QStringLiteral("Pression finale : ") + pressure(p));
    r.finalLeakPressure = pressure(p);
    // Initial minus final is the loss. For example, 40.0 then 30.0 give 10.0, shown against the
    // limit "<= 15".
    const double leak = TestLimits::pressureDifference(r.initialLeakPressure, r.finalLeakPressure);
    r.leakPressure = pressure(leak);
    const QString limit = QStringLiteral("<= %1").arg(TestLimits::maxLeakPressure);
    if (!TestLimits::leakConform(leak)) {
        log(QStringLiteral("Test fuite non conforme 2"));
        r.leakTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::CompressorSummary, TTestIndicator::CompressorLeak,
                                     TTestIndicator::SupportSummary, TTestIndicator::SupportLeak})
            mark(which, false);
        check(TTestCheck::Leak, TestLimits::shownPressure(r.leakPressure), limit, false);
        EndTest();
        return;
    }
    log(QStringLiteral("Test fuite conforme"));
    r.leakTestConformity = QStringLiteral("1");
    check(TTestCheck::Leak, TestLimits::shownPressure(r.leakPressure), limit, true);
    const QLatin1String one("1");
    // The deflate check runs only when all four earlier pressure and distributor verdicts in the
    // record are "1".
    if (r.distributorTestConformity == one && r.pumpTestConformity == one && r.inflateTestConformity == one &&
        r.leakTestConformity == one) {
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test degonflage)"));
        FStep = TTestStep::DeflateReadPressureBefore;
        phase(TTestPhase::Deflate);
        e->StartDeflateTest();
    } else {
        log(QStringLiteral("Test fuite non conforme 1"));
        mark(TTestIndicator::CompressorLeak, false);
        mark(TTestIndicator::SupportLeak, false);
        EndTest();
    }
}

void TTestSequence::deflatePressureRead(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test Deflate étape : ") +
        QString::number(stepNumber(TTestStep::DeflateReadPressureBefore, TTestStep::DeflateReadPressureAfter)));
    // The view is set busy on each deflate answer, because this step holds the sequence through a
    // 35 s pause.
    busy(true);
    r.minPressureDeflate = QString::number(TestLimits::minPressureDeflate);
    if (FStep == TTestStep::DeflateReadPressureBefore) {
        log(QStringLiteral("Test Deflate pression initiale : ") + pressure(p));
        r.pressureBeforeDeflate = pressure(p);
        log(QStringLiteral("Démarrage distributeur (pause 35s)"));
        // The distributor runs for 35 s to let the air out. The pressure is then read once its
        // stop order has been answered.
        e->StartDistributorOn();
        if (!PassiveSleep(TestLimits::deflateRunMs))
            return;
        log(QStringLiteral("Arrêt distributeur"));
        e->StartDistributorOff();
        if (!PassiveSleep(200) || !settle())
            return;
        FStep = TTestStep::DeflateReadPressureAfter;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test deflate)"));
        e->StartPressure();
        return;
    }
    log(QStringLiteral("Test Deflate pression finale : ") + pressure(p));
    r.pressureAfterDeflate = pressure(p);
    // Before minus after is the drop. For example, 40.0 then 30.0 give 10.0, shown against ">= 5".
    const double drop = TestLimits::pressureDifference(r.pressureBeforeDeflate, r.pressureAfterDeflate);
    r.pressureDeflate = pressure(drop);
    const bool conform = TestLimits::deflateConform(drop);
    if (!conform) {
        log(QStringLiteral("Test Deflate non conforme"));
        r.deflateTestConformity = QStringLiteral("0");
    } else {
        log(QStringLiteral("Test Deflate conforme"));
        r.deflateTestConformity = QStringLiteral("1");
    }
    // Only the deflate check marks the two leak pictures conform. Earlier checks can only mark
    // them not conform.
    mark(TTestIndicator::CompressorLeak, conform);
    mark(TTestIndicator::SupportLeak, conform);
    check(TTestCheck::Deflate, TestLimits::shownPressure(r.pressureDeflate),
          QStringLiteral(">= %1").arg(TestLimits::minPressureDeflate), conform);
    // The deflate check is the last check, so the run ends here whatever its verdict.
    EndTest();
}
