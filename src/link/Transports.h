#pragma once

#include "HardwareModule.h"
#include "LinkTransport.h"

#include <QFile>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>

// Bluetooth RFCOMM client on channel 1, through the hardware module (loaded by
// the first open()). Without a Bluetooth stack the socket reports its error at
// once and open() ends in failed(); nothing hangs. A module that cannot be
// loaded ends open() in failed() with the reason.
class TBluetoothLink : public TLinkTransport
{
    Q_OBJECT
public:
    TBluetoothLink(const QString& address, quint16 channel, int64_t connectTimeoutMs, QObject* parent = nullptr);
    ~TBluetoothLink() override;
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    QString FAddress;
    quint16 FChannel;
    int64_t FTimeoutMs;
    QTimer FTimer;
    bool FOpen = false;
    // Last: destroyed first, so no event of it reaches a half-destroyed link.
    std::unique_ptr<Hardware::TStream> FStream;
};

// A serial port: a COM port, an rfcomm tty or a pseudo-terminal, through the
// hardware module like TBluetoothLink.
class TSerialLink : public TLinkTransport
{
    Q_OBJECT
public:
    TSerialLink(const QString& portName, qint32 baudRate, QObject* parent = nullptr);
    ~TSerialLink() override;
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    QString FPortName;
    qint32 FBaudRate;
    bool FOpen = false;
    std::unique_ptr<Hardware::TStream> FStream;
};

// TCP client, for the virtual pump, through the network module (loaded by the
// first open()); a module that cannot be loaded ends open() in failed() with
// the reason.
class TTcpLink : public TLinkTransport
{
    Q_OBJECT
public:
    TTcpLink(const QString& host, quint16 port, int64_t connectTimeoutMs, QObject* parent = nullptr);
    ~TTcpLink() override;
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    QString FHost;
    quint16 FPort;
    int64_t FTimeoutMs;
    QTimer FTimer;
    bool FOpen = false;
    // Last: destroyed first, so no event of it reaches a half-destroyed link.
    std::unique_ptr<Hardware::TStream> FStream;
};

// Plays a capture file as if the pump sent it; writes are accepted and
// dropped. A capture is either raw (the bytes the pump sent, as `decode` reads
// them) or text: one block per line, hexadecimal byte pairs separated by spaces,
// optionally preceded by "+MS" (virtual milliseconds to wait before the block);
// empty lines and lines starting with "#" are skipped. The file is read as it
// plays, so its size does not matter; a text capture is checked whole before
// the first block plays. The link closes after the last block.
class TReplayLink : public TLinkTransport
{
    Q_OBJECT
public:
    struct Block
    {
        int64_t delayMs = 0;
        QByteArray bytes;
    };
    // The two forms of a capture file.
    enum class Form
    {
        Raw, // the bytes as the pump sent them, replayed in chunks without pauses
        Text // lines of hexadecimal bytes, each optionally preceded by "+MS", a pause in virtual ms
    };
    // Reads the form from the first bytes of a file: text when they are printable
    // ASCII and the first line that is not blank is a comment ("#"), a pause
    // ("+MS") or hexadecimal bytes; raw otherwise.
    static Form sniff(const QByteArray& head);
    // Parses one line of the text form. `skip` is set for blank and comment lines.
    // False with `error` set (quoting at most a short excerpt of the line).
    static bool parseLine(const QByteArray& line, int lineNumber, Block& block, bool& skip, QString& error);
    // Parses a whole text capture; false with `error` set on a malformed line.
    static bool parseCapture(const QByteArray& text, QList<Block>& blocks, QString& error);

    // Longest line of the text form, in bytes: far beyond any real block.
    static constexpr qint64 MaxLineLength = 64 * 1024;
    // Bytes handed on per block of the raw form.
    static constexpr qint64 RawChunk = 4096;

    explicit TReplayLink(const QString& fileName, QObject* parent = nullptr);
    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;

private:
    void playNext();
    // The next block of the text form; false at the end, or with `error` set
    // on a malformed line or a read error.
    bool readBlock(Block& block, QString& error);
    QString FFileName;
    QFile FFile; // read as it plays: memory stays flat whatever the capture's size
    Form FForm = Form::Raw;
    int FLine = 0;
    Block FPending;
    QTimer FTimer;
    bool FOpen = false;
};
