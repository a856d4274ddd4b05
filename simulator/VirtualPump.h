#pragma once

#include "PumpPhysics.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class QTcpServer;
class QTcpSocket;
class QTimer;
class TPtyServer;

// The fault knobs: each makes the pump misbehave in one named way.
struct TPumpFaults
{
    bool noAnswer = false;                 // answers nothing
    bool answerOnRetry = false;            // ignores the first send of each request
    bool wrongChecksum = false;            // every answer carries a wrong checksum
    bool garbage = false;                  // stray bytes and unsolicited frames before every answer
    int dropFrame = 0;                     // the Nth answer (1-based) is never sent
    int slowMs = 0;                        // every answer comes this late
    int disconnectAfterFirmwareFrames = 0; // closes the link on this firmware frame
    bool refuseFirmware = false;           // answers 0x06 to firmware frames
    int refuseFirmwareFrame = 0;           // answers 0x06 to the Nth firmware frame (1-based) only
    // A faulty cell: this address keeps its value whatever is written (the write
    // is still acknowledged). -1: none.
    int stuckCompressorAddress = -1;
    int stuckMattressAddress = -1;
    int disconnectOnParameterWrite = 0; // drops the link on the Nth parameter write (1-based)
    // Non-conform values, one per check of the conformity test.
    bool badSoftware = false;         // software version 62
    bool badCompressorParams = false; // compressor parameter-set version 100
    int comErrors = 0;                // mattress link error count (above 3 fails)
    bool badMattressParams = false;   // mattress parameter-set version not accepted
    bool badDistributor = false;      // distributor index-0 phase of 30 s
    bool weakPump = false;            // pump rises 1 mbar/s
    bool leak = false;                // leaks 0.8 mbar/s
    bool noDeflate = false;           // the distributor lets out no air
    int slowIndexMs = 0;              // the distributor index answers come this late
    // The readings the pump's pressure sensor gives, one after another. A reading
    // holds while the air keeps still, until the compressor or the distributor is
    // switched on or off or TVirtualPump::StillReadingMs pass; while the
    // compressor runs or the distributor turns, for TVirtualPump::MovingReadingMs.
    // A query asked again within that time (still on its way, or re-sent after a
    // time-out) gets the same reading; the next query after it gets the next value.
    // Once the list is spent, the physics answer.
    QList<double> pressureReads;
};

struct TVirtualPumpSettings
{
    quint32 serial = 42;
    // The serial as the pump was labelled (leading zeros kept): its Bluetooth name
    // is "KELMOR-" + this text. Empty: the number in decimal.
    QString serialText;
    int mattressType = 2;
    quint32 mattressSerial = 7001;
    TPumpFaults faults;
    int historyEvents = 40; // events the history upload sends
};

// A pump in software, for tests, demos and training. It speaks the pump's
// serial protocol to one client at a time, over loopback TCP or a
// pseudo-terminal: it streams monitoring frames, uploads a history on command,
// answers every test order once put into test mode, keeps two parameter tables,
// and accepts firmware frames. Fault knobs make it misbehave in one named way
// each. All its times are virtual milliseconds (TClock), so BREVION_TIME_SCALE
// speeds it up like the tool. Lives on the thread that created it.
class TVirtualPump : public QObject
{
    Q_OBJECT
public:
    using Faults = TPumpFaults;
    using Settings = TVirtualPumpSettings;

    explicit TVirtualPump(QObject* parent = nullptr) : TVirtualPump(Settings(), parent) {}
    explicit TVirtualPump(const Settings& settings, QObject* parent = nullptr);
    ~TVirtualPump() override;

    // Listens for the tool on TCP; port 0 picks a free one. False with
    // errorString() when the address cannot be bound.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 serverPort() const;
    // Serves a pseudo-terminal instead; slavePath() is the device to open.
    bool openPty();
    QString slavePath() const;
    QString errorString() const { return FError; }

    // The Bluetooth module's name request, for the simulated platform's search: a
    // connection that opens with it gets the answer "+NAME:" + bluetoothName() +
    // CR LF (besides the usual monitoring stream), as a real module answers a
    // remote-name request outside the pump's serial protocol.
    static constexpr const char* NameRequest = "AT+NAME?\r\n";
    static constexpr const char* NameAnswer = "+NAME:";

    QString bluetoothName() const
    {
        return QStringLiteral("KELMOR-") +
               (FSettings.serialText.isEmpty() ? QString::number(FSettings.serial) : FSettings.serialText);
    }

