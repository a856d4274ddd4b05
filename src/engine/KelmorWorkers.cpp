#include "KelmorWorkers.h"

#include "Clock.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "OrderTable.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <exception>
#include <thread>

namespace {

int toIntOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// ---------------------------------------------------------------- event

void TWaitEvent::set()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FSet = true;
    }
    FChanged.notify_all();
}

void TWaitEvent::reset()
{
    std::lock_guard<std::mutex> lock(FLock);
    FSet = false;
}

bool TWaitEvent::isSet() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSet;
}

bool TWaitEvent::wait(int64_t virtualMs)
{
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, std::chrono::milliseconds(TClock::realInterval(virtualMs)), [this] { return FSet; });
}

TWaitEvent& WaitEvent()
{
    static TWaitEvent event;
    return event;
}

// ---------------------------------------------------------------- base

TWorkerThread::TWorkerThread(TKelmorTest* engine) : FKelmorTest(engine) {}

void TWorkerThread::start()
{
    // The thread holds the worker alive until it ends.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void TWorkerThread::run()
{
    try {
        execute();
    } catch (const std::exception& error) {
        setErrMessage(QString::fromLocal8Bit(error.what()));
        EngineLog::trame(errMessage());
    } catch (...) {
        setErrMessage(QStringLiteral("Erreur inconnue"));
        EngineLog::trame(errMessage());
    }
    FAlive.store(false);
}

QString TWorkerThread::errMessage() const
{
    std::lock_guard<std::mutex> lock(FErrLock);
    return FErrMessage;
}

void TWorkerThread::setErrMessage(const QString& message)
{
    std::lock_guard<std::mutex> lock(FErrLock);
    FErrMessage = message;
}

void TWorkerThread::waitForEnd(int sliceMs) const
{
    while (isAlive())
        TKelmorTest::PassiveSleep(sliceMs, sliceMs);
}

void TWorkerThread::handOver(const std::function<void()>& fn)
{
    if (stopRequested())
        return;
    QObject* context = FKelmorTest->context();
    auto body = [this, &fn] {
        if (stopRequested())
            return;
        FCallbackRunning.store(true);
        try {
            fn();
        } catch (...) {
            FCallbackRunning.store(false);
            throw;
        }
        FCallbackRunning.store(false);
    };
    if (QThread::currentThread() == context->thread())
        body();
    else
        QMetaObject::invokeMethod(context, body, Qt::BlockingQueuedConnection);
}

void TWorkerThread::reportTimeOut()
{
    TKelmorTest* engine = FKelmorTest;
    handOver([engine] {
        // A copy: the callback may unbind itself or free the engine.
        const auto callback = engine->OnTimeOut;
        if (callback) {
            EngineLog::trame(QStringLiteral("Callback sur timeout appellée."));
            callback();
        } else {
            EngineLog::trame(QStringLiteral("Pas de callback sur timeout !"));
        }
    });
}

// ---------------------------------------------------------------- order worker

TOrderThread::TOrderThread(TKelmorTest* engine, TOrder order, int maxTimeOutMs, int maxRetry)
    : TWorkerThread(engine), FOrder(order), FMaxTimeOut(maxTimeOutMs), FMaxRetry(maxRetry < 1 ? 999 : maxRetry)
{
}

void TOrderThread::execute()
{
    struct SetEventAtEnd
    {
        ~SetEventAtEnd() { WaitEvent().set(); }
    } setEvent;
    WaitEvent().reset();
    TKelmorTest* engine = FKelmorTest;
    // While it waits, an answer to its order that another worker's poll finds is
    // kept for it rather than lost.
    // Ended before any callback: a callback may free the engine.
    struct Waiting
    {
        TKelmorTest* engine;
        TOrder order;
        Waiting(TKelmorTest* e, TOrder o) : engine(e), order(o) { engine->BeginWaiting(order); }
        ~Waiting() { end(); }
        void end()
        {
            if (engine)
                engine->EndWaiting(order);
            engine = nullptr;
        }
    } waiting(engine, FOrder);
    engine->SendOrder(FOrder);
    int attempt = 1;
    int64_t start = TClock::now();
    FTimeOut.store(false);
    const QString attemptLine = QStringLiteral("Tentative %1/%2 - TimeOut : %3");
    TKelmorTest::PassiveSleep(150);
    EngineLog::trame(attemptLine.arg(attempt).arg(FMaxRetry).arg(FMaxTimeOut));
    bool ok = engine->ResponseOk(FOrder);
    while (!ok && attempt <= FMaxRetry && !stopRequested()) {
        while (!ok && !stopRequested()) {
            EngineLog::trame(attemptLine.arg(attempt).arg(FMaxRetry).arg(FMaxTimeOut));
            TKelmorTest::PassiveSleep(150);
            ok = engine->ResponseOk(FOrder);
            // An answer that arrived wins over the limit passing in the same poll:
            // it was received, so it is never reported as lost.
            FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut);
            if (FTimeOut.load()) {
                ++attempt;
                if (attempt < FMaxRetry)
                    start = TClock::now();
                break;
            }
        }
        if (!ok && !stopRequested()) {
            EngineLog::trame(QStringLiteral("Renvoi l'ordre : ") + OrderStr(FOrder));
            engine->SendOrder(FOrder);
        }
    }
    waiting.end();
    if (stopRequested())
        return;
    if (FTimeOut.load()) {
        EngineLog::trame(QStringLiteral("TIME OUT pour l'ordre ") + OrderStr(FOrder));
        FReturnValue.store(1);
        reportTimeOut();
        return;
    }
    deliver();
}

