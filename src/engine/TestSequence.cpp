#include "TestSequence.h"

#include "Clock.h"
#include "EngineLog.h"
#include "FileIo.h"
#include "KelmorTest.h"
#include "Paths.h"
#include "PumpLink.h"
#include "Settings.h"
#include "UsageStats.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTimer>

#include <exception>
#include <utility>

// ---------------------------------------------------------------- sequence

namespace {

QString conformity(bool conform)
{
    return conform ? QStringLiteral("1") : QStringLiteral("0");
}

QString pressure(double value)
{
    return TKelmorTestFileStructure::pressureText(value);
}

// Longest virtual time each phase, and what follows it, may still take.
int64_t remainingAfter(TTestPhase phase)
{
    static const int64_t phaseMs[TestPhaseCount] = {31000, 4 * 60000, 80000, 10000, 300000, 31000, 36000};
    int64_t total = 0;
    for (int i = int(phase); i < TestPhaseCount; ++i)
        total += phaseMs[i];
    return total;
}

} // namespace

TTestSequence::TTestSequence(TPumpLink* link, ITestSequenceView* view, QObject* parent)
    : QObject(parent), FLink(link), FView(view), FTimerTest(new QTimer(this)), FReaper(new QTimer(this))
{
    FTimerTest->setSingleShot(true);
    FTimerTest->setInterval(TClock::realInterval(TestLimits::watchdogMs));
    connect(FTimerTest, &QTimer::timeout, this, [this] {
        if (running())
            OnTimerTest();
    });
    FReaper->setInterval(TClock::realInterval(50));
    connect(FReaper, &QTimer::timeout, this, [this] {
        // Orders of an ended test are stopped as they come: an order still on
        // its way (the leak start sends three in a row) must not reach the pump
        // nor hold the window.
        bool alive = false;
        auto reap = [&alive](TKelmorTest* engine) {
            if (engine && engine->OrderThreadAlive()) {
                engine->StopThread();
                alive = alive || engine->OrderThreadAlive();
            }
        };
        if (!FModeTest)
            reap(FKelmorTest.get());
        for (const auto& engine : FRetired)
            reap(engine.get());
        if (!alive && FDepth == 0) {
            FRetired.clear();
            FReaper->stop();
        }
    });
    if (FLink)
        connect(FLink, &TPumpLink::disconnected, this, &TTestSequence::BTClientDisconnect);
}

TTestSequence::~TTestSequence()
{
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
    return FKelmorTest ? FKelmorTest->Result() : TKelmorTestFileStructure();
}

bool TTestSequence::RouteData(const QByteArray& bytes)
{
    if (!FModeTest)
        return false;
    if (FKelmorTest && !bytes.isEmpty())
        FKelmorTest->PushData(bytes);
    return true;
}

// ---------------------------------------------------------------- start

