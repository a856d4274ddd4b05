#pragma once

#include "KelmorOrders.h"
#include "KelmorTestFileStructure.h"
#include "KelmorWorkers.h"
#include "OrderTable.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TPumpLink;
class TParamFile;

// A firmware image file: hexadecimal digit pairs and nothing else (one final line
// end allowed), forming frames of two big-endian length bytes and that many bytes.
class TKelmorFirmwareImage
{
public:
    struct Frame
    {
        qsizetype offset; // in bytes()
        qsizetype size;   // length bytes included
    };
    // Reads the file's text; false with a French message in `error` (the offset of
    // the first bad character, or of the frame that runs past the end) when the
    // file is anything but a whole image.
    bool parse(const QByteArray& text, QString* error);
    const QByteArray& bytes() const { return FBytes; }
    const QList<Frame>& frames() const { return FFrames; }

private:
    QByteArray FBytes;
    QList<Frame> FFrames;
};

// The test and maintenance engine: builds and sends order and parameter
// frames, recognises the pump's answers in its receive buffer, and runs each
// exchange on a worker thread that hands its outcome back to the UI thread
// (the thread that created the engine) through the callbacks below.
//
// Threads: create, configure, start orders and free the engine on the UI
// thread. PushData and the recognisers may be called from any thread (one lock
// guards the buffer and the values taken from it). Callbacks run on the UI
// thread while the worker that reports waits; bind and unbind them there.
// Times are virtual milliseconds of TClock.
class TKelmorTest
{
public:
    TKelmorTest();
    // Stops every worker still running and waits for those not inside a callback.
    ~TKelmorTest();
    TKelmorTest(const TKelmorTest&) = delete;
    TKelmorTest& operator=(const TKelmorTest&) = delete;

    // ------------------------------------------------------------ sending
    // The link every byte is written through (not owned; it must outlive the
    // engine's exchanges). Without a link every write fails with code 1.
    TPumpLink* BTClient() const { return FBTClient; }
    void setBTClient(TPumpLink* client) { FBTClient = client; }

    // Logs "Envoie ordre : <name>", then builds, checksums, logs and writes the
    // order frame. IgnoreTrame writes nothing. Any thread.
    void SendOrder(TOrder AOrder);
    // Appends the checksum to FCurrentTrame, logs and writes it; a failed write
    // is only logged in the general log.
    void WriteTrame();
    // Parameter read or write frame as Mode says (compressor / mattress).
    void WriteParamComp(const TParam& iParam);
    void WriteParamSupport(const TParam& iParam);
    // The compressor / mattress parameter-set version reads.
    void WriteParamFixComp();
    void WriteParamFixSupport();
    // Writes a copy of `Command` with its checksum.
    void WriteCommand(const TCommand& Command);
    // Writes bytes unchanged; 0 success, else the link's error code.
    int WriteRaw(const QByteArray& bytes);
    // The last order frame sent, checksum included.
    QByteArray CurrentTrame() const;

    // ------------------------------------------------------------ receiving
    // Appends received bytes, then runs the recogniser of every worker waiting
    // for an answer, so an answer is recognised as it arrives.
    void PushData(const uint8_t* Buffer, int Size);
    void PushData(const QByteArray& Buffer);
    void ClearBuffer();
    // Bytes waiting in the receive buffer, and how many.
    QByteArray BufferedData() const;
    int BufferedSize() const;

    // The kind of answer at the front of the buffer (IsInTestMode when none).
    TOrder DetectResponse();
    // True when the answer to AOrder was recognised and consumed; late answers
    // to other orders are consumed with a "CHEVAUCHEMENT-" line.
    bool TrameOk(TOrder AOrder);
    bool ResponseOk(TOrder AOrder) { return TrameOk(AOrder); }
    // An order worker waits for the answer to `order` from now on / no longer.
    // Answers to it that were kept before its start are dropped: they answered
    // an earlier order.
    void BeginWaiting(TOrder order);
    void EndWaiting(TOrder order);
    bool ParamCompResponseOk(const TParam& iParam);
    bool ParamSupportResponseOk(const TParam& iParam);
    bool ParamFixCompResponseOk(const TParam& iParam);
    bool ParamFixSupportResponseOk(const TParam& iParam);
    // True (and the bytes consumed) when the buffer begins with ExpectedAnswer.
    bool CommandResponseOk(const TCommand& ExpectedAnswer);
    // Removes and returns the first buffered byte; -1 when empty.
    int ResponseReceive();

