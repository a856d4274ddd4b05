/*
 * Runs each pump exchange on its own detached thread. A worker sends an order, parameter, command
 * or raw frame through the engine and registers with the engine while it listens. It then waits on
 * the virtual clock until its recogniser accepts a reply, and hands the matching engine callback
 * to the engine context's thread. A caller waiting in waitForEnd on the UI thread keeps the event
 * loop turning and runs any pending callback itself, so neither side blocks the other. FAnswerLock
 * guards the answer, stop, alive and hand-over state, and FChanged wakes every wait on them.
 */
#include "KelmorWorkers.h"

#include "Clock.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "OrderTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// Returns the integer in text, or fallback when text holds no integer. deliver passes -1 as the
// fallback for result fields.
int toIntOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// False when no application exists, so such a wait blocks on the condition instead of running
// events.
bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

// ---------------------------------------------------------------- event

void TWaitEvent::set()
{
    {
        // The flag is set under the lock, so a waiter checking its predicate cannot miss it. All
        // waiters are then woken.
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
    // virtualMs is converted to real time by TClock. Returns true at once when the event is
    // already set, and false when the interval passes with it unset.
    return FChanged.wait_for(lock, std::chrono::milliseconds(TClock::realInterval(virtualMs)), [this] { return FSet; });
}

TWaitEvent& WaitEvent()
{
    // A single event for the whole process, created on first use. Order, parameter and command
    // workers set it when they end.
    static TWaitEvent event;
    return event;
}

// ---------------------------------------------------------------- base

TWorkerThread::TWorkerThread(TKelmorTest* engine) : FKelmorTest(engine) {}

// The worker must already be owned by a shared_ptr for shared_from_this. The thread is detached,
// so its end is observed through waitForEnd, not by joining.
void TWorkerThread::start()
{
    // The thread holds the worker alive until it ends.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

void TWorkerThread::run()
{
    // An exception from execute ends the worker with its text as errMessage instead of escaping
    // the thread.
    try {
        execute();
    } catch (const std::exception& error) {
        setErrMessage(QString::fromLocal8Bit(error.what()));
        EngineLog::trame(errMessage());
    } catch (...) {
        setErrMessage(QStringLiteral("Erreur inconnue"));
        EngineLog::trame(errMessage());
    }
    {
        // Alive is cleared under the lock that waitForEnd's predicate uses, so the end cannot fall
        // between that check and the wait.
        std::lock_guard<std::mutex> lock(FAnswerLock);
        FAlive.store(false);
    }
    FChanged.notify_all();
    // Wakes a UI thread waiting for this end in its event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

void TWorkerThread::requestStop()
{
    {
        // The flag is set under the lock for the same reason. The wake-up ends waitAnswer, the
        // hand-over waits and the wait for a pending body.
        std::lock_guard<std::mutex> lock(FAnswerLock);
        FStop.store(true);
    }
    FChanged.notify_all();
}

QString TWorkerThread::errMessage() const
{
    // Guarded by its own lock, since run writes the message on the worker thread while other
    // threads read it.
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
    // Off the UI thread, or with no application, this blocks on FChanged until run clears alive.
    if (!onUiThread()) {
        std::unique_lock<std::mutex> lock(FAnswerLock);
        FChanged.wait(lock, [this] { return !FAlive.load(); });
        return;
    }
    // The worker's end posts an event; the timer only bounds each wait.
    QTimer guard;
    guard.setSingleShot(true);
    while (isAlive()) {
        // The worker may be blocked in waitOnUiThread on a body that this thread must run. Running
        // it here lets the worker go on without waiting for the posted call.
        if (const_cast<TWorkerThread*>(this)->runPendingHandOver())
            continue;
        // A sliceMs of 0 or less means 100. The single-shot timer makes processEvents, which
        // otherwise waits for an event, return after one slice even when nothing is posted.
        guard.start(TClock::realInterval(sliceMs > 0 ? sliceMs : 100));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

TWorkerThread::TListening::TListening(TWorkerThread* worker) : FWorker(worker)
{
    {
        // Listening is set and any earlier answer cleared before the engine learns of the worker.
        // The first offer after registration is judged, and no answer from a previous exchange
        // counts.
        std::lock_guard<std::mutex> lock(worker->FAnswerLock);
        worker->FListening = true;
        worker->FAnswered = false;
    }
    worker->FKelmorTest->listen(worker->shared_from_this());
}

void TWorkerThread::TListening::end()
{
    // A second call does nothing.
    if (FWorker == nullptr)
        return;
    {
        // Listening is cleared before unlisten, so an offer racing with the end no longer runs the
        // recogniser.
        std::lock_guard<std::mutex> lock(FWorker->FAnswerLock);
        FWorker->FListening = false;
    }
    FWorker->FKelmorTest->unlisten(FWorker);
    FWorker = nullptr;
}

bool TWorkerThread::offer()
{
    std::lock_guard<std::mutex> lock(FAnswerLock);
    // The recogniser runs under the lock, only while listening, unanswered and not stopped. Once
    // it succeeds, the answer stays true until the next TListening clears it.
    if (!FAnswered && FListening && !FStop.load()) {
        FAnswered = recognise();
        if (FAnswered)
            FChanged.notify_all();
    }
    return FAnswered;
}

bool TWorkerThread::answered() const
{
    std::lock_guard<std::mutex> lock(FAnswerLock);
    return FAnswered;
}

bool TWorkerThread::waitAnswer(int64_t deadline)
{
    std::unique_lock<std::mutex> lock(FAnswerLock);
    for (;;) {
        if (FAnswered || FStop.load())
            return FAnswered;
        // The deadline is in virtual clock ms. The time left is recomputed after every wake-up,
        // because FChanged also wakes for stops, ends and hand-over changes.
        const int64_t left = deadline - TClock::now();
        if (left <= 0)
            return false;
        FChanged.wait_for(lock, std::chrono::milliseconds(TClock::realInterval(left)));
    }
}

void TWorkerThread::releaseHandOver()
{
    {
        std::lock_guard<std::mutex> lock(FAnswerLock);
        // Wakes a worker held in handOver so it tries its callback again.
        FReleased = true;
    }
    FChanged.notify_all();
}

void TWorkerThread::handOver(const std::function<void()>& fn)
{
    // Runs fn on the engine context's thread: directly when already on it, otherwise through
    // waitOnUiThread. A stop before or at run time skips fn. When the body finds its starter still
    // holding this worker, fn is not run; the worker waits for releaseHandOver or a stop, then
    // tries again. An exception from fn reaches the caller with FCallbackRunning cleared.
    TKelmorTest* engine = FKelmorTest;
    QObject* context = engine->context();
    const bool direct = QThread::currentThread() == context->thread();
    for (;;) {
        if (stopRequested())
            return;
        bool held = false;
        auto body = [this, engine, direct, &fn, &held] {
            if (stopRequested())
                return;
            // The starter that created this worker is still waiting on the UI thread:
            // running the callback inside its wait would nest every following order
            // in the one before. The starter returns at once and lets it go.
            if (!direct && engine->FHeldWorker == this) {
                held = true;
                FHeld.store(true);
                return;
            }
            FCallbackRunning.store(true);
            try {
                fn();
            } catch (...) {
                FCallbackRunning.store(false);
                throw;
            }
            FCallbackRunning.store(false);
        };
        {
            std::lock_guard<std::mutex> lock(FAnswerLock);
            // Cleared before each try, so only a release given after this attempt ends the wait
            // below.
            FReleased = false;
        }
        if (direct)
            body();
        else
            waitOnUiThread(context, body);
        if (!held)
            return;
        std::unique_lock<std::mutex> lock(FAnswerLock);
        // Woken by releaseHandOver or requestStop. On a stop, the loop's first check then returns
        // without running fn.
        FChanged.wait(lock, [this] { return FReleased || FStop.load(); });
        FHeld.store(false);
    }
}

void TWorkerThread::waitOnUiThread(QObject* context, const std::function<void()>& body)
{
    // Each hand-over takes a new serial, so a withdrawal from an earlier posted call cannot cancel
    // it. FPendingBody points at the caller's local body, which stays valid only while this call
    // waits.
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(FAnswerLock);
        serial = ++FPendingSerial;
        FPendingBody = &body;
        FPendingTaken = false;
        FPendingDone = false;
    }
    // Whichever comes first runs it: this posted call, or a UI-thread wait for this
    // worker (runPendingHandOver). A posted call dropped unrun (its context went
    // away) withdraws the body, as a blocking queued call would return.
    struct TWithdraw
    {
        TWithdraw(std::shared_ptr<TWorkerThread> w, uint64_t s) : worker(std::move(w)), serial(s) {}
        TWithdraw(const TWithdraw&) = delete;
        TWithdraw& operator=(const TWithdraw&) = delete;
        ~TWithdraw() { worker->withdrawPending(serial); }
        std::shared_ptr<TWorkerThread> worker;
        uint64_t serial;
    };
    // Once withdraw is reset, the posted lambda is the only owner. Whether the lambda runs or is
    // destroyed unrun, the destructor withdraws this serial unless the body was taken.
    auto withdraw = std::make_shared<TWithdraw>(shared_from_this(), serial);
    QMetaObject::invokeMethod(
        context, [withdraw] { withdraw->worker->runPendingHandOver(); }, Qt::QueuedConnection);
    withdraw.reset();
    std::unique_lock<std::mutex> lock(FAnswerLock);
    // Once the body is taken, the wait lasts until it is done, even on a stop, because the UI
    // thread is running code that refers to this frame. An untaken body ends the wait on a stop or
    // a withdrawal.
    FChanged.wait(lock, [this] { return FPendingDone || (!FPendingTaken && (FStop.load() || !FPendingBody)); });
    // Not taken: withdrawn here, so no later call runs a body that is gone.
    FPendingBody = nullptr;
}

void TWorkerThread::withdrawPending(uint64_t serial)
{
    {
        // Does nothing when the body is already running or a newer hand-over has replaced it.
        // Otherwise it removes the body and wakes the waiting worker.
        std::lock_guard<std::mutex> lock(FAnswerLock);
        // A later hand-over is not this call's to withdraw.
        if (FPendingTaken || serial != FPendingSerial)
            return;
        FPendingBody = nullptr;
    }
    FChanged.notify_all();
}

bool TWorkerThread::runPendingHandOver()
{
    // Taking the body under the lock and marking it taken means the posted call and a UI-thread
    // wait never both run it. Returns false when nothing is pending or the body is already taken.
    const std::function<void()>* body = nullptr;
    {
        std::lock_guard<std::mutex> lock(FAnswerLock);
        if (!FPendingBody || FPendingTaken)
            return false;
        body = FPendingBody;
        FPendingTaken = true;
    }
    // done clears the slot and sets FPendingDone whether the body returns or throws, so the worker
    // in waitOnUiThread is released in both cases.
    const auto done = [this] {
        {
            std::lock_guard<std::mutex> lock(FAnswerLock);
            FPendingBody = nullptr;
            FPendingTaken = false;
            FPendingDone = true;
        }
        FChanged.notify_all();
    };
    // The body runs outside the lock, so engine callbacks run without FAnswerLock held.
    try {
        (*body)();
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

void TWorkerThread::reportTimeOut()
{
    TKelmorTest* engine = FKelmorTest;
    // Hands the time-out callback to the context thread. When no callback is bound, this is logged
    // instead.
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
    // The guard's destructor sets WaitEvent on every exit of execute, including a stop or an
    // exception. The event is reset just below, at the start of the exchange.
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
        // BeginWaiting and EndWaiting pair up: end runs at most once, whether it is called below
        // before callbacks or by the destructor.
        Waiting(TKelmorTest* e, TOrder o) : engine(e), order(o) { engine->BeginWaiting(order); }
        ~Waiting() { end(); }
        void end()
        {
            if (engine)
                engine->EndWaiting(order);
            engine = nullptr;
        }
    } waiting(engine, FOrder);
    // Listening starts before the order goes out, so a quick reply is offered to this worker.
    TListening listening(this);
    engine->SendOrder(FOrder);
    int attempt = 1;
    int64_t start = TClock::now();
    int64_t attemptStart = start;
    FTimeOut.store(false);
    const QString attemptLine = QStringLiteral("Tentative %1/%2 - TimeOut : %3");
    const auto logAttempt = [&] { EngineLog::trame(attemptLine.arg(attempt).arg(FMaxRetry).arg(FMaxTimeOut)); };
    // One line when an attempt starts, then one per 150 ms while the answer is awaited.
    logAttempt();
    bool ok = offer();
    // One pass of this loop per attempt, while retries remain and no answer or stop has come.
    while (!ok && attempt <= FMaxRetry && !stopRequested()) {
        int64_t nextLine = TClock::now() + 150;
        while (!ok && !stopRequested()) {
            // The limit passes once more than FMaxTimeOut ms have gone since start.
            // An attempt whose start was not renewed (the last of several) still
            // waits one 150 ms poll for its answer.
            const int64_t limit = std::max(start + FMaxTimeOut + 1, attemptStart + 150);
            ok = waitAnswer(std::min(nextLine, limit)) || offer();
            // An answer that arrived wins over the limit passing at the same moment:
            // it was received, so it is never reported as lost.
            FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut && TClock::now() >= limit);
            if (FTimeOut.load()) {
                ++attempt;
                // start is renewed only while attempt stays below FMaxRetry, which makes the last
                // attempt the short one.
                if (attempt < FMaxRetry)
                    start = TClock::now();
                break;
            }
            if (!ok && !stopRequested() && TClock::now() >= nextLine) {
                logAttempt();
                nextLine = TClock::now() + 150;
            }
        }
        // After a time-out the order is sent again, and the next attempt's 150 ms floor counts
        // from this send.
        if (!ok && !stopRequested()) {
            EngineLog::trame(QStringLiteral("Renvoi l'ordre : ") + OrderStr(FOrder));
            engine->SendOrder(FOrder);
            attemptStart = TClock::now();
            if (attempt <= FMaxRetry)
                logAttempt();
        }
    }
    listening.end();
    waiting.end();
    // A stop ends quietly, with no time-out report and no callback.
    if (stopRequested())
        return;
    if (FTimeOut.load()) {
        EngineLog::trame(QStringLiteral("TIME OUT pour l'ordre ") + OrderStr(FOrder));
        // A return value of 1 marks the time-out.
        FReturnValue.store(1);
        reportTimeOut();
        return;
    }
    deliver();
}

bool TOrderThread::recognise()
{
    return FKelmorTest->ResponseOk(FOrder);
}

void TOrderThread::deliver()
{
    TKelmorTest* engine = FKelmorTest;
    const TOrder order = FOrder;
    // An order missing from OrderTable counts as Silent and gets no callback.
    const TOrderSpec* row = OrderTable::find(order);
    const TWorkerFamily family = row ? row->family : TWorkerFamily::Silent;
    // The engine's results are read when the callback runs on the context thread, not when the
    // answer arrived.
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
    // Stays 0 unless the answer times out, which sets it to 1.
    FReturnValue.store(0);
    // Listening begins before the write, so a fast reply is caught.
    TListening listening(this);
    // The mode chooses what is sent: a compressor or support parameter, or one of the two
    // fixed-parameter version requests, which send no parameter.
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
    bool ok = offer();
    // One attempt with no resend. The wait ends on an answer, a stop, or once more than
    // FMaxTimeOut virtual ms have passed: with 30000, the deadline is start plus 30001.
    while (!ok && !stopRequested() && !FTimeOut.load()) {
        ok = waitAnswer(start + FMaxTimeOut + 1) || offer();
        FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut); // a received answer wins
    }
    listening.end();
    if (stopRequested())
        return;
    if (FTimeOut.load()) {
        // A version read has no parameter name to report, so it gets a message of its own.
        const bool versionRead = FMode == eReadParamFixComp || FMode == eReadParamFixSupport;
        EngineLog::trame(versionRead ? QStringLiteral("TIME OUT pour la lecture des paramètres fixes")
                                     : QStringLiteral("TIME OUT pour le paramètre ") + FParam.ParamName);
        FReturnValue.store(1);
        reportTimeOut();
        return;
    }
    // A copy of FParam goes to OnParamUpdated on the context thread.
    const TParam param = FParam;
    handOver([engine, param] {
        if (const auto callback = engine->OnParamUpdated)
            callback(param);
    });
}

bool TParamThread::recognise()
{
    TKelmorTest* engine = FKelmorTest;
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
    // Reached only for a mode outside the four cases, and nothing is recognised then.
    return false;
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
    TListening listening(this);
    // Uses the same single-wait scheme as the parameter worker.
    engine->WriteCommand(FCommandBuffer);
    const int64_t start = TClock::now();
    FTimeOut.store(false);
    bool ok = offer();
    while (!ok && !stopRequested() && !FTimeOut.load()) {
        ok = waitAnswer(start + FMaxTimeOut + 1) || offer();
        FTimeOut.store(!ok && TClock::now() - start > FMaxTimeOut); // a received answer wins
    }
    listening.end();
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

bool TSendCommandThread::recognise()
{
    // Matches incoming data against the expected answer as it came out of
    // KelmorOrders::withChecksum in the constructor.
    return FKelmorTest->CommandResponseOk(FExpectedCommandBuffer);
}

// ---------------------------------------------------------------- write worker

TWriteThread::TWriteThread(TKelmorTest* engine, const QByteArray& bytes) : TWorkerThread(engine), FBuffer(bytes) {}

void TWriteThread::execute()
{
    TKelmorTest* engine = FKelmorTest;
    // Stays -1 until a reply is recognised, so a failed raw write returns with -1.
    FReturnValue.store(-1);
    EngineLog::general(QStringLiteral("Ecriture directe trame : ") + String2Hex(FBuffer));
    // The reply is the first byte received after the write: what the pump sent
    // before (monitoring frames, a late answer) is not it.
    engine->ClearBuffer();
    TListening listening(this);
    if (engine->WriteRaw(FBuffer) != 0)
        return; // the event is not touched
    struct SetEventAtEnd
    {
        ~SetEventAtEnd() { WaitEvent().set(); }
    } setEvent;
    const int64_t start = TClock::now();
    bool timeUp = false;
    bool ok = offer();
    while (!ok && !stopRequested() && !timeUp) {
        // A fixed wait of 30000 virtual ms, with one attempt.
        ok = waitAnswer(start + 30001) || offer();
        timeUp = !ok && TClock::now() - start > 30000;
    }
    listening.end();
    // Holds the recognised reply, or -1. It is stored before the stop check, so a stopped worker
    // still reports what arrived.
    const int value = ok ? FReply : -1;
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

bool TWriteThread::recognise()
{
    // Keeps whatever ResponseReceive yields. A -1 means nothing has arrived yet, so the worker
    // keeps waiting.
    FReply = FKelmorTest->ResponseReceive();
    return FReply != -1;
}
