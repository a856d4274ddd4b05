/*
 * Builds, checksums, logs and writes order and parameter frames through the link, and starts,
 * tracks, awaits and stops the worker threads that run each exchange. SendOrder keeps the last
 * order frame under FLock for CurrentTrame and WriteTrame. The order starters create a worker,
 * make it the current one in FThread and add it to FWorkers. They can then wait up to 258 ms for
 * it, processing UI events, and end that wait early once the worker is answered or holds its
 * callback. The waiting paths re-check FLife after events, because an event may have freed the
 * engine.
 */
#include "KelmorTest.h"

#include "Clock.h"
#include "EngineLog.h"
#include "PumpLink.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {

// True only when a Qt application exists and the caller runs on its thread. With no application,
// every caller counts as off the UI thread, so waits sleep instead of processing events.
bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

// ================================================================ engine

TKelmorTest::TKelmorTest() : FContext(std::make_unique<QObject>()) {}

TKelmorTest::~TKelmorTest()
{
    // Strong references are taken first, so workers already freed are skipped and the rest stay
    // alive while they are stopped and awaited.
    std::vector<std::shared_ptr<TWorkerThread>> live;
    for (const auto& weak : FWorkers)
        if (auto worker = weak.lock())
            live.push_back(worker);
    // Every worker is asked to stop before any is awaited, so they wind down together rather than
    // one after another.
    for (const auto& worker : live)
        worker->requestStop();
    // A worker whose callback is running (this destructor was called from it)
    // cannot end first; it no longer touches the engine once the callback returns.
    for (const auto& worker : live)
        while (worker->isAlive() && !worker->inCallback())
            PassiveSleep(10, 10);
}

// ---------------------------------------------------------------- sending

int TKelmorTest::WriteRaw(const QByteArray& bytes)
{
    // The link pointer is read once, so the null check and the write use the same value.
    TPumpLink* link = FBTClient;
    return link ? link->write(bytes) : TPumpLink::WriteNotConnected;
}

void TKelmorTest::SendOrder(TOrder AOrder)
{
    // The order is logged before its frame is built, so an order whose frame comes back empty is
    // still logged but nothing is written.
    EngineLog::trame(QStringLiteral("Envoie ordre : ") + OrderStr(AOrder));
    const QByteArray frame = KelmorOrders::orderFrame(AOrder);
    if (frame.isEmpty())
        return;
    // Built in storage of its own and written whole: two workers may send at once.
    const QByteArray whole = KelmorOrders::withChecksum(frame);
    {
        // Only the copy is made under the lock; the write itself runs outside it, so a slow link
        // does not hold up readers of FLock.
        QMutexLocker locker(&FLock);
        FCurrentTrame = whole;
    }
    EngineLog::trame(QStringLiteral("Ecriture trame : ") + String2Hex(whole));
    const int code = WriteRaw(whole);
    if (code != 0)
        EngineLog::general(QStringLiteral("Erreur d'ecriture de la commande BT : ") + QString::number(code));
}

void TKelmorTest::WriteTrame()
{
    QByteArray whole;
    {
        QMutexLocker locker(&FLock);
        // The checksum is appended to the stored frame in place, so afterwards FCurrentTrame holds
        // exactly the bytes written.
        FCurrentTrame = KelmorOrders::withChecksum(FCurrentTrame);
        whole = FCurrentTrame;
    }
    EngineLog::trame(QStringLiteral("Ecriture trame : ") + String2Hex(whole));
    const int code = WriteRaw(whole);
    if (code != 0)
        EngineLog::general(QStringLiteral("Erreur d'ecriture de la commande BT : ") + QString::number(code));
}

QByteArray TKelmorTest::CurrentTrame() const
{
    QMutexLocker locker(&FLock);
    return FCurrentTrame;
}

// Adds the checksum to a copy of the frame, logs the hex between optional stars and writes it; the
// link's return code is not looked at here.
void TKelmorTest::writeLogged(const QByteArray& frame, const QString& prefix, bool stars)
{
    const QByteArray whole = KelmorOrders::withChecksum(frame);
    const QString star = stars ? QStringLiteral("*") : QString();
    EngineLog::trame(prefix + star + String2Hex(whole) + star);
    WriteRaw(whole);
}

void TKelmorTest::WriteParamComp(const TParam& iParam)
{
    writeLogged(KelmorOrders::paramFrame(eCompresseur, Mode, iParam),
                QStringLiteral("TKelmorTest.WriteParamComp => Trame : "), true);
}

void TKelmorTest::WriteParamSupport(const TParam& iParam)
{
    writeLogged(KelmorOrders::paramFrame(eSupport, Mode, iParam),
                QStringLiteral("TKelmorTest.WriteParamSupport => Trame : "), true);
}

void TKelmorTest::WriteParamFixComp()
{
    writeLogged(KelmorOrders::paramFrame(eReadParamFixComp, Mode, TParam{}),
                QStringLiteral("TKelmorTest.WriteParamFixComp => Trame : "), false);
}

