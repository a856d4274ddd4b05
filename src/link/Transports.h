#pragma once

#include "LinkTransport.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class QBluetoothSocket;
class QSerialPort;
class QTcpSocket;

// Bluetooth RFCOMM client on channel 1. Without a Bluetooth stack the socket
// reports its error at once and open() ends in failed(); nothing hangs.
class TBluetoothLink : public TLinkTransport
{
    Q_OBJECT
public:
    TBluetoothLink(const QString& address, quint16 channel, int64_t connectTimeoutMs, QObject* parent = nullptr);
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    void fail(const QString& message);
    QString FAddress;
    quint16 FChannel;
    int64_t FTimeoutMs;
    QBluetoothSocket* FSocket = nullptr;
    QTimer FTimer;
    bool FOpen = false;
};

// A serial port: a COM port, an rfcomm tty or a pseudo-terminal.
class TSerialLink : public TLinkTransport
{
    Q_OBJECT
public:
    TSerialLink(const QString& portName, qint32 baudRate, QObject* parent = nullptr);
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    QSerialPort* FPort;
    bool FOpen = false;
};

// TCP client, for the virtual pump.
class TTcpLink : public TLinkTransport
{
    Q_OBJECT
public:
    TTcpLink(const QString& host, quint16 port, int64_t connectTimeoutMs, QObject* parent = nullptr);
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    QString FHost;
    quint16 FPort;
    int64_t FTimeoutMs;
    QTcpSocket* FSocket;
    QTimer FTimer;
    bool FOpen = false;
};

// Plays a capture file as if the pump sent it; writes are accepted and
// dropped. The file is text: one block per line, hexadecimal byte pairs
// separated by spaces, optionally preceded by "+MS" (virtual milliseconds to
// wait before the block). Empty lines and lines starting with "#" are skipped.
// The link closes after the last block.
class TReplayLink : public TLinkTransport
{
    Q_OBJECT
public:
    struct Block
    {
        int64_t delayMs = 0;
        QByteArray bytes;
    };
    // Parses a capture; false with `error` set on a malformed line.
    static bool parseCapture(const QByteArray& text, QList<Block>& blocks, QString& error);

    explicit TReplayLink(const QString& fileName, QObject* parent = nullptr);
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    void playNext();
    QString FFileName;
    QList<Block> FBlocks;
    qsizetype FNext = 0;
    QTimer FTimer;
    bool FOpen = false;
};