    TOrder CurrentOrder() const;
    int DistributorIndex() const;
    void setDistributorIndex(int value);
    double CurrentPressure() const;
    // A copy of the result record, taken under the buffer lock.
    TKelmorTestFileStructure Result() const;

    // A worker waiting for its answer registers here; PushData offers it the
    // bytes until it unregisters. Any thread.
    void listen(const std::shared_ptr<TWorkerThread>& worker);
    void unlisten(const TWorkerThread* worker);

    // ------------------------------------------------------------ workers
    // Order starters: each starts one order worker (see the worker for the
    // schedule) and, except DetectTestMode, waits up to 258 ms for its end,
    // reading the link meanwhile. A worker whose answer came has to hand its
    // callback to this thread before it can end: the wait ends then, and the
    // callback runs once the caller is back in the event loop.
    void DetectTestMode();
    void StartSoftwareConformity();
    void StartCompressorSettings();
    void StartCommunication();
    void StartSupportSettings();
    void StartSupportSettingsVersion();
    void StartDistributor();
    void StartDistributorOn();
    void StartDistributorOff();
    void StartPressure();
    void StartReboot();
    void StartPumpOn();
    void StartPumpOff();
    void StartPumpTest();
    void StartInflateTest();
    void StartDeflateTest();
    // Pump off, distributor off (each awaited), then a pressure read.
    void StartLeakTest();

    // The order worker last started, or null once it has ended and been freed.
    std::shared_ptr<TOrderThread> OrderThread() const;
    // Whether the order worker last started is still running.
    bool OrderThreadAlive() const;
    // Waits, processing UI events, until the order worker last started has ended
    // (or is inside its own callback, or holds it for a starter still waiting:
    // it cannot end first).
    void WaitOrderThread() const;
    // Asks the current order worker to stop (no callback) and waits for it.
    void StopThread();

    // Waits at least `Delay` virtual ms. On the UI thread it processes events as
    // they come (callbacks run, the link is read) and returns when the time is up;
    // elsewhere it sleeps in slices of `sliceMs`.
    static void PassiveSleep(int64_t Delay, int sliceMs = 50);

    // ------------------------------------------------------------ transfers
    // All are synchronous for their UI-thread caller, which keeps processing
    // events; received bytes must reach PushData meanwhile.
    // Reads compressor parameter p (Mode must be eRead); -1 on failure.
    int ReadParamComp(int nIndex, TParam& p);
    // Reads the mattress parameter at position nIndex of p; -1 on failure.
    int ReadParamSupport(int nIndex, TParamFile& p);
    bool UpdateUserCounter(TUserCounter User_Counter, int Value);
    bool UpdateCompressorParameters(const QString& sFile);
    bool UpdateMastressParameters(const QString& sFile);
    bool SendCommand(const TCommand& Command, const TCommand& ExpectedAnswer);
    // Writes bytes unchanged; the first byte received after them, or -1.
    int WriteDirect(const QByteArray& bytes);
    // Sends a firmware image file frame by frame; OnUpdateProgress once a frame,
    // in percent of the image up to the end of the frame about to go out.
    // The whole file is read and checked first: a file that is not a whole image
    // sends nothing (LastError says why).
    bool UpdateFile(const QString& sFile);
    // Asks a transfer to stop at its next safe point: a firmware transfer before its
    // next frame, a parameter table before its first write (a table written in
    // part would leave the pump with a wrong checksum; once writing has begun it is
    // finished). Any thread, and from a signal's callback. Stays set for this engine.
    void RequestTransferStop() { FTransferStop.store(true); }
    bool TransferStopRequested() const { return FTransferStop.load(); }
    // Why the last parameter transfer failed (file error text), or empty.
    QString LastError() const { return FLastError; }
    // How the last firmware transfer (UpdateFile) ended, for callers that act on
    // it: LastError is a text for people and the log.
    enum class TFirmwareOutcome
    {
        Sent,
        BadFile,  // not read or not a whole image: nothing was sent
        Stopped,  // RequestTransferStop before a frame
        NoAnswer, // a frame got no answer: the link is likely lost
        Refused,  // the pump answered a frame with a refusal
    };
    TFirmwareOutcome LastFirmwareOutcome() const { return FFirmwareOutcome; }

