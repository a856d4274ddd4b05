#pragma once

#include "LinkTransport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>

// Where a device address leads. The address text chooses the transport:
//   "(00:11:22:33:44:55)" or "00:11:22:33:44:55"  Bluetooth RFCOMM
//   "serial:PATH" or "serial:PATH@BAUD"           serial port (COM5, /dev/rfcomm0, a pty)
//   "tcp:HOST:PORT"                               TCP (the virtual pump)
//   "replay:FILE"                                 plays a capture file
struct TLinkAddress
{
    enum class Kind
    {
        Invalid,
        Bluetooth,
        Serial,
        Tcp,
        Replay
    };
    Kind kind = Kind::Invalid;
    QString target; // Bluetooth address "00:11:..", port name, host or file
    quint16 port = 0;
    qint32 baudRate = 9600;
    QString error; // why the text is not an address, when kind is Invalid

    static TLinkAddress parse(const QString& text);
};

// The link to the pump: one open connection at a time. Lives on the UI thread;
// its signals are delivered there, one dataReceived per received block, in
// arrival order.
class TPumpLink : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Disconnected,
        Connecting,
        Connected
    };
    // Results of write(): 0 success, otherwise one of these.
    enum WriteError
    {
        WriteOk = 0,
        WriteNotConnected = 1,
        WriteFailed = 2
    };

    // Settings of the Bluetooth client.
    static constexpr quint16 BluetoothChannel = 1;
    static constexpr const char* BluetoothServiceClass = "{71D47FA1-87B6-4629-AB78-77B482AE5316}";
    static constexpr int64_t ConnectTimeoutMs = 20000;

    explicit TPumpLink(QObject* parent = nullptr);
    ~TPumpLink() override;

    // Starts connecting to `address` (see TLinkAddress), closing any previous
    // connection first. False with errorString() set when the address is not
    // understood; otherwise the outcome arrives as connected() or
    // errorOccurred(), always after this call has returned. UI thread.
    bool connectTo(const QString& address);
    // Same with a transport built by the caller (tests, simulators); takes it.
    void connectWith(TLinkTransport* transport);
    // Closes the connection; emits disconnected() if it was open. UI thread.
    void disconnectFromPump();

    // Writes the frame whole. Any thread: from another thread the bytes are
    // queued to the link's thread in call order, so frames are never mixed.
    // Returns 0 on success, WriteNotConnected or WriteFailed.
    int write(const QByteArray& bytes);

    // Writes now the frames other threads queued. For a link thread that must
    // wait without running its event loop (nothing else is delivered). Link thread.
    void flushPendingWrites();

    State state() const { return FState.load(); }
    bool isConnected() const { return state() == State::Connected; }
    QString errorString() const;

    // Waits (processing events) until connected or failed, at most
    // `virtualMs` virtual milliseconds. True when connected. UI thread.
    bool waitForConnected(int64_t virtualMs = ConnectTimeoutMs);

signals:
    void connected();
    void errorOccurred(const QString& message);
    void dataReceived(const QByteArray& bytes);
    void disconnected();

private:
    void attach(TLinkTransport* transport);
    void dropTransport();
    int writeNow(const QByteArray& bytes);

    QPointer<TLinkTransport> FTransport;
    std::atomic<State> FState{State::Disconnected};
    QString FError;
};