void TTestSequence::Start()
{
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

    if (ConnectToBT) {
        if (FLink && FLink->state() == TPumpLink::State::Connected)
            FLink->disconnectFromPump();
        ConnectToBT();
    }

    FModeTest = true;
    // An engine whose callback is still on the stack is freed once it has returned.
    if (FKelmorTest) {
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
    bindTimeOut(&TTestSequence::OnTimeOut);

    phase(TTestPhase::Detecting);
    e->DetectTestMode();
}

template <typename Fn> void TTestSequence::step(int run, Fn&& fn)
{
    if (run != FRun || !FModeTest)
        return;
    if (FTestMode)
        FTimerTest->start(); // every answer restarts the watchdog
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
    return running();
}

bool TTestSequence::PassiveSleep(int64_t delay)
{
    const int run = FRun;
    TKelmorTest::PassiveSleep(delay, 20);
    return run == FRun && running();
}

// ---------------------------------------------------------------- steps

void TTestSequence::OnTestMode(bool)
{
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
    phase(TTestPhase::Versions);
    FKelmorTest->StartSoftwareConformity();
}

void TTestSequence::OnSoftwareConformity(int)
{
    log(QStringLiteral("SoftwareConformity Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    const bool conform = TestLimits::softwareConform(r.actualSoftVersion);
    r.newestSoftVersion = TestLimits::newestSoftVersion();
    r.softVersionTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::CompressorSummary, false);
    mark(TTestIndicator::SoftVersion, conform);
    check(TTestCheck::Software, r.actualSoftVersion, TestLimits::acceptedSoftVersions().join(u' '), conform);
    animate(TTestIndicator::CompParamVersion);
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
    FKelmorTest->StartCommunication();
}

void TTestSequence::OnCommunication(int)
{
    log(QStringLiteral("OnCommunication Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    r.matParamVersionTestConformity = QStringLiteral("0");
    bool number = false;
    int errors = r.comErrorNb.toInt(&number);
    if (!number)
        errors = -1;
    const bool conform = TestLimits::mattressLinkConform(errors);
    r.matComTestConformity = conformity(conform);
    if (!conform)
        mark(TTestIndicator::SupportSummary, false);
    mark(TTestIndicator::MatCom, conform);
    check(TTestCheck::MattressLink, r.comErrorNb, QStringLiteral("<= %1").arg(TestLimits::maxComErrors), conform);
    if (conform) {
        animate(TTestIndicator::MatParamVersion);
        FKelmorTest->StartSupportSettings();
    } else {
        startDistributorCheck();
    }
}

void TTestSequence::OnSupportSettings()
{
    log(QStringLiteral("OnSupportSetting Callback"));
    TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    if (r.newestMatParamVersion != QLatin1String("-1")) {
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

void TTestSequence::startDistributorCheck()
{
    FKelmorTest->DistStep = 0;
    animate(TTestIndicator::Distributor);
    FDistributorStartTime = uint32_t(TClock::now());
    phase(TTestPhase::Distributor);
    FKelmorTest->StartDistributor();
}

void TTestSequence::OnDistributorIndex(int value)
{
    TKelmorTest* e = FKelmorTest.get();
    log(QStringLiteral("Distributeur Index étape : ") + QString::number(e->DistStep));
    bindTimeOut(&TTestSequence::OnTimeOutOrder);
    TKelmorTestFileStructure& r = e->TestResult;
    const int64_t elapsed = int64_t(uint32_t(TClock::now()) - FDistributorStartTime);
    if (elapsed > TestLimits::distributorCheckMs) {
        // A9: the index reads are too slow (or the index never turns).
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
    if (e->DistStep == 4) {
        // A8
        log(QStringLiteral("Vérification de la conformité"));
        r.distributorTime = QString::number(e->DistributorTime / 1000);
        r.minDistributorTime = QStringLiteral("33");
        r.maxDistributorTime = QStringLiteral("35");
        log(QStringLiteral("Valeur mesurée : ") + QString::number(e->DistributorTime));
        FTimerTest->start();
        const bool conform = TestLimits::distributorConform(e->DistributorTime);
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
        check(TTestCheck::Distributor, QStringLiteral("%1 ms").arg(e->DistributorTime),
              QStringLiteral("%1-%2 ms").arg(TestLimits::minDistributorMs).arg(TestLimits::maxDistributorMs), conform);
        if (!conform) {
            EndTest();
            return;
        }
        log(QStringLiteral("Démarrage du test pompe"));
        animate(TTestIndicator::Pump);
        bindTimeOut(&TTestSequence::OnCriticalTimeOut);
        phase(TTestPhase::Pump);
        e->StartPumpTest();
        return;
    }
    distributorStep(value);
}

void TTestSequence::distributorStep(int index)
{
    // A7
    TKelmorTest* e = FKelmorTest.get();
    const QString indexLine = QStringLiteral("DistributorIndex vaut %1 => création d'un thread pour envoyer l'ordre "
                                             "DistributorIndex")
                                  .arg(index);
    log(QStringLiteral("Envoi ordre DistributorOn"));
    e->StartDistributorOn();
    if (e->DistStep == 3)
        e->Delay = int(TClock::now()) - e->StartDistributorTime;
    if (!PassiveSleep(200))
        return;
    switch (e->DistStep) {
    case 0:
        if (index == 1) {
            log(QStringLiteral("DistributorIndex vaut 1 => prochaine étape 1"));
            e->DistStep = 1;
        } else {
            log(indexLine);
        }
        break;
    case 1:
        if (index == 0) {
            log(QStringLiteral("DistributorIndex vaut 0 => prochaine étape 2"));
            e->StartDistributorTime = int(TClock::now());
            e->DistStep = 2;
        } else {
            log(indexLine);
        }
        break;
    case 2:
        if (index == 1) {
            log(QStringLiteral("DistributorIndex vaut 1 => prochaine étape 3"));
            e->EndDistributorTime = int(TClock::now());
            e->DistributorTime = e->EndDistributorTime - e->StartDistributorTime;
            e->DistStep = 3;
        } else {
            log(indexLine);
        }
        break;
    case 3:
        if (e->Delay > 1000) {
            log(QStringLiteral("Arrêt du distributeur."));
            if (!settle())
                return;
            e->StartDistributorOff();
            if (!PassiveSleep(200))
                return;
            log(QStringLiteral("Prochaine étape 4."));
            e->DistStep = 4;
        }
        log(indexLine);
        break;
    default:
        break;
    }
    if (!settle())
        return;
    e->StartDistributor();
}

void TTestSequence::OnPressure(double value)
{
    TKelmorTest* e = FKelmorTest.get();
    log(QStringLiteral("OnPressure (pompe) calback étape : ") + QString::number(e->PumpStep));
    if (e->PumpStep != -1)
        pumpPhase(value);
    else if (e->InflateStep != -1)
        inflatePhase(value);
    else if (e->LeakStep != -1)
        leakPhase(value);
    else if (e->DeflateStep != -1)
        deflatePhase(value);
}

void TTestSequence::pumpPhase(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test pompe étape : ") + QString::number(e->PumpStep));
    r.pumpTestConformity = QStringLiteral("0");
    r.minDeltaPressure = QStringLiteral("2");
    if (e->PumpStep == 0) {
        // A10
        log(QStringLiteral("Pression mesurée : ") + pressure(p));
        r.pressureBeforePump = pressure(p);
        e->PumpStep = 1;
        log(QStringLiteral("Envoi de l'ordre : PumpOn"));
        e->StartPumpOn();
        if (!PassiveSleep(800) || !settle())
            return;
        e->StartPressure();
        return;
    }
    if (e->PumpStep != 1)
        return;
    // A11
    log(QStringLiteral("Pression mesurée : ") + pressure(p));
    r.pressureAfterPump = pressure(p);
    e->PumpStep = 2;
    log(QStringLiteral("Envoie de l'ordre : PumpOff"));
    e->StartPumpOff();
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
    check(TTestCheck::Pump, r.deltaPressure, QStringLiteral(">= 2"), conform);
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
    phase(TTestPhase::Inflate);
    e->StartInflateTest();
}

void TTestSequence::inflatePhase(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test gonflage pompe étape : ") + QString::number(e->InflateStep));
    r.maxInflateTime = QStringLiteral("300");
    if (e->InflateStep == 0) {
        // A12
        e->InflateStartTime = int(TClock::now());
        log(QStringLiteral("Envoie de l'ordre PumpOn"));
        e->StartPumpOn();
        if (!PassiveSleep(200) || !settle())
            return;
        e->InflateStep = 1;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure"));
        e->StartPressure();
        return;
    }
    // A13
    const int64_t elapsed = int64_t(int(TClock::now()) - e->InflateStartTime);
    log(QStringLiteral("Delta test gonflage :  %1 pression mesurée : %2").arg(elapsed).arg(pressure(p)));
    bool stop = false;
    if (elapsed > TestLimits::maxInflateMs) {
        log(QStringLiteral("Temps de gonflage atteint => arrêt de la pompe"));
        e->StartPumpOff();
        stop = true;
    }
    if (p > TestLimits::inflateStopPressure) {
        log(QStringLiteral("Pression trop forte (>70) => arrêt de la pompe"));
        e->StartPumpOff();
        stop = true;
    }
    r.inflateTime = QString::number(elapsed / 1000);
    if (elapsed > TestLimits::inflateFailMs) {
        log(QStringLiteral("Test gonflage non conforme"));
        r.inflateTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::CompressorSummary, TTestIndicator::SupportSummary,
                                     TTestIndicator::SupportLeak, TTestIndicator::CompressorLeak})
            mark(which, false);
        check(TTestCheck::Inflate, r.inflateTime + QStringLiteral(" s"), QStringLiteral("<= 300 s"), false);
        EndTest();
        return;
    }
    log(QStringLiteral("Test gonflage conforme"));
    r.inflateTestConformity = QStringLiteral("1");
    if (!PassiveSleep(200))
        return;
    if (stop) {
        check(TTestCheck::Inflate, r.inflateTime + QStringLiteral(" s"), QStringLiteral("<= 300 s"), true);
        log(QStringLiteral("Test gonflage Terminé => passage au test de fuite"));
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test fuite)"));
        phase(TTestPhase::Leak);
        e->StartLeakTest();
    } else {
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test gonflage)"));
        e->StartPressure();
    }
}

void TTestSequence::leakPhase(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test fuite étape : ") + QString::number(e->LeakStep));
    r.maxLeakPressure = QStringLiteral("15");
    if (e->LeakStep == 0) {
        // A14
        log(QStringLiteral("Pression initiale : ") + pressure(p));
        r.initialLeakPressure = pressure(p);
        log(QStringLiteral("Pause 30s"));
        if (!PassiveSleep(29800))
            return;
        e->LeakStep = 1;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test fuite)"));
        e->StartPressure();
        return;
    }
    // A15
    log(QStringLiteral("Pression finale : ") + pressure(p));
    r.finalLeakPressure = pressure(p);
    const double leak = TestLimits::pressureDifference(r.initialLeakPressure, r.finalLeakPressure);
    r.leakPressure = pressure(leak);
    if (!TestLimits::leakConform(leak)) {
        log(QStringLiteral("Test fuite non conforme 2"));
        r.leakTestConformity = QStringLiteral("0");
        for (TTestIndicator which : {TTestIndicator::CompressorSummary, TTestIndicator::CompressorLeak,
                                     TTestIndicator::SupportSummary, TTestIndicator::SupportLeak})
            mark(which, false);
        check(TTestCheck::Leak, r.leakPressure, QStringLiteral("<= 15"), false);
        EndTest();
        return;
    }
    log(QStringLiteral("Test fuite conforme"));
    r.leakTestConformity = QStringLiteral("1");
    check(TTestCheck::Leak, r.leakPressure, QStringLiteral("<= 15"), true);
    const QLatin1String one("1");
    if (r.distributorTestConformity == one && r.pumpTestConformity == one && r.inflateTestConformity == one &&
        r.leakTestConformity == one) {
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test degonflage)"));
        phase(TTestPhase::Deflate);
        e->StartDeflateTest();
    } else {
        log(QStringLiteral("Test fuite non conforme 1"));
        mark(TTestIndicator::CompressorLeak, false);
        mark(TTestIndicator::SupportLeak, false);
        EndTest();
    }
}

void TTestSequence::deflatePhase(double p)
{
    TKelmorTest* e = FKelmorTest.get();
    TKelmorTestFileStructure& r = e->TestResult;
    log(QStringLiteral("Test Deflate étape : ") + QString::number(e->DeflateStep));
    busy(true);
    r.minPressureDeflate = QStringLiteral("5");
    if (e->DeflateStep == 0) {
        // A16
        log(QStringLiteral("Test Deflate pression initiale : ") + pressure(p));
        r.pressureBeforeDeflate = pressure(p);
        log(QStringLiteral("Démarrage distributeur (pause 35s)"));
        e->StartDistributorOn();
        if (!PassiveSleep(35000))
            return;
        log(QStringLiteral("Arrêt distributeur"));
        e->StartDistributorOff();
        if (!PassiveSleep(200) || !settle())
            return;
        e->DeflateStep = 1;
        log(QStringLiteral("Création d'un thread pour envoyer l'ordre Pressure (test deflate)"));
        e->StartPressure();
        return;
    }
    // A17
    log(QStringLiteral("Test Deflate pression finale : ") + pressure(p));
    r.pressureAfterDeflate = pressure(p);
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
    mark(TTestIndicator::CompressorLeak, conform);
    mark(TTestIndicator::SupportLeak, conform);
    check(TTestCheck::Deflate, r.pressureDeflate, QStringLiteral(">= 5"), conform);
    EndTest();
}

// ---------------------------------------------------------------- end

void TTestSequence::EndTest(TTestOutcome outcome)
{
    // E1
    log(QStringLiteral("Fin du test"));
    if (FView)
        FView->setTestWarningVisible(false);
    FDisconnectBound = false;
    FTestMode = false;
    FTimerTest->stop();

    const TKelmorTestFileStructure& r = FKelmorTest->TestResult;
    const QLatin1String zero("0");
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
    if (!FTestError)
        FKelmorTest->SendOrder(TOrder::Reboot);
    FModeTest = false;
    if (FTestError)
        startReaper();
    if (!FTestError) {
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
        const QString prefix =
            PumpName.isEmpty() ? getPrefixeTestFilename() : QStringLiteral("Test-") + PumpName + u'-';
        const QString folder = SaveDir.isEmpty() ? GetDataAppDataDirectory() : QDir(SaveDir).absolutePath() + u'/';
        fileName = DatedFileName(folder, prefix, getExtensionTestFilename(), now);
        FKelmorTest->TestResult.writeFile(fileName);
        FLastFile = fileName;
        log(QStringLiteral("Fichier de test enregistré : ") + fileName);
    } catch (const std::exception& failure) {
        // The technician must hear that the result is not kept.
        error = QString::fromUtf8(failure.what());
        log(QStringLiteral("Echec de l'enregistrement du test : ") + error);
    }
    if (FView)
        FView->resultSaved(FLastFile, error);
}

void TTestSequence::StopTest()
{
    if (!FTestMode || !FKelmorTest)
        return;
    TKelmorTest* e = FKelmorTest.get();
    // Its own orders must not start the time-out handlers again.
    e->OnTimeOut = nullptr;
    try {
        e->StartPumpOff();
        e->WaitOrderThread();
        e->SendOrder(TOrder::Reboot);
    } catch (...) {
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
    if (!FModeTest || !FKelmorTest)
        return;
    log(QStringLiteral("Test interrompu"));
    TKelmorTest* e = FKelmorTest.get();
    FTimerTest->stop();
    FDisconnectBound = false;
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
    // T1: test mode never detected.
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
    // T2, and the same for the checks before the distributor.
    FDisconnectBound = false;
    busy(false);
    unbindTimeOut();
    FTimerTest->stop();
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
    // T3
    FTestError = true;
    unbindTimeOut();
    StopTest();
    EndTest(TTestOutcome::CommunicationError);
    message(QStringLiteral("StrCommError"));
}

void TTestSequence::OnTimerTest()
{
    FTimerTest->stop();
    log(QStringLiteral("Le compresseur ne répond plus => arrêt du test"));
    FKelmorTest->StopThread();
    FTestError = true;
    EndTest(TTestOutcome::Locked);
    message(QStringLiteral("StrLockedDevice"));
}

void TTestSequence::BTClientDisconnect()
{
    if (!FDisconnectBound)
        return;
    log(QStringLiteral("=====> Déconnexion"));
    if (!FTestMode || !FKelmorTest)
        return;
    FTimerTest->stop();
    unbindCallbacks();
    FKelmorTest->StopThread();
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
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (FIndicators[i] == TIndicatorState::Animated)
            mark(TTestIndicator(i), false);
    if (FView)
        FView->setTestWarningVisible(false);
}

void TTestSequence::unbindCallbacks()
{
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

void TTestSequence::bindTimeOut(void (TTestSequence::*handler)())
{
    const int run = FRun;
    FKelmorTest->OnTimeOut = [this, run, handler] { step(run, [&] { (this->*handler)(); }); };
}

void TTestSequence::unbindTimeOut()
{
    if (FKelmorTest)
        FKelmorTest->OnTimeOut = nullptr;
}

void TTestSequence::startReaper()
{
    if (!FReaper->isActive())
        FReaper->start();
}

void TTestSequence::setIndicator(TTestIndicator which, TIndicatorState state)
{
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
        AddStat(KelmorSettings != nullptr ? KelmorSettings->UserID() : 0, action, QString());
    } catch (const std::exception& failure) {
        // The line stays pending and goes out with the next one.
        log(QStringLiteral("Statistique en attente : ") + QString::fromUtf8(failure.what()));
    }
}

void TTestSequence::finished(TTestOutcome outcome)
{
    if (FView)
        FView->testFinished(outcome);
}