void TOrderThread::deliver()
{
    TKelmorTest* engine = FKelmorTest;
    const TOrder order = FOrder;
    const TOrderSpec* row = OrderTable::find(order);
    const TWorkerFamily family = row ? row->family : TWorkerFamily::Silent;
    handOver([engine, order, family] {
        // Each callback is copied before the call: it may unbind itself or free the engine.
        switch (family) {
        case TWorkerFamily::TestMode:
            if (const auto callback = engine->OnTestMode)
                callback(true);
            break;
        case TWorkerFamily::SoftwareConformity:
            if (const auto callback = engine->OnSoftwareConformity)
                callback(toIntOr(engine->Result().actualSoftVersion, -1));
            break;
        case TWorkerFamily::CompressorSettings:
            if (const auto callback = engine->OnCompressorSettings)
                callback();
            break;
        case TWorkerFamily::Communication:
            if (const auto callback = engine->OnCommunication)
                callback(toIntOr(engine->Result().comErrorNb, -1));
            break;
        case TWorkerFamily::SupportSettings:
            if (const auto callback = engine->OnSupportSettings)
                callback();
            break;
        case TWorkerFamily::SupportSettingsVersion:
            if (const auto callback = engine->OnSupportSettingsVersion)
                callback();
            break;
        case TWorkerFamily::DistributorIndex:
            if (const auto callback = engine->OnDistributorIndex)
                callback(engine->DistributorIndex());
            break;
        case TWorkerFamily::Pressure:
            if (const auto callback = engine->OnPressure)
                callback(engine->CurrentPressure());
            break;
        case TWorkerFamily::PumpState:
            if (const auto callback = engine->OnPumpState)
                callback(order, true);
            break;
        case TWorkerFamily::Silent:
            break;
        }
    });
}

// ---------------------------------------------------------------- parameter worker

TParamThread::TParamThread(TKelmorTest* engine, const TParam& param, int maxTimeOutMs, eNature mode)
    : TWorkerThread(engine), FParam(param), FMaxTimeOut(maxTimeOutMs), FMode(mode)
{
}