    // The technician's manipulation on the pump: from now on it answers orders.
    void enterTestMode();
    bool inTestMode() const { return FTestMode; }
    // Sends the ten history counters, then the events.
    void uploadHistory();
    // Drops the current client.
    void disconnectClient();
    bool hasClient() const;
    // A one-line summary: connection, mode, pressure, order counts.
    QString status() const;

    // Requests received, by command code (0x80 ...), and by whole frame.
    int orderCount(uint8_t command) const { return FCommandCounts.value(command); }
    int frameCount(const QByteArray& frame) const { return FFrameCounts.value(frame); }
    int firmwareFrames() const { return FFirmwareFrames; }
    // Answers made so far, the dropped one (fault knob dropFrame) included.
    int answers() const { return FAnswers; }
    // Parameter writes received (compressor and mattress tables together).
    int parameterWrites() const { return FParameterWrites; }
    QByteArray firmwareImage() const { return FFirmware; }

    // Parameter tables, by address.
    int compressorParameter(int address) const { return FCompressor.value(address); }
    int mattressParameter(int address) const { return FMattress.value(address); }
    void setCompressorParameter(int address, int value) { FCompressor[address] = value; }
    void setMattressParameter(int address, int value) { FMattress[address] = value; }

    TPumpPhysics& physics() { return FPhysics; }
    Faults& faults() { return FSettings.faults; }

    // The number of events the upload sends by default (settings.historyEvents).
    static constexpr int HistoryEventCount = 40;
    int historyEvents() const { return FSettings.historyEvents; }

    // How long a scripted pressure reading holds, in virtual ms. Still: longer
    // than the tool waits before re-sending a query, shorter than the leak
    // check's pause between its two reads. Moving: shorter than the tool's pause
    // between two reads while the pump inflates.
    static constexpr int64_t StillReadingMs = 15000;
    static constexpr int64_t MovingReadingMs = 100;

signals:
    void clientConnected();
    void clientDisconnected();
    // A line for the operator (the program prints it).
    void note(const QString& line);

private:
    void attachSocket(QTcpSocket* socket);
    void onClientGone();
    void startStream();
    void received(const QByteArray& bytes);
    // At the start of a connection: answers a name request and takes it out of the
    // buffer. False while the bytes so far could still be the start of one.
    bool answerNameRequest();
    void processBuffer();
    // Type and value of the i-th event of the uploaded history.
    std::pair<uint8_t, uint8_t> historyEventAt(int i) const;
    bool handleRequest(const QByteArray& frame);
    // The answer to a reading request for the value `valueId` (pressure, index, versions, link errors).
    bool answerReading(uint8_t answerCommand, int valueId);
    // The pressure a reading query gets now, in mbar: the scripted reading of this
    // time, else the physics'.
    double pressureReading(int64_t t);
    // Switches the compressor or the distributor; a change ends the scripted reading.
    void switchPump(bool on, int64_t t);
    void switchDistributor(bool on, int64_t t);
    void handleFirmwareFrame(const QByteArray& frame);
    // Stores a written value unless the cell is faulty; false when the link was
    // dropped instead (no answer then).
    bool writeParameter(QMap<int, int>& table, int stuckAddress, int address, int value);
    void answer(uint8_t command, const QByteArray& payload, int64_t extraDelayMs = 0);
    void sendRaw(const QByteArray& bytes, int64_t delayMs = 0);
    void sendMonitor();
    void reboot();
    int softwareVersion() const;
    int compressorVersion() const;
    int mattressVersion() const;
    int64_t now() const;

    Settings FSettings;
    TPumpPhysics FPhysics;
    QTcpServer* FServer = nullptr;
    TPtyServer* FPty = nullptr;
    QPointer<QTcpSocket> FSocket;
    QTimer* FMonitorTimer;
    QString FError;
    QByteArray FBuffer;
    // The scripted pressure reading that holds, and since when (virtual ms).
    double FScriptedPressure = 0.0;
    int64_t FScriptedSince = 0;
    bool FScriptedHeld = false;
    bool FFreshClient = false; // nothing received yet on this connection
    bool FTestMode = false;
    bool FFirstMonitor = true;
    int FCountdown = 300;
    int FAnswers = 0;
    int FFirmwareFrames = 0;
    int FParameterWrites = 0;
    QByteArray FFirmware;
    QMap<uint8_t, int> FCommandCounts;
    QHash<QByteArray, int> FFrameCounts;
    QMap<int, int> FCompressor;
    QMap<int, int> FMattress;
};