    // ------------------------------------------------------------ callbacks
    std::function<void(bool TestMode)> OnTestMode;
    std::function<void()> OnTimeOut;
    std::function<void(int Value)> OnSoftwareConformity;
    std::function<void()> OnCompressorSettings;
    std::function<void(int Value)> OnCommunication;
    std::function<void()> OnSupportSettings;
    std::function<void()> OnSupportSettingsVersion;
    std::function<void(int Value)> OnDistributorIndex;
    std::function<void(double Value)> OnPressure;
    std::function<void(TOrder AOrder, bool bSuccess)> OnPumpState;
    std::function<void(const TParam& iParam)> OnParamUpdated;
    std::function<void()> OnResponseReceived;
    std::function<void(int nCurrentPos, int nMax)> OnUpdateProgress;
    // Before each firmware frame goes out: its number (from 1) and the count.
    std::function<void(int frame, int frames)> OnFirmwareFrame;
    std::function<void()> OnParameterError;

    // ------------------------------------------------------------ state
    TParamMode Mode = eWrite;
    int ParamResult = 0;
    // Which check the pressure reads started by StartPumpTest, StartInflateTest,
    // StartLeakTest and StartDeflateTest belong to: that starter sets its own to 0.
    int PumpStep = -1;
    int InflateStep = -1;
    int LeakStep = -1;
    int DeflateStep = -1;
    // The result record, filled by the recognisers (under the buffer lock) and
    // the test sequence. Read it on the UI thread between exchanges, or
    // through Result().
    TKelmorTestFileStructure TestResult;

    // The UI-thread object callbacks are handed to.
    QObject* context() const { return FContext.get(); }

private:
    friend class TWorkerThread;

    void startOrder(TOrder order, int maxTimeOutMs, int maxRetry, bool waitEvent = true);
    void track(const std::shared_ptr<TWorkerThread>& worker);
    int runWorker(const std::shared_ptr<TWorkerThread>& worker, int sliceMs);
    void writeLogged(const QByteArray& frame, const QString& prefix, bool stars);
    bool UpdateParameters(eNature nature, const QString& sFile);

    // Below: with FLock held.
    const uint8_t* front() const;
    int available() const;
    void consume(int count);
    void resync(const TCommand* extraHead, bool dropUnsolicited);
    TOrder detectLocked();
    // Stores the value an answer `b` carries, as the order table names it.
    void takeValue(TAnswerValue value, const uint8_t* b);
    bool paramResponseLocked(uint8_t command, uint8_t length, int address, bool read, int minimum);
    bool paramFixLocked(uint8_t valueId);

    mutable QMutex FLock;
    QByteArray FCurrentBuffer;
    int FStart = 0; // bytes before FStart are consumed
    TOrder FCurrentOrder = TOrder::IsInTestMode;
    // Order workers alive per order, and answers recognised for them by another
    // worker's poll (two workers poll the same buffer): such an answer is kept for
    // its own worker instead of being lost to it. An answer no worker waits for
    // (a late answer to an order already ended) is kept for nobody. Under FLock.
    std::array<int, 14> FWaiting{};
    std::array<int, 14> FMailbox{};
    QByteArray FCurrentTrame;
    TPumpLink* FBTClient = nullptr;
    std::weak_ptr<TOrderThread> FThread;
    std::vector<std::weak_ptr<TWorkerThread>> FWorkers;
    // Workers waiting for an answer, in the order they started waiting.
    std::mutex FListenLock;
    std::vector<std::shared_ptr<TWorkerThread>> FListeners;
    // The order worker whose starter is still waiting (UI thread only).
    const TWorkerThread* FHeldWorker = nullptr;
    // Expires with the engine: a wait that processes events checks it before
    // touching the engine again (an event may have freed it).
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
    int FCurrentDistributorIndex = 0;
    double FCurrentPressure = 0.0;
    QString FLastError;
    TFirmwareOutcome FFirmwareOutcome = TFirmwareOutcome::Sent;
    std::atomic<bool> FTransferStop{false};
    std::unique_ptr<QObject> FContext;
};