void TParamThread::execute()
{
    struct SetEventAtEnd
    {
        ~SetEventAtEnd() { WaitEvent().set(); }
    } setEvent;
    TKelmorTest* engine = FKelmorTest;
    FReturnValue.store(0);
    auto recognised = [this, engine] {
        switch (FMode) {
        case eCompresseur:
            return engine->ParamCompResponseOk(FParam);
        case eSupport:
            return engine->ParamSupportResponseOk(FParam);
        case eReadParamFixComp:
            return engine->ParamFixCompResponseOk(FParam);
        case eReadParamFixSupport:
            return engine->ParamFixSupportResponseOk(FParam);
        }
        return false;
    };
    switch (FMode) {
    case eCompresseur:
        engine->WriteParamComp(FParam);
        break;
    case eSupport:
        engine->WriteParamSupport(FParam);
        break;
    case eReadParamFixComp:
        engine->WriteParamFixComp();
        break;
    case eReadParamFixSupport:
        engine->WriteParamFixSupport();
        break;
    }
    const int64_t start = TClock::now();
    FTimeOut.store(false);
    TKelmorTest::PassiveSleep(150);
    bool ok = recognised();
    while (!ok && !stopRequested() && !FTimeOut.load()) {
        TKelmorTest::PassiveSleep(150);
        ok = recognised();
        FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut); // a received answer wins
    }
    if (stopRequested())
        return;
    if (FTimeOut.load()) {
        const bool versionRead = FMode == eReadParamFixComp || FMode == eReadParamFixSupport;
        EngineLog::trame(versionRead ? QStringLiteral("TIME OUT pour la lecture des paramètres fixes")
                                     : QStringLiteral("TIME OUT pour le paramètre ") + FParam.ParamName);
        FReturnValue.store(1);
        reportTimeOut();
        return;
    }
    const TParam param = FParam;
    handOver([engine, param] {
        if (const auto callback = engine->OnParamUpdated)
            callback(param);
    });
}

// ---------------------------------------------------------------- command worker

TSendCommandThread::TSendCommandThread(TKelmorTest* engine, const TCommand& command, const TCommand& expected,
                                       int maxTimeOutMs)
    : TWorkerThread(engine), FCommandBuffer(command), FExpectedCommandBuffer(KelmorOrders::withChecksum(expected)),
      FMaxTimeOut(maxTimeOutMs)
{
}

void TSendCommandThread::execute()
{
    struct SetEventAtEnd
    {
        ~SetEventAtEnd() { WaitEvent().set(); }
    } setEvent;
    TKelmorTest* engine = FKelmorTest;
    FReturnValue.store(0);
    engine->WriteCommand(FCommandBuffer);
    const int64_t start = TClock::now();
    FTimeOut.store(false);
    TKelmorTest::PassiveSleep(150);
    bool ok = engine->CommandResponseOk(FExpectedCommandBuffer);
    while (!ok && !stopRequested() && !FTimeOut.load()) {
        TKelmorTest::PassiveSleep(150);
        ok = engine->CommandResponseOk(FExpectedCommandBuffer);
        FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut); // a received answer wins
    }
    if (stopRequested())
        return;
    if (FTimeOut.load()) {
        EngineLog::trame(QStringLiteral("TIME OUT pour la réponse à la commande"));
        FReturnValue.store(1);
        reportTimeOut();
        return;
    }
    const TParam param = FParam;
    handOver([engine, param] {
        if (const auto callback = engine->OnParamUpdated)
            callback(param);
    });
}

// ---------------------------------------------------------------- write worker

TWriteThread::TWriteThread(TKelmorTest* engine, const QByteArray& bytes) : TWorkerThread(engine), FBuffer(bytes) {}

void TWriteThread::execute()
{
    TKelmorTest* engine = FKelmorTest;
    FReturnValue.store(-1);
    EngineLog::general(QStringLiteral("Ecriture directe trame : ") + String2Hex(FBuffer));
    // The reply is the first byte received after the write: what the pump sent
    // before (monitoring frames, a late answer) is not it.
    engine->ClearBuffer();
    if (engine->WriteRaw(FBuffer) != 0)
        return; // the event is not touched
    struct SetEventAtEnd
    {
        ~SetEventAtEnd() { WaitEvent().set(); }
    } setEvent;
    const int64_t start = TClock::now();
    bool timeUp = false;
    TKelmorTest::PassiveSleep(10);
    int value = engine->ResponseReceive();
    while (value == -1 && !stopRequested() && !timeUp) {
        TKelmorTest::PassiveSleep(10);
        value = engine->ResponseReceive();
        timeUp = TClock::now() - start > 30000;
    }
    FReturnValue.store(value);
    if (stopRequested())
        return;
    if (timeUp) {
        EngineLog::trame(QStringLiteral("TIME OUT pour la réponse à l'ordre direct"));
        FReturnValue.store(-1);
        reportTimeOut();
        return;
    }
    handOver([engine] {
        if (const auto callback = engine->OnResponseReceived)
            callback();
    });
}
