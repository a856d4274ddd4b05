#pragma once

#include "KelmorOrders.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class TKelmorTest;

// A manual-reset event. Any thread; times are virtual milliseconds (TClock).
class TWaitEvent
{
public:
    void set();
    void reset();
    bool isSet() const;
    // Blocks until set or `virtualMs` passed; true when set.
    bool wait(int64_t virtualMs);

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FSet = false;
};

// The process-wide event order workers reset when they start and every worker
// sets when it ends; starters wait on it briefly for the end of the worker.
TWaitEvent& WaitEvent();

// One exchange with the pump on a thread of its own. The creator keeps a
// shared handle; the thread keeps another while it runs, so a worker whose
// creator let it go frees itself when it ends, and a handle (or a weak one)
// never points to freed memory.
//
// While it waits for its answer the worker is registered with its engine, whose
// PushData runs the worker's recogniser on the bytes as they arrive and wakes it:
// an answer is noticed at once, a time-out when its limit passes.
//
// Once a worker has returned from its callback it no longer touches its engine,
// so an engine may be freed from inside one of its callbacks.
class TWorkerThread : public std::enable_shared_from_this<TWorkerThread>
{
public:
    explicit TWorkerThread(TKelmorTest* engine);
    virtual ~TWorkerThread() = default;
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Starts the thread. Call once, after the worker is fully set up.
    void start();

    bool isAlive() const { return FAlive.load(); }
    // Asks the worker to stop: it stops waiting and makes no callback.
    void requestStop();
    bool stopRequested() const { return FStop.load(); }
    // True while one of its callbacks runs on the UI thread.
    bool inCallback() const { return FCallbackRunning.load(); }
    // 0 success, 1 time-out (order, parameter, command workers); the reply
    // byte or -1 (write worker). Read it after the worker has ended.
    int returnValue() const { return FReturnValue.load(); }
    QString errMessage() const;

    // Waits on the calling thread until the worker has ended. On the UI thread it
    // processes events meanwhile (callbacks keep running, the link is read) and
    // wakes as soon as the worker ends; `sliceMs` only bounds each event wait.
    void waitForEnd(int sliceMs) const;

    // Runs the worker's recogniser on the receive buffer while the worker waits
    // for its answer (any thread); true once its answer was recognised.
    bool offer();
    // True once its answer has been recognised (any thread).
    bool answered() const;
    // True while its callback waits for the starter that holds it back to return
    // (UI thread); the worker cannot end before.
    bool handOverHeld() const { return FHeld.load(); }
    // Lets a held callback go: it runs once the UI thread is back in its loop.
    void releaseHandOver();
    // UI thread: runs the callback this worker is waiting to hand over, if any;
    // true when one ran. A thread that waits on the UI thread for this worker
    // calls it, so the hand-over never depends on which posted events a nested
    // event loop happens to deliver.
    bool runPendingHandOver();

protected:
    virtual void execute() = 0;
    // The worker's recogniser, run under its answer lock; true when its answer was
    // found (and consumed). Only called while the worker listens.
    virtual bool recognise() { return false; }
    // From now until the guard ends, bytes pushed into the engine are offered to
    // this worker. End it before any callback: a callback may free the engine.
    class TListening
    {
    public:
        explicit TListening(TWorkerThread* worker);
        ~TListening() { end(); }
        // Ends it early: before any callback, which may free the engine.
        void end();
        TListening(const TListening&) = delete;
        TListening& operator=(const TListening&) = delete;

    private:
        TWorkerThread* FWorker;
    };
    // Blocks until the answer was recognised, a stop was requested, or the virtual
    // time `deadline` (TClock::now) has come; true when answered.
    bool waitAnswer(int64_t deadline);
    // Runs `fn` on the engine's UI thread and waits for it; skipped when a stop
    // was requested before it could run.
    void handOver(const std::function<void()>& fn);
    // The time-out report shared by the workers: the log lines, then OnTimeOut.
    void reportTimeOut();
    void setErrMessage(const QString& message);

    TKelmorTest* FKelmorTest;
    std::atomic<bool> FTimeOut{false};
    std::atomic<int> FReturnValue{0};

private:
    void run();
    // Hands `body` to the UI thread and waits until it ran there or was withdrawn.
    void waitOnUiThread(QObject* context, const std::function<void()>& body);
    void withdrawPending(uint64_t serial);
    std::atomic<bool> FAlive{true};
    std::atomic<bool> FStop{false};
    std::atomic<bool> FCallbackRunning{false};
    std::atomic<bool> FHeld{false};
    // Guards the answer state; FChanged wakes the worker (answer, stop, release)
    // and the threads waiting for its end.
    mutable std::mutex FAnswerLock;
    mutable std::condition_variable FChanged;
    bool FListening = false;
    bool FAnswered = false;
    bool FReleased = false;
    // The callback waiting for the UI thread, and whether it has been taken.
    const std::function<void()>* FPendingBody = nullptr;
    bool FPendingTaken = false;
    bool FPendingDone = false;
    uint64_t FPendingSerial = 0;
    mutable std::mutex FErrLock;
    QString FErrMessage;
};

// Sends one test order and waits for its answer, resending on each time-out.
class TOrderThread : public TWorkerThread
{
public:
    // maxRetry below 1 becomes 999.
    TOrderThread(TKelmorTest* engine, TOrder order, int maxTimeOutMs, int maxRetry);
    TOrder order() const { return FOrder; }

protected:
    void execute() override;
    bool recognise() override;

private:
    void deliver();
    TOrder FOrder;
    int FMaxTimeOut;
    int FMaxRetry;
};

// One parameter read or write, or a version read; no resend.
class TParamThread : public TWorkerThread
{
public:
    TParamThread(TKelmorTest* engine, const TParam& param, int maxTimeOutMs, eNature mode);
    const TParam& param() const { return FParam; }

protected:
    void execute() override;
    bool recognise() override;

private:
    TParam FParam;
    int FMaxTimeOut;
    eNature FMode;
};

// One caller-built command, waiting for its fixed answer (checksum appended).
class TSendCommandThread : public TWorkerThread
{
public:
    TSendCommandThread(TKelmorTest* engine, const TCommand& command, const TCommand& expected, int maxTimeOutMs);

protected:
    void execute() override;
    bool recognise() override;

private:
    TCommand FCommandBuffer;
    TCommand FExpectedCommandBuffer;
    TParam FParam;
    int FMaxTimeOut;
};

// Raw bytes written unchanged; the result is the first byte received.
class TWriteThread : public TWorkerThread
{
public:
    TWriteThread(TKelmorTest* engine, const QByteArray& bytes);

protected:
    void execute() override;
    bool recognise() override;

private:
    QByteArray FBuffer;
    int FReply = -1;
};