void TKelmorTest::WriteParamFixSupport()
{
    writeLogged(KelmorOrders::paramFrame(eReadParamFixSupport, Mode, TParam{}),
                QStringLiteral("TKelmorTest.WriteParamFixSupport => Trame : "), true);
}

void TKelmorTest::WriteCommand(const TCommand& Command)
{
    writeLogged(Command, QStringLiteral("TKelmorTest.WriteCommand => Trame : "), true);
}

TOrder TKelmorTest::CurrentOrder() const
{
    QMutexLocker locker(&FLock);
    return FCurrentOrder;
}

int TKelmorTest::DistributorIndex() const
{
    QMutexLocker locker(&FLock);
    return FCurrentDistributorIndex;
}

void TKelmorTest::setDistributorIndex(int value)
{
    QMutexLocker locker(&FLock);
    FCurrentDistributorIndex = value;
}

double TKelmorTest::CurrentPressure() const
{
    QMutexLocker locker(&FLock);
    return FCurrentPressure;
}

TKelmorTestFileStructure TKelmorTest::Result() const
{
    QMutexLocker locker(&FLock);
    return TestResult;
}

// ---------------------------------------------------------------- workers

void TKelmorTest::PassiveSleep(int64_t Delay, int sliceMs)
{
    // A negative Delay counts as zero. Off the UI thread it sleeps in slices: Delay 25 with
    // sliceMs 10 sleeps 10, 10, then 5.
    const int64_t end = TClock::now() + (Delay > 0 ? Delay : 0);
    if (!onUiThread()) {
        for (int64_t left = end - TClock::now(); left > 0; left = end - TClock::now())
            TClock::sleep(left < sliceMs ? left : sliceMs);
        return;
    }
    // Pending events are handled once even when the time is already up.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Events are handled as they come; the timer wakes the wait when the time is up.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (int64_t left = end - TClock::now(); left > 0; left = end - TClock::now()) {
        // The timer is restarted each pass with the remaining virtual time turned into real ms;
        // any earlier event also wakes processEvents, and the loop recomputes what is left.
        wake.start(TClock::realInterval(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Expired entries are dropped before each addition, so the list holds only workers still owned
// somewhere.
void TKelmorTest::track(const std::shared_ptr<TWorkerThread>& worker)
{
    // Forget the workers that have ended and been freed.
    std::erase_if(FWorkers, [](const std::weak_ptr<TWorkerThread>& weak) { return weak.expired(); });
    FWorkers.push_back(worker);
}

void TKelmorTest::startOrder(TOrder order, int maxTimeOutMs, int maxRetry, bool waitEvent)
{
    auto worker = std::make_shared<TOrderThread>(this, order, maxTimeOutMs, maxRetry);
    // The new worker replaces the previous current one, which is not stopped here.
    FThread = worker;
    track(worker);
    const bool ui = onUiThread();
    // The previous held worker is saved and put back after the wait, so a starter reached while
    // events are processed restores what it found.
    const TWorkerThread* const held = FHeldWorker;
    // Only a starter that waits on the UI thread marks its worker as held.
    if (waitEvent && ui)
        FHeldWorker = worker.get();
    worker->start();
    if (!waitEvent)
        return;
    const int64_t end = TClock::now() + 258;
    if (!ui) {
        // Off the UI thread it waits on WaitEvent in slices of at most 5 ms and flushes the link's
        // pending writes between slices.
        for (int64_t left = 258; left > 0; left = end - TClock::now()) {
            if (WaitEvent().wait(left < 5 ? left : 5))
                return;
            if (FBTClient)
                FBTClient->flushPendingWrites();
        }
        return;
    }
    // Up to 258 ms for the new worker to end. Events are processed meanwhile: the
    // worker's frame goes out and its answer is read and recognised as it arrives.
    // Once answered, the worker's next step is its callback on this thread, which
    // must not run inside this wait (the next order would nest in this one): it
    // cannot end before this returns, so the wait ends there. A callback that
    // comes while the wait still runs is held back until it returns.
    const std::weak_ptr<int> life = FLife;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // The wait also stops once the worker is answered or holds its hand-over, since a held
    // callback cannot end before this returns.
    for (int64_t left = 258; left > 0 && worker->isAlive() && !worker->answered() && !worker->handOverHeld();
         left = end - TClock::now()) {
        wake.start(TClock::realInterval(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // An event may have freed the engine; nothing of it is touched after that.
        if (life.expired())
            break;
    }
    if (!life.expired())
        FHeldWorker = held;
    // The local shared_ptr keeps the worker alive here even when the engine is gone, so the
    // hand-over can be released.
    worker->releaseHandOver();
}

void TKelmorTest::DetectTestMode()
{
    // Does not wait for its worker: 1000 ms timeout and 30 retries.
    startOrder(TOrder::IsInTestMode, 1000, 30, false);
}

void TKelmorTest::StartSoftwareConformity()
{
    startOrder(TOrder::SoftwareTest, 30000, 1);
}

void TKelmorTest::StartCompressorSettings()
{
    startOrder(TOrder::CompressorSettings, 30000, 1);
}

void TKelmorTest::StartCommunication()
{
    startOrder(TOrder::Communication, 30000, 1);
}

void TKelmorTest::StartSupportSettings()
{
    startOrder(TOrder::SupportSettings, 30000, 1);
}

void TKelmorTest::StartSupportSettingsVersion()
{
    startOrder(TOrder::SupportSettingsVersion, 30000, 1);
}

void TKelmorTest::StartDistributor()
{
    startOrder(TOrder::DistributorIndex, 30000, 1);
}

void TKelmorTest::StartDistributorOn()
{
    startOrder(TOrder::DistributorOn, 30000, 1);
}

void TKelmorTest::StartDistributorOff()
{
    startOrder(TOrder::DistributorOff, 30000, 1);
}

void TKelmorTest::StartPressure()
{
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartReboot()
{
    startOrder(TOrder::Reboot, 30000, 1);
}

void TKelmorTest::StartPumpOn()
{
    EngineLog::general(QStringLiteral("StartPumpOn"));
    // Pump orders use a 1000 ms timeout with 10 retries instead of one 30000 ms try.
    startOrder(TOrder::PumpOn, 1000, 10);
}

void TKelmorTest::StartPumpOff()
{
    EngineLog::general(QStringLiteral("StartPumpOff"));
    startOrder(TOrder::PumpOff, 1000, 10);
}

void TKelmorTest::StartPumpTest()
{
    // LeakStep and DeflateStep keep whatever value they had.
    PumpStep = 0;
    InflateStep = -1;
    startOrder(TOrder::Pressure, 1000, 10);
}

void TKelmorTest::StartInflateTest()
{
    PumpStep = -1;
    InflateStep = 0;
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartDeflateTest()
{
    PumpStep = -1;
    InflateStep = -1;
    LeakStep = -1;
    DeflateStep = 0;
    startOrder(TOrder::Pressure, 30000, 1);
}

void TKelmorTest::StartLeakTest()
{
    PumpStep = -1;
    InflateStep = -1;
    LeakStep = 0;
    // Each earlier order is awaited before the next starts, so pump off, distributor off and the
    // pressure read never overlap; none uses the 258 ms wait.
    WaitOrderThread();
    startOrder(TOrder::PumpOff, 30000, 10, false);
    WaitOrderThread();
    startOrder(TOrder::DistributorOff, 30000, 10, false);
    WaitOrderThread();
    startOrder(TOrder::Pressure, 30000, 1, false);
}

std::shared_ptr<TOrderThread> TKelmorTest::OrderThread() const
{
    return FThread.lock();
}

bool TKelmorTest::OrderThreadAlive() const
{
    // False both when the worker has ended and when it has already been freed.
    const auto worker = FThread.lock();
    return worker && worker->isAlive();
}

void TKelmorTest::WaitOrderThread() const
{
    // A worker's end posts an event; the timer only bounds each wait.
    QTimer guard;
    guard.setSingleShot(true);
    const std::weak_ptr<int> life = FLife;
    for (;;) {
        // Checked on every pass, because the event processing below may free the engine.
        if (life.expired())
            return;
        const auto worker = FThread.lock();
        // Inside that worker's own callback, or while its callback is held for a
        // starter below this wait, it cannot end before we return.
        if (!worker || !worker->isAlive() || worker->inCallback() || worker->handOverHeld())
            return;
        if (onUiThread()) {
            // A callback waiting to be handed over is run here, and the loop then checks the
            // worker again.
            if (worker->runPendingHandOver())
                continue;
            // The 100 ms timer only bounds each wait; the worker's end normally wakes it sooner.
            guard.start(TClock::realInterval(100));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            // Off the UI thread it polls every 10 ms.
            PassiveSleep(10, 10);
        }
    }
}

void TKelmorTest::StopThread()
{
    // Exceptions from stopping or waiting are logged in the frame log and not rethrown.
    try {
        if (const auto worker = FThread.lock()) {
            worker->requestStop();
            WaitOrderThread();
        }
    } catch (const std::exception& error) {
        // Stopping is best effort: the caller goes on whatever happens.
        EngineLog::trame(QStringLiteral("Arrêt de l'ordre en cours : ") + QString::fromLocal8Bit(error.what()));
    }
}

int TKelmorTest::runWorker(const std::shared_ptr<TWorkerThread>& worker, int sliceMs)
{
    // The worker is tracked, so the destructor stops it too, then started and awaited in slices of
    // sliceMs before its return value is read.
    track(worker);
    worker->start();
    worker->waitForEnd(sliceMs);
    return worker->returnValue();
}
